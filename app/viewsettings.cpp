#include "app/viewsettings.h"

#include <string>

namespace brelvia {

namespace {

// A match selects the matching port, by its text or by its lasting name, so an adapter the
// system has renumbered is still the one chosen. No match selects nothing: keying another port
// than the one the operator chose could key another transmitter. The stored name is kept for
// the save, since the chosen adapter may just be unplugged.
void SelectPort(TView& view, const std::string& stored) {
    view.portIndex = view.FindPort(stored);
    if (view.portIndex < 0) view.keptTarget = stored;
}

// A learned key chosen (or being learned over one) is stored beside the table's row.
void StoreHotKey(const TView& view, TSettings& s) {
    const int row = view.hotKeyIndex;
    const bool tableRow = row < kHotKeyCount;
    s.hotKey = tableRow ? row : view.hotKeyTableRow;
    const bool learned = row == kHotKeyCount || (row > kHotKeyCount && view.learnedKeyChosen);
    if (!tableRow && learned && view.learnedKey.code) s.hotKeyLearned = view.learnedKey;
    s.hotKeyLearnedStored = view.hotKeyLearnedStored;
}

void ShowHotKey(const TSettings& settings, TView& view) {
    view.hotKeyTableRow = settings.hotKey;
    view.learnedKey = settings.hotKeyLearned;
    view.learnedKeyChosen = settings.hotKeyLearned.code != 0;
    view.hotKeyLearnedStored = settings.hotKeyLearnedStored;
    view.hotKeyIndex = view.learnedKeyChosen ? kHotKeyCount : settings.hotKey;
}

}  // namespace

TSettings SettingsOf(const TView& view) {
    TSettings s;
    s.commPort = view.keptTarget.empty() ? view.PortStoredName() : view.keptTarget;
    s.rts = view.rtsChosen;
    s.dtr = view.dtrChosen;
    StoreHotKey(view, s);
    s.minimizeOnStart = view.minimizeOnStart;
    s.sensitivity = view.sensitivity;
    s.delayLevel = view.delayLevel;
    s.left = view.left;
    s.top = view.top;
    s.holdToTalk = view.holdToTalk;
    s.holdToTalkStored = view.holdToTalkStored;
    s.rigctld = view.rigctldTargets;
    s.rigctldStored = view.rigctldStored;
    s.gpioPin = view.gpioPin;
    s.gpioPinStored = view.gpioPinStored;
    s.gpioPinUnread = view.gpioPinUnread;
    s.txTimeout = view.txTimeout;
    s.txTimeoutStored = view.txTimeoutStored;
    s.txTimeoutUnread = view.txTimeoutUnread;
    s.activeLow = view.activeLow;
    s.activeLowStored = view.activeLowStored;
    s.activeLowUnread = view.activeLowUnread;
    s.station = view.station;
    s.voxInput = view.voxInput;
    s.voxInputStored = view.voxInputStored;
    return s;
}

void ShowSettings(const TSettings& settings, TView& view, bool fromFile) {
    view.rtsChosen = settings.rts;
    view.dtrChosen = settings.dtr;
    ShowHotKey(settings, view);
    view.minimizeOnStart = settings.minimizeOnStart;
    view.voxOn = false;
    view.SetSensitivity(settings.sensitivity);
    view.SetDelayLevel(settings.delayLevel);
    view.left = settings.left;
    view.top = settings.top;
    view.positionSet = true;
    view.holdToTalk = settings.holdToTalk;
    view.holdToTalkStored = settings.holdToTalkStored;
    view.gpioPin = settings.gpioPin;
    view.gpioPinStored = settings.gpioPinStored;
    view.gpioPinUnread = settings.gpioPinUnread;
    // The rigctld targets are listed before the stored port is looked for.
    view.rigctldStored = settings.rigctldStored;
    for (const std::string& name : settings.rigctld) view.AddTarget(name);
    view.txTimeout = settings.txTimeout;
    view.txTimeoutStored = settings.txTimeoutStored;
    view.txTimeoutUnread = settings.txTimeoutUnread;
    view.activeLow = settings.activeLow;
    view.activeLowStored = settings.activeLowStored;
    view.activeLowUnread = settings.activeLowUnread;
    view.station = settings.station;
    view.voxInput = settings.voxInput;
    view.voxInputStored = settings.voxInputStored;
    // A first run, or a file that stores no port, has no choice to follow: the first listed
    // port, nothing when none is.
    if (fromFile && !settings.commPort.empty())
        SelectPort(view, settings.commPort);
    else
        view.portIndex = view.ports.empty() ? -1 : 0;
    if (settings.minimizeOnStart) view.minimized = true;
}

}  // namespace brelvia
