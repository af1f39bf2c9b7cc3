// The main window over the doubles of tests/support.
#pragma once

#include "app/frmmain.h"
#include "keyline/kind_gpio.h"
#include "keyline/kind_rigctld.h"
#include "tests/support/fake_commapi.h"
#include "tests/support/fake_hidapi.h"
#include "tests/support/fake_keystate.h"
#include "tests/support/fake_netapi.h"
#include "tests/support/fake_portsource.h"
#include "tests/support/fake_profile.h"
#include "tests/support/fake_releaseguard.h"
#include "tests/support/fake_timer.h"
#include "tests/support/fake_wavein.h"
#include "tests/support/fake_worker.h"

namespace brelvia::test {

// The doubles of every service the main window is given.
struct Doubles {
    TFakeCommApi comm;
    TFakePortSource ports;
    TFakeWaveIn wave;
    TFakeKeyState keys;
    TFakeProfile profile;
    TFakeTimer timer;
    TFakeHidApi hid;
    TFakeNetApi net;
    TFakeReleaseGuard guard;
    // The station's waits; not running until the station starts it.
    TFakeTimer sequence = Stopped();

private:
    static TFakeTimer Stopped() {
        TFakeTimer t;
        t.running = false;
        return t;
    }
};

// The kinds of keying target beside the serial ports, over the doubles; rigctld on `worker`
// when there is one.
struct Kinds {
    Kinds(Doubles& d, IWorker* worker = nullptr)
        : gpio(d.hid, d.guard), rigctld(d.net, d.guard, worker) {}
    TGpioKind gpio;
    TRigctldKind rigctld;
    TTargetKinds List() { return {&gpio, &rigctld}; }
};

struct Rig : Doubles {
    Rig() {
        ports.SetPorts({"ttyUSB0", "ttyUSB1"});
        profile.exists = false;  // a first run unless a test stores settings
    }
    Kinds kinds{*this};
    TfrmMain frm{
        TServices{comm, ports, wave, keys, profile, timer, kinds.List(), &guard, &sequence}};
};

// The same with a worker for rigctld, whose jobs run when the test says.
struct WorkerRig : Doubles {
    WorkerRig() { ports.SetPorts({"ttyUSB0"}); }
    // What is still posted runs before the window goes, as the real worker's would.
    ~WorkerRig() { worker.RunAll(); }
    TFakeWorker worker;
    Kinds kinds{*this, &worker};
    TfrmMain frm{
        TServices{comm, ports, wave, keys, profile, timer, kinds.List(), &guard, &sequence}};
};

}  // namespace brelvia::test
