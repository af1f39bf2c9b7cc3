// The foot switch's watch on Linux: TIOCMIWAIT on a thread of its own.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "keyline/linewatch.h"

namespace brelvia {

class TLineWatchPosix : public ILineWatch {
public:
    explicit TLineWatchPosix(TLineSink sink);
    ~TLineWatchPosix() override;
    unsigned Start(const TFootSwitchSpec& setup, bool keys) override;
    void Stop() override;
    void LetKeyingOpen() override;

private:
    void Run(const std::string& device, const TFootSwitchSpec& setup, bool keys, unsigned run);
    // Watches one open descriptor until the port goes or the watch stops.
    void Watch(int fd, const TFootSwitchSpec& setup, unsigned run);
    // Sleeps until `dueUs` on the monotonic clock; false once the watch is stopping.
    bool SleepUntil(int64_t dueUs);

    TLineSink FSink;
    unsigned FRuns = 0;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::atomic<int> FFd{-1};
};

}  // namespace brelvia
