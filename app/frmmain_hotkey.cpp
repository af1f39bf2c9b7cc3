// The hot key of the main window. Each press counts once: when the key goes down (a tap that
// came and went between two questions counts too), never again while it is held. A press that
// also clicked the program's own button counts once between the two, and a press that closes an
// error report does not count. In hold-to-talk mode the line is keyed while the key is down.

#include "app/frmmain.h"
#include "hotkey/hotkeys.h"

namespace brelvia {

namespace {

// The button hears of a press through the window system, the hot key through the key state,
// in either order, and the toggle run by the first of them may take as long as the port's open.
// A press the hot key counted this recently and that then reaches the button is that press.
constexpr int64_t kSamePressMs = 1000;
constexpr int16_t kWentDown = 1;

}  // namespace

bool TfrmMain::HotKeyLive(int& vk) const {
    const int row = view.hotKeyIndex;
    if (view.voxOn || row < 0 || row >= kHotKeyCount) return false;
    vk = HotKeyCodes[static_cast<size_t>(row)];
    return true;
}

TfrmMain::TEdge TfrmMain::AskHotKey(int vk) {
    const int16_t state = FKeys.GetAsyncKeyState(vk);
    const bool now = (state & kKeyDownNow) != 0;
    const bool went = (state & kWentDown) != 0;
    const bool was = FHotDown;
    FHotDown = now;
    if (was && went && FKeys.FreshPressesOnly()) {
        // Down at the last question and pressed since: it came up in between, and that release
        // is handled first (it ends a hold-to-talk keying), then the new press. A busy program
        // reads a release and the next tap together; the tap must still count.
        HotKeyEdge(TEdge::Up);
        return now ? TEdge::Down : TEdge::Tap;
    }
    if (now) return was ? TEdge::None : TEdge::Down;
    // Seen down before and up now: it came up. A "went down" bit then may be the key's own
    // auto-repeat, so a held key never counts twice.
    if (was) return TEdge::Up;
    return went ? TEdge::Tap : TEdge::None;
}

void TfrmMain::sTimerTimer() {
    int vk = 0;
    if (!HotKeyLive(vk)) {
        FPolledRow = kNoRowPolled;
        return;
    }
    // A key not asked about since before a pause (VOX on, another row) that no handler told
    // of: what the key state remembers was not meant for the transmitter.
    if (FPolledRow != view.hotKeyIndex && FPolledRow != kFirstTick) return ResyncHotKey();
    FPolledRow = view.hotKeyIndex;
    HotKeyEdge(AskHotKey(vk));
}

void TfrmMain::cbHotKeyChange() {
    ResyncHotKey();
}

void TfrmMain::ResyncHotKey() {
    FPressHolds = false;
    FPressOwner = TOwner::None;
    FSkipClick = false;
    FEchoDue = false;
    int vk = 0;
    if (!HotKeyLive(vk)) {
        FPolledRow = kNoRowPolled;
        return;
    }
    FPolledRow = view.hotKeyIndex;
    AskHotKey(vk);
    // A key down now went down before the hot key was this key: it does not count, nor does
    // its release.
    if (FHotDown) FPressOwner = TOwner::Ignored;
}

void TfrmMain::HotKeyEdge(TEdge edge) {
    if (edge == TEdge::None) return;
    if (edge == TEdge::Up) {
        if (FPressOwner == TOwner::HotKey && FPressHolds) {
            FPressHolds = false;
            if (FOutput.Wanted()) btnPTTClick();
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
    if (view.reportActive) {
        FPressOwner = TOwner::Ignored;
        return;
    }
    FPressOwner = TOwner::HotKey;
    FCountedAt = FClock->NowMs();
    if (!view.holdToTalk) return btnPTTClick();
    FPressHolds = true;
    if (!FOutput.Wanted()) btnPTTClick();
    if (edge == TEdge::Tap) HotKeyEdge(TEdge::Up);
}

void TfrmMain::btnPTTPress(int vk) {
    FSkipClick = false;
    int hot = 0;
    if (!HotKeyLive(hot) || hot != vk) return;
    if (FPolledRow != view.hotKeyIndex && FPolledRow != kFirstTick) return ResyncHotKey();
    FPolledRow = view.hotKeyIndex;
    // Asked now, the press that reached the button is down in the key state, or has been.
    const TEdge edge = AskHotKey(vk);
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
    HotKeyEdge(edge);
}

void TfrmMain::btnPTTUserClick() {
    if (FSkipClick) {
        FSkipClick = false;
        return;
    }
    btnPTTClick();
}

void TfrmMain::btnPTTReleasedOutside(int vk) {
    // Counted already: the hot key counted this press before the button heard of it, or after.
    const bool counted = FSkipClick || (FPressOwner == TOwner::HotKey &&
                                        FClock->NowMs() - FCountedAt <= kSamePressMs);
    FSkipClick = false;
    int hot = 0;
    if (counted || !HotKeyLive(hot) || hot != vk) return;
    // The hot key left this press to the button's click, which never comes, or never saw it.
    // In hold-to-talk mode the press is over already: it keys nothing.
    FPressOwner = TOwner::HotKey;
    FCountedAt = FClock->NowMs();
    if (!view.holdToTalk) btnPTTClick();
}

void TfrmMain::ReportClosed() {
    int vk = 0;
    if (!HotKeyLive(vk)) return;
    if (FPolledRow != view.hotKeyIndex && FPolledRow != kFirstTick) return ResyncHotKey();
    FPolledRow = view.hotKeyIndex;
    const TEdge edge = AskHotKey(vk);
    if (edge == TEdge::Down || edge == TEdge::Tap) {
        FPressOwner = TOwner::Ignored;
        FPressHolds = false;
        return;
    }
    HotKeyEdge(edge);
}

}  // namespace brelvia
