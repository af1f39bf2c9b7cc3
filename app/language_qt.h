// Every text the program shows in the operator's language, through Qt's translation system:
// the core's catalogue (core/language.h) answers it, once chosen at start by the locale.
#pragma once

#include <QString>
#include <string>

#include "core/language.h"

class QCoreApplication;

namespace brelvia {

// The language the environment's locale asks for (see app/language.h).
TLanguage EnvironmentLanguage();

// In English, makes every text shown through TranslatedReport English from then on; false
// for Russian, the texts' own language.
bool ChooseReportLanguage(QCoreApplication& app, TLanguage language = EnvironmentLanguage());

// A text as shown (a report, a tray message, a menu item, a hint): in the chosen language,
// with what follows its catalogue text (a port, the full stop) kept.
QString TranslatedReport(const std::string& text);

}  // namespace brelvia
