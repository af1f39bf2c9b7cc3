#include "hotkey/onepress.h"

#include <cstddef>
#include <utility>

#include "hotkey/hotkeys.h"

namespace brelvia {

namespace {

// The button hears of a press through the window system, the hot key through the key state,
// in either order, and the toggle run by the first of them may take as long as the port's open.
// A press the hot key counted this recently and that then reaches the button is that press.
constexpr int64_t kSamePressMs = 1000;
constexpr int16_t kWentDown = 1;

}  // namespace

THotKeyPresses::THotKeyPresses(IKeyState& keys, IClock& clock, TPushToTalk ptt)
    : FKeys(keys), FClock(&clock), FPtt(std::move(ptt)) {}

bool THotKeyPresses::Live(const THotKeyContext& c, int& vk) {
    if (c.voxOn || c.row < 0) return false;
    if (c.row == kHotKeyCount && c.learnedCode) {
        vk = c.learnedCode;
        return true;
    }
    if (c.row >= kHotKeyCount) return false;
    vk = HotKeyCodes[static_cast<size_t>(c.row)];
    return true;
}

bool THotKeyPresses::SameRow(const THotKeyContext& c) {
    // A key not asked about since before a pause (VOX on, another row) that no handler told
    // of: what the key state remembers was not meant for the transmitter.
    if (FPolledRow != c.row && FPolledRow != kFirstTick) {
        Resync(c);
        return false;
    }
    FPolledRow = c.row;
    return true;
}

THotKeyPresses::TEdge THotKeyPresses::Ask(int vk, const THotKeyContext& c) {
    const int16_t state = FKeys.GetAsyncKeyState(vk);
    const bool now = (state & kKeyDownNow) != 0;
    const bool went = (state & kWentDown) != 0;
    const bool was = FHotDown;
    FHotDown = now;
    if (was && went && FKeys.FreshPressesOnly()) {
        // Down at the last question and pressed since: it came up in between, and that release
        // is handled first (it ends a hold-to-talk keying), then the new press. A busy program
        // reads a release and the next tap together; the tap must still count.
        Edge(TEdge::Up, c);
        return now ? TEdge::Down : TEdge::Tap;
    }
    if (now) return was ? TEdge::None : TEdge::Down;
    // Seen down before and up now: it came up. A "went down" bit then may be the key's own
    // auto-repeat, so a held key never counts twice.
    if (was) return TEdge::Up;
    return went ? TEdge::Tap : TEdge::None;
}

void THotKeyPresses::Tick(const THotKeyContext& c) {
    int vk = 0;
    if (!Live(c, vk)) {
        FPolledRow = kNoRowPolled;
        return;
    }
    if (SameRow(c)) Edge(Ask(vk, c), c);
}

void THotKeyPresses::Resync(const THotKeyContext& c) {
    FPressHolds = false;
    FPressOwner = TOwner::None;
    FSkipClick = false;
    FEchoDue = false;
    int vk = 0;
    if (!Live(c, vk)) {
        FPolledRow = kNoRowPolled;
        return;
    }
    FPolledRow = c.row;
    Ask(vk, c);
    // A key down now went down before the hot key was this key: it does not count, nor does
    // its release.
    if (FHotDown) FPressOwner = TOwner::Ignored;
}

namespace {

// The keys a report's box takes (its button by Enter or Space, its close by Esc): a press of one
// of them while the box is the active window is the box's. Any other key, F5 too, and every
// mouse button press the toggle as ever.
bool BoxTakes(int vk) {
    return vk == 0x0D || vk == 0x1B || vk == 0x20;
}

}  // namespace

void THotKeyPresses::Edge(TEdge edge, const THotKeyContext& c) {
    if (edge == TEdge::None) return;
    if (edge == TEdge::Up) {
        if (FPressOwner == TOwner::HotKey && FPressHolds && FKeys.TellsHeld()) {
            FPressHolds = false;
            if (FPtt.wanted()) FPtt.toggle();
        }
        return;
    }
    FPressHolds = false;
    if (FEchoDue) {
        FEchoDue = false;
        if (FClock->NowMs() - FEchoAt <= kSamePressMs) {
            FPressOwner = TOwner::Button;
            return;
        }
    }
    int vk = 0;
    if (c.reportActive && Live(c, vk) && BoxTakes(vk)) {
        FPressOwner = TOwner::Ignored;
        return;
    }
    FPressOwner = TOwner::HotKey;
    FCountedAt = FClock->NowMs();
    if (!c.holdToTalk || !FKeys.TellsHeld()) return FPtt.toggle();
    FPressHolds = true;
    if (!FPtt.wanted()) FPtt.toggle();
    if (edge == TEdge::Tap) Edge(TEdge::Up, c);
}

void THotKeyPresses::ButtonPress(int vk, const THotKeyContext& c) {
    FSkipClick = false;
    int hot = 0;
    if (!Live(c, hot) || hot != vk || !SameRow(c)) return;
    // Asked now, the press that reached the button is down in the key state, or has been.
    const TEdge edge = Ask(vk, c);
    if (edge == TEdge::Down || edge == TEdge::Tap) {
        // The hot key had not seen it yet: the press is the button's, its click toggles.
        FPressOwner = TOwner::Button;
        FPressHolds = false;
        return;
    }
    const bool recent = FClock->NowMs() - FCountedAt <= kSamePressMs;
    if (FPressOwner == TOwner::HotKey && (FHotDown || edge == TEdge::Up || recent)) {
        FSkipClick = true;
    } else if (edge == TEdge::None && !FHotDown) {
        // The key state shows nothing of a press the window system delivered: it lags behind
        // (wine's, for one, answers from a copy up to 50 ms old). The button counts the press,
        // and the press the key state shows soon after is this one.
        FEchoDue = true;
        FEchoAt = FClock->NowMs();
    }
    Edge(edge, c);
}

bool THotKeyPresses::ClickCounts() {
    return !std::exchange(FSkipClick, false);
}

void THotKeyPresses::ButtonReleasedOutside(int vk, const THotKeyContext& c) {
    // Counted already: the hot key counted this press before the button heard of it, or after.
    const bool counted = FSkipClick || (FPressOwner == TOwner::HotKey &&
                                        FClock->NowMs() - FCountedAt <= kSamePressMs);
    FSkipClick = false;
    int hot = 0;
    if (counted || !Live(c, hot) || hot != vk) return;
    // The hot key left this press to the button's click, which never comes, or never saw it.
    // In hold-to-talk mode the press is over already: it keys nothing.
    FPressOwner = TOwner::HotKey;
    FCountedAt = FClock->NowMs();
    if (!c.holdToTalk) FPtt.toggle();
}

void THotKeyPresses::ReportClosed(const THotKeyContext& c) {
    int vk = 0;
    // A key the box does not take closed nothing: its press was the toggle's.
    if (!Live(c, vk) || !BoxTakes(vk) || !SameRow(c)) return;
    const TEdge edge = Ask(vk, c);
    if (edge == TEdge::Down || edge == TEdge::Tap) {
        FPressOwner = TOwner::Ignored;
        FPressHolds = false;
        return;
    }
    Edge(edge, c);
}

}  // namespace brelvia
