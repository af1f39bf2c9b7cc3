// The Win32 front-end of the main window: builds the controls of the stored layout with the plain
// Win32 API, forwards their events, timer ticks and capture messages to TfrmMain's handlers, and
// mirrors the view elements back after every event.
#pragma once

#include <memory>
#include <string>

#include "keyline/commapi.h"
#include "keyline/commwait.h"
#include "keyline/hidapi.h"

namespace brelvia {

class TMainWindowWin32 {
public:
    // `comm` keys the line, `hid` the USB sound interfaces' GPIO; `wait` (on `comm`'s ports)
    // tells of a foot switch's line; `exeFolder` (with its trailing backslash) locates
    // "ptt.ini"; `title` captions the error boxes.
    TMainWindowWin32(ICommApi& comm, ICommWait& wait, IHidApi& hid, const std::string& exeFolder,
                     std::wstring title);
    ~TMainWindowWin32();
    TMainWindowWin32(const TMainWindowWin32&) = delete;
    TMainWindowWin32& operator=(const TMainWindowWin32&) = delete;

    // Runs FormCreate (an error is reported and the window opens all the same), then shows the
    // window, minimized when the stored choice says so.
    void Start();
    // The message loop, until the window is closed or the session ends.
    void Run();

    struct Impl;

private:
    std::unique_ptr<Impl> FImpl;
};

// The whole program: one copy per user, the main window and its message loop. Returns the exit
// status, 0 on every path. Started with kGuardFlag, the release guard of the running copy
// instead (status 1 when it could not release a target).
int BrelviaMain(ICommApi& comm, ICommWait& wait, IHidApi& hid);

}  // namespace brelvia
