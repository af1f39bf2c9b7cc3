// The main window's hot key handlers: each hands what the window shows to the one-press rule
// (hotkey/onepress.h), which presses the toggle.

#include "app/frmmain.h"

namespace brelvia {

THotKeyContext TfrmMain::HotKeyContext() const {
    return {view.hotKeyIndex, view.voxOn, view.holdToTalk, view.reportActive, view.learnedKey.code};
}

void TfrmMain::sTimerTimer() {
    // While a key is being learned its press is no hot key's.
    if (FLearner.Armed()) return LearnTick();
    FHotKey.Tick(HotKeyContext());
}

void TfrmMain::cbHotKeyChange() {
    if (view.hotKeyIndex == LearnKeyRow(view.learnedKey.code != 0)) return StartLearning();
    FLearner.Cancel();
    view.learnedKeyChosen = view.hotKeyIndex == kHotKeyCount && view.learnedKey.code;
    if (view.hotKeyIndex < kHotKeyCount) view.hotKeyTableRow = view.hotKeyIndex;
    ResyncHotKey();
}

void TfrmMain::ResyncHotKey() {
    FHotKey.Resync(HotKeyContext());
}

void TfrmMain::btnPTTPress(int vk) {
    FHotKey.ButtonPress(vk, HotKeyContext());
}

void TfrmMain::btnPTTUserClick() {
    if (FHotKey.ClickCounts()) btnPTTClick();
}

void TfrmMain::btnPTTReleasedOutside(int vk) {
    FHotKey.ButtonReleasedOutside(vk, HotKeyContext());
}

void TfrmMain::ReportClosed() {
    FHotKey.ReportClosed(HotKeyContext());
}

}  // namespace brelvia
