/*
 * Picks the source of key state on Linux and words the line that says why. A forced evdev, x11 or
 * none is taken even where it sees nothing; otherwise the kernel's devices are tried first, then
 * the X server, then a source that answers zero. The text gathered on the way is kept, so the line
 * also tells what was passed over.
 */
#include "hotkey/keysource_linux.h"

#include <vector>

#include "core/language.h"
#include "core/messages.h"
#include "hotkey/keystate_evdev.h"
#include "hotkey/keystate_x11.h"

namespace brelvia {

namespace {

// Counts after a colon: the Russian needs no form of the noun for each number then.
std::string DevicesSaid(const TKeyStateEvdev& evdev) {
    const std::vector<std::string> counts{std::to_string(evdev.Keyboards()),
                                          std::to_string(evdev.Devices()),
                                          std::to_string(evdev.Refused())};
    return Fill(evdev.Refused() > 0 ? msg::kKeyDevicesRefused : msg::kKeyDevices, counts);
}

std::string Chosen(bool chosen) {
    return chosen ? msg::kKeyChosen : "";
}

}  // namespace

// `kind` is written only on a match, so the caller's value survives an unknown word; the match is
// exact, case included.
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
        choice.said = Fill(msg::kKeyLine, {msg::kKeyNone + Chosen(true)});
        return choice;
    }
    if (forced == TKeySourceKind::Portal) forced = TKeySourceKind::Auto;
    std::string said;
    if (forced == TKeySourceKind::Auto || forced == TKeySourceKind::Evdev) {
        auto evdev = std::make_unique<TKeyStateEvdev>(inputFolder);
        // Counts devices of every kind, unlike the keyboard test below: with two mice and no
        // keyboard this stays false, yet Auto goes on to the X server.
        choice.noInputDevice = evdev->Devices() == 0;
        if (forced == TKeySourceKind::Evdev || evdev->Keyboards() > 0) {
            choice.said = Fill(msg::kKeyLine,
                               {DevicesSaid(*evdev) + Chosen(forced == TKeySourceKind::Evdev)});
            // Moved only now, because the text above still reads the counts through `evdev`.
            choice.source = std::move(evdev);
            return choice;
        }
        said = Fill(msg::kKeyNoKeyboard, {DevicesSaid(*evdev)});
    }
    auto x11 = std::make_unique<TKeyStateX11>();
    // A forced x11 is kept even when blind, with the missing display added to the line; under Auto
    // a blind one gives way to TKeyStateNone.
    if (!x11->Blind() || forced == TKeySourceKind::X11) {
        said += Fill(msg::kKeyX11, {Chosen(forced == TKeySourceKind::X11)});
        if (x11->Blind()) said += msg::kKeyNoDisplay;
        choice.source = std::move(x11);
    } else {
        said += msg::kKeyNoX;
        choice.source = std::make_unique<TKeyStateNone>();
    }
    choice.said = Fill(msg::kKeyLine, {said});
    return choice;
}

}  // namespace brelvia
