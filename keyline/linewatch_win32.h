// The foot switch's watch on Windows: an overlapped WaitCommEvent for the line's event on a
// thread of its own, the line's level read with GetCommModemStatus after each, a stop event that
// ends the wait at once. A port that has gone (its wait or its status fails) is reported and
// looked for again every kLineWatchRetryMs; a port that keys cannot be watched (Windows gives a
// serial port to one handle at a time).
#pragma once

#include <memory>
#include <thread>

#include "keyline/commapi.h"
#include "keyline/commwait.h"
#include "keyline/linewatch.h"

namespace brelvia {

// How often a port that has gone is looked for, and how long a wait goes before the watch
// asks whether its port is still there (a driver may end no wait at an unplug).
inline constexpr int kLineWatchRetryMs = 500;
inline constexpr uint32_t kLineWatchAliveMs = 1000;

class TLineWatchWin32 : public ILineWatch {
public:
    TLineWatchWin32(ICommApi& comm, ICommWait& wait, TLineSink sink);
    ~TLineWatchWin32() override;
    TLineWatchWin32(const TLineWatchWin32&) = delete;
    TLineWatchWin32& operator=(const TLineWatchWin32&) = delete;
    unsigned Start(const TFootSwitchSpec& setup, bool keys) override;
    // Ends the watch, waiting for its thread a bounded time (a cancelled wait's bound and a
    // little more); a thread that does not end by then is left to end by itself.
    void Stop() override;
    bool WatchesKeyingPort() const override { return false; }

    // What one watch shares with its thread, which may outlive the watch (Stop's bound).
    struct TRun;

private:
    ICommApi& FComm;
    ICommWait& FWait;
    TLineSink FSink;
    unsigned FRuns = 0;
    std::shared_ptr<TRun> FRun;
    std::thread FThread;
};

}  // namespace brelvia
