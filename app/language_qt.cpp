/*
 * Chooses the report language from the locale variables, then translates each report by its known
 * leading text. Without an installed translator, translate returns the source text unchanged.
 */
#include "app/language_qt.h"

#include <QCoreApplication>
#include <QTranslator>
#include <cstdlib>
#include <cstring>

#include "app/language.h"
#include "core/messages.h"

namespace brelvia {

namespace {

// Qt looks texts up by context too, so this must equal the catalogue's context name.
constexpr const char* kContext = "brelvia::msg";

}  // namespace

bool ChooseReportLanguage(QCoreApplication& app) {
    const std::string locale =
        MessagesLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    if (!ReportsInEnglish(locale)) return false;
    auto* english = new QTranslator(&app);
    if (!english->load(QStringLiteral(":/i18n/brelvia_en.qm"))) {
        delete english;
        return false;
    }
    return QCoreApplication::installTranslator(english);
}

QString TranslatedReport(const std::string& text) {
    // The longest message text the report starts with.
    const char* found = nullptr;
    // Longest wins whatever the list order: if "Port" and "Port busy" were both listed, "Port
    // busy: 3" would keep only ": 3".
    for (const char* m : msg::kAll)
        if (text.rfind(m, 0) == 0 && (!found || std::strlen(m) > std::strlen(found))) found = m;
    if (!found) return QString::fromStdString(text);
    return QCoreApplication::translate(kContext, found) +
           QString::fromStdString(text.substr(std::strlen(found)));
}

}  // namespace brelvia
