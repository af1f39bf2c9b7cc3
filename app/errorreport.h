// Texts of the top-level error report: every failure the program raises is shown in a modal box
// with an error icon, captioned with the application title.
#pragma once

#include <string>
#include <vector>

namespace brelvia {

// The executable's file name without its folder, cut before its first full stop, with every
// character after the first in lower case: "/opt/KEYER.EXE" gives "Keyer".
std::string ApplicationTitle(const std::string& exePath);

// The message as shown: a full stop is appended when its last character sorts above ".".
std::string ReportText(const std::string& message);

// The reports on screen. Each box runs its own loop, in which the failure that opened it may
// come again (a sound server that goes away twice): while a report is open, the same report is
// not shown again on top of it, so the operator never finds a stack of identical boxes.
class TOpenReports {
public:
    // Whether the report `text` is to be shown now: false while one with the same text is open.
    // A report to be shown counts as open until Closed(text).
    bool Opening(const std::string& text);
    void Closed(const std::string& text);
    bool Any() const { return !FTexts.empty(); }

private:
    std::vector<std::string> FTexts;
};

}  // namespace brelvia
