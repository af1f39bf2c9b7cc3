/*
 * Parses the arguments and prints the help from one option table, so what is accepted and what is
 * described come from the same rows. Each argument is compared with the rows; plain options yield
 * an action, while an option with a target stores its value in the result. The first argument that
 * matches no row ends the parsing with an error.
 */
#include "app/cmdline.h"

#include <array>

namespace brelvia {
namespace {

struct TOption {
    const char* shortName;  // "" when there is none
    const char* longName;
    TCommandLine::TAction action;
    const char* help;
    // An option that takes a value (--name=VALUE): the values it accepts, and where it goes.
    std::array<const char*, 5> values{};
    std::string TCommandLine::*target = nullptr;
};

constexpr std::array kOptions{
    TOption{"-h", "--help", TCommandLine::TAction::Help, "show this help and end"},
    TOption{"", "--version", TCommandLine::TAction::Version, "show the version and end"},
    TOption{"", "--list-ports", TCommandLine::TAction::ListPorts,
            "list every keying target, as the port list names them, and end"},
    TOption{"",
            "--hotkey-source",
            TCommandLine::TAction::Run,
            "read the hot key from: portal, evdev, x11, none or auto",
            {"portal", "evdev", "x11", "none", "auto"},
            &TCommandLine::hotkeySource},
};

// Matches "--name=VALUE" for an option with values; stores an accepted value.
bool TakeValue(const TOption& o, const std::string& arg, TCommandLine& out) {
    const std::string prefix = std::string(o.longName) + "=";
    // The "=" is part of the prefix, so a bare "--hotkey-source" does not match;
    // "--hotkey-source=x11" leaves "x11" after its 16-character prefix.
    if (!o.target || arg.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string value = arg.substr(prefix.size());
    // Rows with fewer than five values are padded with null, which must not reach the string
    // comparison.
    for (const char* v : o.values)
        if (v && value == v) {
            out.*o.target = value;
            return true;
        }
    return false;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine out;
    for (const std::string& arg : args) {
        const TOption* found = nullptr;
        // The check for a non-empty short name keeps an empty argument from matching rows that
        // have none.
        for (const TOption& o : kOptions)
            if ((!o.target && (arg == o.longName || (*o.shortName && arg == o.shortName))) ||
                TakeValue(o, arg, out))
                found = &o;
        if (!found) {
            // A lone "-" counts as an argument, not an option.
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
        if (o.target) names += "=NAME";
        // Help starts 26 characters after the indent: "-h, --help" is 10 long and gets 16 spaces.
        // A longer name gets one, as the unsigned subtraction would wrap.
        text += "  " + names + std::string(names.size() < 26 ? 26 - names.size() : 1, ' ') +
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
