#include "app/cmdline.h"

#include <array>

namespace brelvia {
namespace {

struct TOption {
    const char* shortName;  // "" when there is none
    const char* longName;
    TCommandLine::TAction action;
    const char* help;
};

constexpr std::array kOptions{
    TOption{"-h", "--help", TCommandLine::TAction::Help, "show this help and end"},
    TOption{"", "--version", TCommandLine::TAction::Version, "show the version and end"},
};

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine out;
    for (const std::string& arg : args) {
        const TOption* found = nullptr;
        for (const TOption& o : kOptions)
            if (arg == o.longName || (*o.shortName && arg == o.shortName)) found = &o;
        if (!found) {
            const bool option = arg.size() > 1 && arg[0] == '-';
            out.action = TCommandLine::TAction::Error;
            out.error = (option ? "unknown option '" : "unexpected argument '") + arg + "'";
            return out;
        }
        // Every argument must be understood; then the first option decides.
        if (out.action == TCommandLine::TAction::Run) out.action = found->action;
    }
    return out;
}

std::string UsageText(const std::string& program) {
    std::string text = "Usage: " + program + " [OPTION]\n" +
                       "Push to talk: keys a transmitter by raising the RTS and/or DTR line of a "
                       "serial port,\nfrom a button, a hot key or VOX.\n\n";
    for (const TOption& o : kOptions) {
        std::string names = *o.shortName ? std::string(o.shortName) + ", " : "    ";
        names += o.longName;
        text += "  " + names + std::string(names.size() < 16 ? 16 - names.size() : 1, ' ') +
                o.help + "\n";
    }
    text +=
        "\nWithout an option the window opens; a start while a copy runs brings that copy's\n"
        "window back.\n";
    return text;
}

std::string VersionText() {
    return std::string("brelvia ") + BRELVIA_VERSION + "\n";
}

}  // namespace brelvia
