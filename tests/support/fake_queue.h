// Posted calls that run nothing until the test says so: between a post and RunAll, the call is
// still waiting. The doubles of the worker and of the GUI thread's queue.
#pragma once

#include <deque>
#include <functional>
#include <utility>

namespace brelvia::test {

template <class TQueue>
class TFakeQueue : public TQueue {
public:
    void Post(std::function<void()> job) override { jobs.push_back(std::move(job)); }
    // Runs the calls posted so far, and those they post, in order. Called again from inside a
    // call (a box's own loop), it runs the rest there.
    void RunAll() {
        while (!jobs.empty()) {
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
    }
    std::deque<std::function<void()>> jobs;
};

}  // namespace brelvia::test
