// The hot key's one-press rule. Each press counts once: when the key goes down (a tap that came
// and went between two questions counts too), never again while it is held. A press that also
// clicked the program's own button counts once between the two, and a press of a key an error
// report takes (Enter, Esc, Space) while it is the active window is the report's. In hold-to-talk
// mode the line is keyed while the key is down (each press toggles where the key state cannot
// tell a held key).
#pragma once

#include <cstdint>
#include <functional>

#include "core/clock.h"
#include "hotkey/keystate.h"

namespace brelvia {

// What the window shows and chose at the moment of a question.
struct THotKeyContext {
    int row = -1;  // the hot key's row, -1 for none
    bool voxOn = false;
    bool holdToTalk = false;
    bool reportActive = false;  // an error report is open
    // The learned key's code (hotkey/learnkey.h), 0 for none: the row after the table's.
    int learnedCode = 0;
};

// The push-to-talk toggle the hot key presses, and whether the line is wanted keyed now.
struct TPushToTalk {
    std::function<void()> toggle;  // raises as the toggle does
    std::function<bool()> wanted;
};

class THotKeyPresses {
public:
    THotKeyPresses(IKeyState& keys, IClock& clock, TPushToTalk ptt);
    void SetClock(IClock& clock) { FClock = &clock; }

    // A question to the key state: every 150 ms where it is polled, at each event otherwise.
    void Tick(const THotKeyContext& c);
    // The row was changed or VOX was switched: a key down now was pressed for something else.
    void Resync(const THotKeyContext& c);
    // A press of `vk` reached the program's button, which is about to be clicked.
    void ButtonPress(int vk, const THotKeyContext& c);
    // The button's click: false when the hot key counted the press that clicked it already.
    bool ClickCounts();
    // The press told by ButtonPress was released outside the button: no click follows.
    void ButtonReleasedOutside(int vk, const THotKeyContext& c);
    // An error report was closed: a press down now closed it.
    void ReportClosed(const THotKeyContext& c);
    // The line was released by something else: the coming up of a held key releases nothing.
    void DropHold() { FPressHolds = false; }

private:
    enum class TEdge { None, Down, Tap, Up };
    enum class TOwner { None, HotKey, Button, Ignored };
    static bool Live(const THotKeyContext& c, int& vk);
    // False (after a resync) when the row asked about has changed since the last question.
    bool SameRow(const THotKeyContext& c);
    TEdge Ask(int vk, const THotKeyContext& c);
    void Edge(TEdge edge, const THotKeyContext& c);

    IKeyState& FKeys;
    IClock* FClock;
    TPushToTalk FPtt;
    // The row asked at the previous question: kNoRowPolled when none was asked (VOX on, no
    // row), kFirstTick before the first one.
    static constexpr int kNoRowPolled = -1, kFirstTick = -2;
    int FPolledRow = kFirstTick;
    // The key was down at the previous question.
    bool FHotDown = false;
    // Who counted the latest press, and when the hot key did (ms).
    TOwner FPressOwner = TOwner::None;
    int64_t FCountedAt = 0;
    // The latest press keyed in hold-to-talk mode: its release releases the line.
    bool FPressHolds = false;
    // The press that is about to click the button was counted by the hot key already.
    bool FSkipClick = false;
    // A press reached the button before the key state showed it: the next press the key state
    // shows, if it comes within the same-press time of FEchoAt (ms), is this one.
    bool FEchoDue = false;
    int64_t FEchoAt = 0;
};

}  // namespace brelvia
