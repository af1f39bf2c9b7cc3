// Milliseconds from a steady clock. The front-ends use the system's; tests turn their own.
#pragma once

#include <chrono>
#include <cstdint>

namespace brelvia {

class IClock {
public:
    virtual ~IClock() = default;
    virtual int64_t NowMs() = 0;
    // The same clock in microseconds, where it has them.
    virtual int64_t NowUs() { return NowMs() * 1000; }
};

class TSteadyClock : public IClock {
public:
    int64_t NowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    int64_t NowUs() override {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

}  // namespace brelvia
