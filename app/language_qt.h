// The reports' texts in the operator's language, through Qt's translation system: an English
// catalogue of every text of core/messages.h (app/i18n), chosen by the locale at start.
#pragma once

#include <QString>
#include <string>

class QCoreApplication;

namespace brelvia {

// Installs the English catalogue when the environment's locale asks for English (see
// app/language.h); false when it is not wanted or cannot be loaded.
bool ChooseReportLanguage(QCoreApplication& app);

// A report as shown: its leading message text translated, what follows it (a port, an address,
// the full stop) kept.
QString TranslatedReport(const std::string& text);

}  // namespace brelvia
