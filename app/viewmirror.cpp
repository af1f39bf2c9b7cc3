/*
 * Compares the view with a copy of what the controls last showed, calls setters for the
 * differences, then renews the copy; Input writes a user's change to both, so the next push
 * doesn't echo it.
 */
#include "app/viewmirror.h"

namespace brelvia {

void TViewMirror::Push() {
    const TView& v = FView;
    const TView* shown = FShown ? &*FShown : nullptr;
    // With no copy yet the test short-circuits to true, so the null pointer is never dereferenced
    // and the first push sends each element tested here.
    auto differs = [&](auto TView::*field) { return !shown || v.*field != shown->*field; };
    IViewControls& c = FControls;

    const bool refilled = differs(&TView::ports) || differs(&TView::portIds);
    if (refilled) c.ShowPorts(v.ports, v.portIds);
    // Follows the refill, since an index refers to the new rows: a selection still at 2 is sent
    // again when the list changes.
    if (refilled || differs(&TView::portIndex)) c.ShowPortIndex(v.portIndex);
    if (differs(&TView::rtsChosen)) c.ShowRtsChosen(v.rtsChosen);
    if (differs(&TView::dtrChosen)) c.ShowDtrChosen(v.dtrChosen);
    const bool learnedRow = differs(&TView::learnedKey);
    if (learnedRow) c.ShowLearnedKey(v.learnedKey.name);
    if (learnedRow || differs(&TView::hotKeyIndex)) c.ShowHotKeyIndex(v.hotKeyIndex);
    if (differs(&TView::minimizeOnStart)) c.ShowMinimizeOnStart(v.minimizeOnStart);
    if (differs(&TView::voxOn)) c.ShowVoxOn(v.voxOn);
    if (differs(&TView::sensitivity)) c.ShowSensitivity(v.sensitivity);
    if (differs(&TView::delayLevel)) c.ShowDelayLevel(v.delayLevel);
    if (differs(&TView::micLevel)) c.ShowMicLevel(v.micLevel);
    if (differs(&TView::pttCaption)) c.ShowPttCaption(v.pttCaption);
    if (differs(&TView::indicatorColor)) c.ShowIndicatorColor(v.indicatorColor);
    if (differs(&TView::trayImage)) c.ShowTrayImage(v.trayImage);
    if (differs(&TView::holdToTalk)) c.ShowHoldToTalk(v.holdToTalk);
    if (differs(&TView::txTimeout)) c.ShowTxTimeout(v.txTimeout);
    if (differs(&TView::voxInputs) || differs(&TView::voxInput))
        c.ShowMicrophones(v.voxInputs, v.voxInput);
    if (differs(&TView::micHeard)) c.ShowMicHeard(v.micHeard);
    if (differs(&TView::hotKeyNote)) c.ShowHotKeyNote(v.hotKeyNote);
    // Compares the count, not the text, so the same message raised twice shows twice; messages
    // counted before the first push are not shown.
    if (shown && v.trayMessageCount != shown->trayMessageCount) c.ShowTrayMessage(v.trayMessage);
    // The position in the array is the TControl value.
    for (size_t i = 0; i < v.enabled.size(); ++i)
        if (!shown || v.enabled[i] != shown->enabled[i])
            c.ShowEnabled(static_cast<TControl>(i), v.enabled[i]);

    // Copied into the same strings and vector each time: no allocation once they have grown.
    if (FShown)
        *FShown = v;
    else
        FShown.emplace(v);
}

}  // namespace brelvia
