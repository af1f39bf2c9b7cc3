// A thread of its own for the calls that wait on the network, so that the GUI thread never waits
// on a peer. Jobs run one at a time, in the order they were posted.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace brelvia {

class IWorker {
public:
    virtual ~IWorker() = default;
    virtual void Post(std::function<void()> job) = 0;
};

class TWorkerThread : public IWorker {
public:
    // `jobDone` runs on the worker after each job: it hands the news to the GUI thread (a
    // queued call, a posted message) and must not wait.
    explicit TWorkerThread(std::function<void()> jobDone);
    // Runs the jobs still posted, then ends the thread.
    ~TWorkerThread() override;
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    void Post(std::function<void()> job) override;

private:
    void Run();

    std::function<void()> FJobDone;
    std::mutex FLock;
    std::condition_variable FPosted;
    std::deque<std::function<void()>> FJobs;
    bool FEnding = false;
    std::thread FThread;  // last: it starts once the rest exists
};

}  // namespace brelvia
