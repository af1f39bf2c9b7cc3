// A worker that runs nothing until the test says so: between a post and RunAll, the target has
// not answered yet.
#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "keyline/worker.h"

namespace brelvia::test {

class TFakeWorker : public IWorker {
public:
    void Post(std::function<void()> job) override { jobs.push_back(std::move(job)); }
    // Runs the jobs posted so far, and those they post, in order.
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
