/*
 * Checks how report texts are translated through a Qt catalogue installed on the application
 * object. One test picks the language outright and compares whole reports, the other lets the
 * locale variables pick it. Both share the one QCoreApplication, which must exist before they run,
 * so each removes the translators it caused to be installed.
 */
#include "app/language_qt.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>
#include <cstdlib>

#include "core/messages.h"

namespace brelvia {
namespace {

// The catalogue as Qt's translation system reaches it.
class EnglishCatalogue : public ::testing::Test {
protected:
    void TearDown() override {
        // The translator is the application's child: take it out again.
        QCoreApplication* app = QCoreApplication::instance();
        // findChildren returns its own list, so deleting a translator, which also drops it from
        // its parent's children, does not disturb the loop.
        for (QTranslator* t : app->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
};

TEST_F(EnglishCatalogue, AReportKeepsWhatFollowsItsMessageText) {
    const std::string gpio = std::string(msg::kGpioNotFound) + "hidraw0.";
    EXPECT_EQ(TranslatedReport(gpio).toStdString(), gpio);  // no catalogue installed
    EXPECT_FALSE(ChooseReportLanguage(*QCoreApplication::instance(), TLanguage::Russian));
    EXPECT_EQ(TranslatedReport(gpio).toStdString(), gpio);
    ASSERT_TRUE(ChooseReportLanguage(*QCoreApplication::instance(), TLanguage::English));
    // Text after the known message must come through untouched, such as "hidraw0." or the host and
    // error code; the last report is already English and stays as it is.
    const struct {
        std::string report;
        const char* shown;
    } cases[] = {
        {gpio, "GPIO interface not found: hidraw0."},
        {std::string(msg::kNoPortChosen) + ".", "No port selected."},
        {std::string(msg::kRigctldRefused) + "localhost:4532, RPRT -11.",
         "rigctld refused the PTT command: localhost:4532, RPRT -11."},
        {"Transmit time-out: the line was keyed for 1 second and has been released.",
         "Transmit time-out: the line was keyed for 1 second and has been released."},
    };
    for (const auto& c : cases) EXPECT_EQ(TranslatedReport(c.report), c.shown) << c.report;
}

TEST(ReportLanguageAtStart, TheLocaleChoosesTheCatalogue) {
    const struct {
        const char* lang;
        bool english;
    } cases[] = {{"en_US.UTF-8", true}, {"ru_RU.UTF-8", false}, {"C", false}};
    for (const auto& c : cases) {
        // LC_ALL and LC_MESSAGES take precedence over LANG by POSIX rules, so a value inherited
        // from the caller would override the row's.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", c.lang, 1);
        QCoreApplication* app = QCoreApplication::instance();
        EXPECT_EQ(ChooseReportLanguage(*app), c.english) << c.lang;
        EXPECT_EQ(TranslatedReport(msg::kNoPortChosen) == "No port selected", c.english) << c.lang;
        // The translator is the application's child: take it out again.
        for (QTranslator* t : app->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
}

}  // namespace
}  // namespace brelvia
