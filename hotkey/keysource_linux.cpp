/*
 * Picks the source of the hot key's state and words the line that reports it. OpenKeySource tries
 * the input devices first, then the X server, and falls back to a source that reads every key as
 * up, so a choice never comes back without a source. The report grows along the way: a failed
 * attempt leaves its reason in front of what follows.
 */
#include "hotkey/keysource_linux.h"

#include "hotkey/keystate_evdev.h"
#include "hotkey/keystate_x11.h"

namespace brelvia {

namespace {

std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string DevicesSaid(const TKeyStateEvdev& evdev) {
    std::string said = "input devices (" + Plural(evdev.Keyboards(), "keyboard", "keyboards") +
                       ", " + Plural(evdev.Devices(), "device", "devices") + " with keys";
    if (evdev.Refused() > 0)
        said += ", " + Plural(evdev.Refused(), "device", "devices") + " not readable";
    return said + ")";
}

}  // namespace

// The match is exact and case-sensitive; on false, `kind` keeps its old value.
bool ParseKeySourceKind(const std::string& text, TKeySourceKind& kind) {
    const std::pair<const char*, TKeySourceKind> names[] = {{"auto", TKeySourceKind::Auto},
                                                            {"portal", TKeySourceKind::Portal},
                                                            {"evdev", TKeySourceKind::Evdev},
                                                            {"x11", TKeySourceKind::X11},
                                                            {"none", TKeySourceKind::None}};
    for (const auto& [name, k] : names)
        if (text == name) {
            kind = k;
            return true;
        }
    return false;
}

TKeySourceChoice OpenKeySource(TKeySourceKind forced, const std::string& inputFolder) {
    TKeySourceChoice choice;
    if (forced == TKeySourceKind::None) {
        choice.source = std::make_unique<TKeyStateNone>();
        choice.said = "hot key: none (chosen)";
        return choice;
    }
    // Has to come before the next test, or Portal would skip the input devices and go straight to
    // X11.
    if (forced == TKeySourceKind::Portal) forced = TKeySourceKind::Auto;
    if (forced == TKeySourceKind::Auto || forced == TKeySourceKind::Evdev) {
        auto evdev = std::make_unique<TKeyStateEvdev>(inputFolder);
        // Counts devices with keys, not keyboards: a lone mouse leaves this false although the
        // choice moves on to X11.
        choice.noInputDevice = evdev->Devices() == 0;
        if (forced == TKeySourceKind::Evdev || evdev->Keyboards() > 0) {
            // Worded before the move below, which leaves `evdev` null.
            choice.said = "hot key: " + DevicesSaid(*evdev) +
                          (forced == TKeySourceKind::Evdev ? " (chosen)" : "");
            choice.source = std::move(evdev);
            return choice;
        }
        choice.said = "hot key: no keyboard among the " + DevicesSaid(*evdev) + "; ";
    } else {
        choice.said = "hot key: ";
    }
    auto x11 = std::make_unique<TKeyStateX11>();
    // A blind X11 source is kept only when forced; Auto goes on to the last fallback.
    if (!x11->Blind() || forced == TKeySourceKind::X11) {
        choice.said += std::string("X11") + (forced == TKeySourceKind::X11 ? " (chosen)" : "");
        if (x11->Blind()) choice.said += ", but no display: every key reads as up";
        choice.source = std::move(x11);
        return choice;
    }
    // Only Auto gets here, so this continues the "no keyboard among the ..." text.
    choice.said += "no X display either: none, every key reads as up";
    choice.source = std::make_unique<TKeyStateNone>();
    return choice;
}

}  // namespace brelvia
