// The main window's logic: the transmit state, the push-to-talk toggle every trigger presses, the
// VOX enabling rules, the hot key and VOX handlers, and the start and stop sequences. It holds the
// view elements as plain values (TView) and reaches the system only through the services handed
// to its constructor, so it runs the same under any front-end and under tests.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/view.h"
#include "core/clock.h"
#include "core/timer.h"
#include "hotkey/keysource.h"
#include "hotkey/keystate.h"
#include "hotkey/learnkey.h"
#include "hotkey/onepress.h"
#include "keyline/closing.h"
#include "keyline/comport.h"
#include "keyline/keyer_rigctld.h"
#include "keyline/keyer_serial.h"
#include "keyline/linewatch.h"
#include "keyline/output.h"
#include "keyline/portlist.h"
#include "keyline/releaseguard.h"
#include "keyline/station.h"
#include "keyline/targetkind.h"
#include "settings/profile.h"
#include "voice/vox.h"

namespace brelvia {

struct TStationForm;

struct TServices {
    ICommApi& comm;
    IPortSource& ports;
    IWaveIn& wave;
    IKeyState& keys;
    IProfile& profile;
    ITimer& sTimer_Delay;  // the VOX release timer
    // The kinds of keying target beside the serial ports (USB sound interfaces' GPIO, rigctld),
    // listed after the ports in this order. A kind that waits on a peer does so on a worker: the
    // front-end calls KeyerDone once each job there has ended.
    TTargetKinds kinds = {};
    // The release guard the kinds tell of their keyings; without it nobody is told.
    IReleaseGuard* guard = nullptr;
    // The station's waits (leads, tails, the push-to-talk tail): the front-end calls KeyerDone
    // at each tick. Only a station without waits may go without it.
    ITimer* sequence = nullptr;
    // The foot switch's watch (FootSwitch=); without it the key is read and nothing watched.
    ILineWatch* lineWatch = nullptr;
};

class TfrmMain {
public:
    explicit TfrmMain(const TServices& services);

    TView view;
    TBComPort BComPort;

    // Start sequence; raises at the failing step, which skips the rest.
    void FormCreate();
    // Stop sequence; raises at the failing step, which abandons the close. The port is closed
    // whatever failed, and the window then shows Released. The close after one abandoned by a
    // failed save does not save again. False while the close waits for a target on the worker
    // to answer the release: the window stays, and CloseWanted tells when to close again.
    bool FormClose();
    // A job on the worker has ended: once all have, the window shows what the target answered,
    // a failure is raised (once), and a press made meanwhile is followed.
    void KeyerDone();
    // After KeyerDone: a close waited for the release, which the target has confirmed; the
    // front-end closes again. True once.
    bool CloseWanted() { return FClosing.CloseWanted(); }
    // The push-to-talk toggle: keys on the caption "Push to talk", releases on any other.
    void btnPTTClick();
    // The VOX enabling rules; the front-end calls it after the user ticks or unticks VOX.
    void cbEnabledVOXClick();
    // The operator picked a port (the front-end has set view.portIndex): that choice is saved.
    void cbCommPort_ListChange();
    // The operator chose a transmit time-out in the tray menu (the front-end has set
    // view.txTimeout): that choice is saved, in place of a stored value that could not be read.
    void TxTimeoutChange();
    // The operator chose the input VOX hears (the front-end has set view.voxInput): capture
    // moves to it, and the choice is saved.
    void VoxInputChange();
    // The submenu of inputs is about to open: view.voxInputs lists them afresh. Raises nothing.
    void MicrophoneMenuOpens() noexcept;
    // The port list is about to drop down: it is read again, so adapters plugged in or pulled
    // out since are shown as they are now. Raises nothing.
    void cbCommPort_ListDropDown() noexcept;
    // The operator named a rigctld target ("host:port", "host" or empty for the defaults): it
    // joins the list and, unless the line is keyed, is chosen. Raises on an address that
    // cannot be read.
    void AddRigctldTarget(const std::string& address);
    // The hot key: asks the key state about the chosen key and presses the toggle once per press
    // (a key held down toggles once, when it goes down); in hold-to-talk mode the line is keyed
    // while the key is down. Every 150 ms where the key state is polled; at each key or button
    // event where the key state tells of them.
    void sTimerTimer();
    // Every 150 ms, whatever the hot key does: while keyed, checks that the port is still there
    // (closing it and raising once when it has gone) and releases a line keyed longer than the
    // transmit time-out; while capture is down, tries it again every 3 s.
    void WatchTick();
    // Whether WatchTick has anything to do now; a front-end may skip the ticks otherwise.
    bool WatchNeeded() const { return FTransmitting || FVox.WatchNeeded() || FLearner.Armed(); }
    // The hot key row was changed or VOX was switched: a key down at this moment was pressed
    // before, for something else, and does not count. cbEnabledVOXClick does it itself.
    void cbHotKeyChange();
    // A press of key or button `vk` (a Windows virtual-key code: the mouse button, Space or
    // Enter) went to btnPTT and is about to click it; the front-end tells it as the press comes.
    void btnPTTPress(int vk);
    // The user's click of btnPTT: the toggle, unless the hot key already counted the very press
    // that clicked the button.
    void btnPTTUserClick();
    // The press told by btnPTTPress was released outside the button, so no click follows: a
    // press of the hot key's mouse button that was left to that click counts now.
    void btnPTTReleasedOutside(int vk);
    // An error report was closed: a press of the hot key that is down now closed it and does
    // not count.
    void ReportClosed();
    // The clock the hot key pairs presses by and the transmit time-out counts by; a steady clock
    // unless a test gives its own.
    void SetClock(IClock& clock) {
        FClock = &clock;
        FHotKey.SetClock(clock);
    }
    // VOX release tick.
    void sTimer_DelayTimer();
    // A capture buffer came back. A stream that has died counts as silence, reported once.
    void MMWimData();
    // The system's list of input devices changed: capture that is down (its stream died, or it
    // could not start) starts again, without a report when it cannot.
    void InputDevicesChanged();
    // The session ends without a close (log-off, a termination signal): drop the lines and close
    // the port; nothing is saved. Raises nothing.
    void SessionEnd() noexcept;
    // The foot switch (frmmain_footswitch.cpp): its watch told of a change, on this thread.
    // `run`: the number of the watch that saw it (ILineWatch::Start).
    void FootSwitchEvent(TLineEvent event, unsigned run);
    // What the tray menu says of it ("Foot switch: ttyUSB1 CTS"); empty without one.
    std::string FootSwitchCaption() const;
    // The "Station..." dialog's OK: `form` goes into the view, and a foot switch changed in it
    // is watched from now on (what cannot be used of it is raised, as at the start).
    void ApplyStation(const TStationForm& form);
    // What the hot key's source has for the operator (frmmain_hotkeynotes.cpp), at each
    // question of the hot key: shown in the selector's hint, and a tray message as each comes.
    void HotKeyNotes(const TKeySourceNotes& notes);
    // Whether the line is keyed; TfrmMain alone changes it.
    bool Transmitting() const { return FTransmitting; }

private:
    // Where no sequence timer is given: it never ticks.
    class TNoTimer : public ITimer {
    public:
        void Start(unsigned) override { FRunning = true; }
        void Stop() override { FRunning = false; }
        bool Running() const override { return FRunning; }

    private:
        bool FRunning = false;
    };

    bool FTransmitting = false;
    TSteadyClock FSteadyClock;
    IClock* FClock = &FSteadyClock;
    // Every keying target, serial ports first; raises as the port listing does.
    void ListTargets(std::vector<std::string>& items, std::vector<std::string>& ids);
    // The kind of `name`'s target; null for a serial port. Raises for a kind the program lacks.
    ITargetKind* KindFor(const std::string& name) const;
    // A press of the toggle; a release waits `tailMs` first (the push-to-talk tail).
    void Press(int tailMs);
    void Key();
    void Release(int tailMs = 0);
    // The station's outputs for a keying, the window's target (keyed by `keyer`) last.
    std::vector<TStationOutput> StationFor(IKeyer& keyer, const TKeyRequest& request);
    // Whether two names of the port list are one target.
    bool SameTarget(const std::string& a, const std::string& b);
    // Those of `problems` not said before; each is said once a session.
    std::vector<std::string> Unsaid(const std::vector<std::string>& problems);
    // Shows what the output's state is now: keyed (or maybe keyed), or released.
    void ShowOutput();
    void ShowReleased();
    void WatchTxTimeout();
    void SetKeyedView(bool keyed);
    void SayTrayMessage(const std::string& text);
    TVoxState VoxState() const;
    // Starts the foot switch's watch, after the settings are loaded; what cannot be used of it
    // goes into `problems`.
    void StartFootSwitch(std::vector<std::string>& problems);
    // Releases what the old switch keyed, as its unplugging would, and stops its watch.
    void StopFootSwitch();
    // Hot key (frmmain_hotkey.cpp).
    THotKeyContext HotKeyContext() const;
    void ResyncHotKey();
    // Learning a hot key (frmmain_learnkey.cpp): the last row was chosen; a question of it.
    void StartLearning();
    void LearnTick();

    ICommApi& FComm;
    IPortSource& FPorts;
    TNoReleaseGuard FNoGuard;
    IReleaseGuard& FGuard;
    TSerialKeyer FSerialKeyer{BComPort, &FGuard};
    const TTargetKinds FKinds;
    // The outputs one press keys: the further ones of the station, the window's target last.
    TNoTimer FNoTimer;
    ITimer& FSequenceTimer;
    TStation FStation{FSequenceTimer, FClock};
    // The keyers of the further outputs of the last keying.
    std::vector<std::unique_ptr<IKeyer>> FOutputKeyers;
    // Those of the keying before: kept until the station has let go of them.
    std::vector<std::unique_ptr<IKeyer>> FRetiredKeyers;
    // What was said of the station's lines, said once.
    std::set<std::string> FSaid;
    TClosing FClosing{FStation};
    IProfile& FProfile;
    // The VOX rules and the capture they listen to.
    TVox FVox;
    bool FSettingsLoaded = false;
    // When the line was last keyed (ms of FClock).
    int64_t FKeyedAt = 0;
    // The hot key's one-press rule.
    THotKeyPresses FHotKey;
    TKeyLearner FLearner;
    ILineWatch* FLineWatch;
    TFootSwitchRule FFootSwitch;
    TFootSwitchSpec FFootSwitchSpec;
    bool FFootSwitchOn = false;
    unsigned FFootSwitchRun = 0;  // the number of its watch
    TKeySourceNotes FHotKeyNotes;
};

}  // namespace brelvia
