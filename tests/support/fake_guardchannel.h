// A double of the release guard's channel, TGuardLink's platform side: each guard it starts
// records the lines it was sent (without their line ends, and with " +handle N" after one that
// handed a port), in `guards`, the running one last;
// a test ends the running guard with Kill(). Records "Start" and "Drop" in `calls`; a Start
// listed in `fail` starts nothing. Starts a guard as it is made, as the real channels do.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "keyline/guardlink.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakeGuardChannel : public TGuardLink, public TCallLog {
public:
    TFakeGuardChannel() {
        std::lock_guard<std::mutex> lock(FMutex);
        Start();
    }

    std::vector<Trace> guards;

    // The running guard dies (killed, crashed) without a word to the program.
    void Kill() { FRunning = false; }
    bool Alive() const { return FRunning; }
    // Holds the link's lock as a keying on another thread does while it tells the guard.
    std::unique_lock<std::mutex> Hold() { return std::unique_lock<std::mutex>(FMutex); }

protected:
    bool Start() override {
        if (!Record("Start")) return false;
        guards.emplace_back();
        FRunning = true;
        return true;
    }
    bool Send(const std::string& line, intptr_t handle) override {
        if (!FRunning || line.empty()) return false;
        const std::string passed = handle >= 0 ? " +handle " + std::to_string(handle) : "";
        guards.back().push_back(line.substr(0, line.size() - 1) + passed);
        return true;
    }
    bool Running() override { return FRunning; }
    void Drop() override {
        Record("Drop");
        FRunning = false;
    }

private:
    bool FRunning = false;
};

}  // namespace brelvia::test
