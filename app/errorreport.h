// Texts of the top-level error report: every failure the program raises is shown in a modal box
// with an error icon, captioned with the application title.
#pragma once

#include <string>

namespace brelvia {

// The executable's file name without its folder, cut before its first full stop, with every
// character after the first in lower case: "/opt/KEYER.EXE" gives "Keyer".
std::string ApplicationTitle(const std::string& exePath);

// The message as shown: a full stop is appended when its last character sorts above ".".
std::string ReportText(const std::string& message);

}  // namespace brelvia
