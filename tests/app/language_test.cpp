/*
 * Checks how the language of the reports is picked: MessagesLocale takes one locale name from
 * three settings, and ReportsInEnglish decides from such a name.
 */
#include "app/language.h"

#include <gtest/gtest.h>

namespace brelvia {
namespace {

TEST(ReportLanguage, RussianForRussianAndWhereNoLanguageIsChosenEnglishOtherwise) {
    // The language part decides, not the country: ru_UA gets Russian, uk_UA@euro English. C and
    // POSIX name no language and get Russian.
    const struct {
        const char* locale;
        bool english;
    } cases[] = {
        {"ru_RU.UTF-8", false}, {"ru_UA", false},      {"ru", false},        {"C", false},
        {"C.UTF-8", false},     {"POSIX", false},      {"", false},          {"en_US.UTF-8", true},
        {"en_GB", true},        {"de_DE.UTF-8", true}, {"uk_UA@euro", true}, {"sr_RS@latin", true},
    };
    for (const auto& c : cases) EXPECT_EQ(ReportsInEnglish(c.locale), c.english) << c.locale;
}

// The arguments go in order of precedence, and a null one is passed over.
TEST(ReportLanguage, LcAllBeatsLcMessagesBeatsLang) {
    EXPECT_EQ(MessagesLocale("en_US.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8"), "en_US.UTF-8");
    EXPECT_EQ(MessagesLocale("", "ru_RU.UTF-8", "en_US.UTF-8"), "ru_RU.UTF-8");
    EXPECT_EQ(MessagesLocale(nullptr, nullptr, "en_US.UTF-8"), "en_US.UTF-8");
    EXPECT_EQ(MessagesLocale(nullptr, "", nullptr), "");
}

}  // namespace
}  // namespace brelvia
