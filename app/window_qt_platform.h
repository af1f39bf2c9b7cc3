// The Linux services of the Qt main window, shared by its files (window_qt*.cpp).
#pragma once

#include <QTimer>
#include <functional>
#include <string>

#include "core/timer.h"
#include "hotkey/keysource_linux.h"
#include "hotkey/keystate_window.h"
#include "keyline/commapi_posix.h"
#include "keyline/guardlink_posix.h"
#include "keyline/hidapi_linux.h"
#include "keyline/kind_gpio.h"
#include "keyline/kind_rigctld.h"
#include "keyline/linewatch_posix.h"
#include "keyline/netapi_posix.h"
#include "keyline/portsource_sysfs.h"
#include "keyline/worker.h"
#include "settings/profile_file.h"
#include "voice/wavein_pulse.h"

namespace brelvia {

// A timer of the window (a QTimer); its ticks go to the handler the window connects.
class TTimerQt : public ITimer {
public:
    explicit TTimerQt(QObject* parent) : FTimer(parent) {}
    // A single-shot timer for the station's waits, which may tick early but should not tick
    // late: Qt's precise timers tick up to a ms or two after their time, so it ticks that much
    // before, and the station waits out the rest in ticks of 0 ms.
    TTimerQt(QObject* parent, Qt::TimerType type) : FTimer(parent), FEarlyMs(2) {
        FTimer.setTimerType(type);
        FTimer.setSingleShot(true);
    }
    void Start(unsigned periodMs) override {
        FTimer.start(static_cast<int>(periodMs > FEarlyMs ? periodMs - FEarlyMs : 0));
    }
    void Stop() override { FTimer.stop(); }
    bool Running() const override { return FTimer.isActive(); }
    QTimer& Timer() { return FTimer; }

private:
    QTimer FTimer;
    unsigned FEarlyMs = 0;
};

// Chooses the hot key's source (window_qt_hotkey.cpp).
TKeySourceChoice ChooseKeySource();

// The services in the order they must exist.
struct TPlatform {
    TPlatform(QObject* owner, const std::string& exeDir, std::function<void()> onBuffer,
              std::function<void()> onInputDevices, std::function<void()> onJobDone)
        : guard(GuardPath(exeDir)),
          worker(std::move(onJobDone)),
          wave(std::move(onBuffer), std::move(onInputDevices)),
          keyChoice(ChooseKeySource()),
          keys(*keyChoice.source),
          profile(SettingsPath(exeDir)),
          sTimer_Delay(owner),
          watch(owner),
          sequence(owner, Qt::PreciseTimer) {}
    // First made, last gone: it hears every release the others make as they go.
    TGuardLinkPosix guard;
    TCommApiPosix comm;
    TPortSourceSysfs ports;
    THidApiLinux hid;
    TNetApiPosix net;
    // rigctld is talked to here, never on the GUI thread.
    TWorkerThread worker;
    // The kinds of keying target beside the serial ports, as the port list shows them.
    TGpioKind gpio{hid, guard};
    TRigctldKind rigctld{net, guard, &worker};
    TTargetKinds Kinds() { return {&gpio, &rigctld}; }
    TWaveInPulse wave;
    TKeySourceChoice keyChoice;
    IKeySource& keys;
    // Where no source sees the desktop, the window's own keys and buttons are the hot key's.
    TKeyStateWindow windowKeys;
    IKeyState& HotKeys() { return keys.Blind() ? static_cast<IKeyState&>(windowKeys) : keys; }
    TProfileFile profile;
    TTimerQt sTimer_Delay;
    // The port watch: every 150 ms while there is something to watch.
    TTimerQt watch;
    // The station's waits: once each, to the millisecond.
    TTimerQt sequence;
    // The foot switch's watch; its news go to onFootSwitch, on the watch's thread.
    TLineSink onFootSwitch;
    TLineWatchPosix lineWatch{[this](TLineEvent e, unsigned run) {
        if (onFootSwitch) onFootSwitch(e, run);
    }};
};

}  // namespace brelvia
