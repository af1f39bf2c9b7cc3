/*
 * Runs posted jobs on one thread through a queue guarded by FLock: Post appends and wakes, Run
 * takes from the front, and the destructor sets FEnding and joins.
 */
#include "keyline/worker.h"

#include <utility>

namespace brelvia {

TWorkerThread::TWorkerThread(std::function<void()> jobDone)
    : FJobDone(std::move(jobDone)), FThread([this] { Run(); }) {}

TWorkerThread::~TWorkerThread() {
    {
        const std::lock_guard<std::mutex> hold(FLock);
        FEnding = true;
    }
    FPosted.notify_one();
    FThread.join();
}

void TWorkerThread::Post(std::function<void()> job) {
    {
        const std::lock_guard<std::mutex> hold(FLock);
        FJobs.push_back(std::move(job));
    }
    FPosted.notify_one();
}

void TWorkerThread::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> hold(FLock);
            FPosted.wait(hold, [this] { return FEnding || !FJobs.empty(); });
            // An empty queue here means FEnding is set; jobs still queued at that point run first.
            if (FJobs.empty()) return;
            job = std::move(FJobs.front());
            FJobs.pop_front();
        }
        // The lock is already released, so Post need not wait for a running job.
        job();
        if (FJobDone) FJobDone();
    }
}

}  // namespace brelvia
