// Mirrors the view elements into a front-end's controls, touching a control only when what it
// shows really differs from the view. The front-ends push the whole view after every event (a
// timer tick, a capture block); most of those change nothing, and a toolkit that repaints on an
// unchanged value (a spin box does) would then repaint the window many times a second.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/view.h"

namespace brelvia {

// A front-end's controls, one setter per view element. Each is called only with a value that
// differs from the one the control showed, and once for every element at the first push.
class IViewControls {
public:
    virtual ~IViewControls() = default;
    // The items and the lasting name of each (empty where there is none).
    virtual void ShowPorts(const std::vector<std::string>& items,
                           const std::vector<std::string>& ids) = 0;
    virtual void ShowPortIndex(int index) = 0;  // also after the items were filled again
    virtual void ShowRtsChosen(bool on) = 0;
    virtual void ShowDtrChosen(bool on) = 0;
    virtual void ShowHotKeyIndex(int row) = 0;
    // cbHotKey's rows after HotKeyNames': the learned key's name (none while it is empty), then
    // kLearnKeyRow.
    virtual void ShowLearnedKey(const std::string& name) = 0;
    virtual void ShowMinimizeOnStart(bool on) = 0;
    virtual void ShowVoxOn(bool on) = 0;
    virtual void ShowSensitivity(int value) = 0;
    virtual void ShowDelayLevel(int value) = 0;
    virtual void ShowMicLevel(int level) = 0;
    virtual void ShowPttCaption(const std::string& caption) = 0;
    virtual void ShowIndicatorColor(TColor colour) = 0;
    virtual void ShowTrayImage(int index) = 0;
    virtual void ShowHoldToTalk(bool on) = 0;     // the tray menu's check item
    virtual void ShowTxTimeout(int seconds) = 0;  // the tray submenu's checked item
    // The tray's submenu of inputs, `chosen` checked (empty: the default input).
    virtual void ShowMicrophones(const TWaveInDevices& inputs, const std::string& chosen) = 0;
    // The level bar's hint and description: which input is heard.
    virtual void ShowMicHeard(const std::string& text) = 0;
    // The hot key selector's hint and description: what keeps the hot key from working, empty
    // for nothing. Only a desktop portal has anything to say.
    virtual void ShowHotKeyNote(const std::string& /*text*/) {}
    // A passing message beside the tray icon; called once for each new message, never at the
    // first push.
    virtual void ShowTrayMessage(const std::string& text) = 0;
    virtual void ShowEnabled(TControl control, bool enabled) = 0;
};

class TViewMirror {
public:
    TViewMirror(TView& view, IViewControls& controls) : FView(view), FControls(controls) {}

    // Shows every element that differs from what the controls show; everything the first time.
    void Push();

    // The user changed a control: the view takes its value, which the control already shows.
    template <class T, class V>
    void Input(T TView::*field, V value) {
        FView.*field = value;
        if (FShown) (*FShown).*field = FView.*field;
    }

private:
    TView& FView;
    IViewControls& FControls;
    std::optional<TView> FShown;  // what the controls show; none before the first push
};

}  // namespace brelvia
