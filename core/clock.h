// Milliseconds from a steady clock. The front-ends use the system's; tests turn their own.
#pragma once

#include <chrono>
#include <cstdint>

namespace brelvia {

class IClock {
public:
    virtual ~IClock() = default;
    virtual int64_t NowMs() = 0;
};

class TSteadyClock : public IClock {
public:
    int64_t NowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

}  // namespace brelvia
