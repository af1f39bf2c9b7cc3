#include "app/cmdline.h"

#include <array>

#include "core/language.h"
#include "core/messages.h"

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
    TOption{"-h", "--help", TCommandLine::TAction::Help, msg::kUsageHelp},
    TOption{"", "--version", TCommandLine::TAction::Version, msg::kUsageVersion},
    TOption{"", "--list-ports", TCommandLine::TAction::ListPorts, msg::kUsageListPorts},
    TOption{"",
            "--hotkey-source",
            TCommandLine::TAction::Run,
            msg::kUsageHotKeySource,
            {"portal", "evdev", "x11", "none", "auto"},
            &TCommandLine::hotkeySource},
};

// Qt's own options. QApplication takes them from the same command line once a display is
// needed; before that, they are only stepped over, with their values, so that every Qt program's
// standard options reach the toolkit instead of ending the start as unknown.
enum class TToolkitValue {
    None,         // -reverse
    Next,         // -platform wayland
    NextOrEquals  // -style Fusion, -style=Fusion
};

struct TToolkitOption {
    const char* name;  // as Qt spells it; Qt reads "--name" as "-name" too
    TToolkitValue value;
};

constexpr std::array kToolkitOptions{
    TToolkitOption{"-platform", TToolkitValue::Next},
    TToolkitOption{"-platformpluginpath", TToolkitValue::Next},
    TToolkitOption{"-platformtheme", TToolkitValue::Next},
    TToolkitOption{"-plugin", TToolkitValue::Next},
    TToolkitOption{"-qwindowgeometry", TToolkitValue::Next},
    TToolkitOption{"-qwindowtitle", TToolkitValue::Next},
    TToolkitOption{"-qwindowicon", TToolkitValue::Next},
    TToolkitOption{"-session", TToolkitValue::Next},
    TToolkitOption{"-style", TToolkitValue::NextOrEquals},
    TToolkitOption{"-stylesheet", TToolkitValue::NextOrEquals},
    TToolkitOption{"-qmljsdebugger", TToolkitValue::NextOrEquals},
    TToolkitOption{"-reverse", TToolkitValue::None},
    TToolkitOption{"-widgetcount", TToolkitValue::None},
    TToolkitOption{"-testability", TToolkitValue::None},
    // Those of the X11 platform.
    TToolkitOption{"-display", TToolkitValue::Next},
    TToolkitOption{"-geometry", TToolkitValue::Next},
    TToolkitOption{"-title", TToolkitValue::Next},
    TToolkitOption{"-icon", TToolkitValue::Next},
    TToolkitOption{"-name", TToolkitValue::Next},
    TToolkitOption{"-visual", TToolkitValue::Next},
    TToolkitOption{"-sync", TToolkitValue::None},
    TToolkitOption{"-nograb", TToolkitValue::None},
    TToolkitOption{"-dograb", TToolkitValue::None},
};

// How many arguments from args[i] on belong to one of Qt's options: 0 for none, 1 or 2. A
// value the option needs and does not have is a mistake of the command line: -1.
int ToolkitArguments(const std::vector<std::string>& args, size_t i) {
    std::string arg = args[i];
    if (arg.compare(0, 2, "--") == 0) arg.erase(0, 1);
    for (const TToolkitOption& o : kToolkitOptions) {
        const std::string name = o.name;
        if (o.value == TToolkitValue::NextOrEquals &&
            arg.compare(0, name.size() + 1, name + "=") == 0)
            return 1;
        if (arg != name) continue;
        if (o.value == TToolkitValue::None) return 1;
        return i + 1 < args.size() ? 2 : -1;
    }
    return 0;
}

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
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (const int n = ToolkitArguments(args, i); n != 0) {
            if (n < 0) {
                out.action = TCommandLine::TAction::Error;
                out.error = Fill(msg::kOptionNeedsValue, {arg});
                return out;
            }
            out.toolkit.insert(out.toolkit.end(), args.begin() + static_cast<long>(i),
                               args.begin() + static_cast<long>(i) + n);
            i += static_cast<size_t>(n) - 1;
            continue;
        }
        const TOption* found = nullptr;
        for (const TOption& o : kOptions)
            if ((!o.target && (arg == o.longName || (*o.shortName && arg == o.shortName))) ||
                TakeValue(o, arg, out))
                found = &o;
        if (!found) {
            const bool option = arg.size() > 1 && arg[0] == '-';
            out.action = TCommandLine::TAction::Error;
            out.error = Fill(option ? msg::kOptionUnknown : msg::kArgumentUnexpected, {arg});
            return out;
        }
        // Every argument must be understood; then the first option decides.
        if (out.action == TCommandLine::TAction::Run) out.action = found->action;
    }
    return out;
}

std::string UsageText(const std::string& program, TLanguage language) {
    std::string text = InLanguage(Fill(msg::kUsageHead, {program}), language);
    for (const TOption& o : kOptions) {
        std::string names = *o.shortName ? std::string(o.shortName) + ", " : "    ";
        names += o.longName;
        if (o.target) names += "=NAME";
        text += "  " + names + std::string(names.size() < 26 ? 26 - names.size() : 1, ' ') +
                InLanguage(o.help, language) + "\n";
    }
    return text + InLanguage(msg::kUsageTail, language);
}

std::string VersionText() {
    return std::string("brelvia ") + BRELVIA_VERSION + "\n";
}

}  // namespace brelvia
