// The main window's logic: the transmit state, the push-to-talk toggle every trigger presses, the
// VOX enabling rules, the hot key and VOX handlers, and the start and stop sequences. It holds the
// view elements as plain values (TView) and reaches the system only through the services handed
// to its constructor, so it runs the same under any front-end and under tests.
#pragma once

#include "app/timer.h"
#include "app/view.h"
#include "hotkey/keystate.h"
#include "keyline/comport.h"
#include "keyline/portlist.h"
#include "settings/profile.h"
#include "voice/capture.h"

namespace brelvia {

struct TServices {
    ICommApi& comm;
    IPortSource& ports;
    IWaveIn& wave;
    IKeyState& keys;
    IProfile& profile;
    ITimer& sTimer_Delay;  // the VOX release timer
};

class TfrmMain {
public:
    explicit TfrmMain(const TServices& services);

    TView view;
    TBComPort BComPort;

    // Start sequence; raises at the failing step, which skips the rest.
    void FormCreate();
    // Stop sequence; raises at the failing step, which abandons the close.
    void FormClose();
    // The push-to-talk toggle: keys on the caption "Push to talk", releases on any other.
    void btnPTTClick();
    // The VOX enabling rules; the front-end calls it after the user ticks or unticks VOX.
    void cbEnabledVOXClick();
    // Hot key poll, every 150 ms.
    void sTimerTimer();
    // VOX release tick.
    void sTimer_DelayTimer();
    // A capture buffer came back.
    void MMWimData();
    // The session ends without a close (log-off, a termination signal): drop the lines and close
    // the port; nothing is saved. Raises nothing.
    void SessionEnd() noexcept;

    bool FTransmitting = false;

private:
    void Key();
    void Release();
    void SetKeyedView(bool keyed);
    void VoxRule(int level);

    ITimer& sTimer_Delay;
    IPortSource& FPorts;
    IKeyState& FKeys;
    IProfile& FProfile;
    TCapture FCapture;
    bool FSettingsLoaded = false;
    // Set when VOX pressed the toggle and it failed; VOX waits for a quiet block before retrying.
    bool FVoxFailed = false;
    // The hot key row asked at the previous tick: kNoRowPolled when none was asked (VOX on, no
    // row), kFirstTick before the first tick.
    static constexpr int kNoRowPolled = -1, kFirstTick = -2;
    int FPolledRow = kFirstTick;
};

}  // namespace brelvia
