// A foot switch wired to a status line of a serial port ("FootSwitch=ttyUSB1 CTS" in ptt.ini):
// while the line is active the station is keyed, released when it is not, whatever "Hold to
// talk" says; with VOX enabled it does nothing, as the hot key. A contact that bounces keys once
// per press: the first change counts at once, and the line is looked at again only after a few
// quiet milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hotkey/onepress.h"

namespace brelvia {

// How long after a change the line is left alone (µs): a contact's bounce is over by then.
inline constexpr int64_t kFootSwitchDebounceUs = 4000;

enum class TStatusLine { Cts, Dsr, Dcd, Ri };

struct TFootSwitchSpec {
    std::string target;  // the port, as the port list names it
    TStatusLine line = TStatusLine::Cts;
    bool activeLow = false;  // "-CTS": the switch pulls the line low
    bool power = false;      // RTS and DTR raised to power the switch (a port that keys not)

    bool operator==(const TFootSwitchSpec&) const = default;
};

// Reads "TARGET [-]LINE [power]" (words in any case after the target); false for anything else.
bool ParseFootSwitch(const std::string& text, TFootSwitchSpec& setup);
// The value as ParseFootSwitch reads it back: "ttyUSB1 -CTS power".
std::string FootSwitchText(const TFootSwitchSpec& setup);
// The modem status bit of the line (MS_CTS_ON, MS_DSR_ON, MS_RLSD_ON or MS_RING_ON).
uint32_t StatusBit(TStatusLine line);
// Whether the switch is pressed, from the port's modem status (MS_* bits).
bool SwitchPressed(uint32_t modemStatus, const TFootSwitchSpec& setup);

// The watch's side of the debounce, with time given: which readings of the line to pass on.
class TSwitchDebounce {
public:
    // A reading at `nowUs`: the state to pass on, or none (the same as the last one passed on,
    // or within the quiet time after it: read again at QuietUntil).
    std::optional<bool> Seen(bool pressed, int64_t nowUs);
    // A reading is due at this time, without waiting for a change: the quiet time after a
    // change passed on ends. 0 when none is due.
    int64_t QuietUntil() const { return FQuietUntil; }
    // The port went away: the next reading counts at once, whatever it is.
    void Reset() {
        FKnown = false;
        FQuietUntil = 0;
    }

private:
    bool FKnown = false;
    bool FPassed = false;
    int64_t FQuietUntil = 0;
};

// The window's side: presses the toggle as the switch goes down and up.
class TFootSwitchRule {
public:
    explicit TFootSwitchRule(TPushToTalk ptt) : FPtt(std::move(ptt)) {}
    // The switch went down (true) or up. `voxOn`: VOX is enabled, and the switch does nothing.
    void Pressed(bool down, bool voxOn);
    // The port went away: what the switch keyed is released.
    void Gone();
    // Gone since it was last there: the owner says so once, before the first Gone.
    bool Away() const { return FAway; }
    // The port is there again.
    void Back() { FAway = false; }
    // The line was released by something else: the switch coming up releases nothing then.
    void DropHold() { FHolds = false; }

private:
    TPushToTalk FPtt;
    bool FHolds = false;  // the switch keyed the line that is keyed now
    bool FAway = false;
};

}  // namespace brelvia
