// The program's command line: a few options that print something and end, before the program
// needs a display or a sound server. One table of options, so a new one is one more row.
#pragma once

#include <string>
#include <vector>

#include "core/language.h"

namespace brelvia {

struct TCommandLine {
    enum class TAction { Run, Help, Version, ListPorts, Error };
    TAction action = TAction::Run;
    std::string error;         // what was wrong, for Error
    std::string hotkeySource;  // --hotkey-source=NAME, empty when not given
    // Qt's own options with their values, in order: QApplication takes them itself.
    std::vector<std::string> toolkit;
};

// Reads the arguments after the program's name.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help in `language`; `program` is the name it was started by.
std::string UsageText(const std::string& program, TLanguage language);

// The text of --version.
std::string VersionText();

// Exit statuses of the options: printed and done, and a command line that was not understood.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 2;

}  // namespace brelvia
