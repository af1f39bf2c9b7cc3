#include "app/language_qt.h"

#include <QCoreApplication>
#include <QTranslator>
#include <cstdlib>

#include "app/language.h"
#include "core/language.h"

namespace brelvia {

namespace {

constexpr const char* kContext = "brelvia";

// Qt's translation asks this for every text the program shows: the core's catalogue answers.
class TCatalogueTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override {
        return QString::fromStdString(InLanguage(source, TLanguage::English));
    }
};

}  // namespace

TLanguage EnvironmentLanguage() {
    const std::string locale =
        MessagesLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    return ReportsInEnglish(locale) ? TLanguage::English : TLanguage::Russian;
}

bool ChooseReportLanguage(QCoreApplication& app, TLanguage language) {
    if (language != TLanguage::English) return false;
    return QCoreApplication::installTranslator(new TCatalogueTranslator(&app));
}

QString TranslatedReport(const std::string& text) {
    return QCoreApplication::translate(kContext, text.c_str());
}

}  // namespace brelvia
