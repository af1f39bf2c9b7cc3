// A timer that ticks on the GUI thread. The front-end owns the real one and forwards its ticks to
// the handler; tests use a double and tick it by hand.
#pragma once

namespace brelvia {

class ITimer {
public:
    virtual ~ITimer() = default;
    // Starts (or restarts) the timer with the given period in milliseconds.
    virtual void Start(unsigned periodMs) = 0;
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
};

}  // namespace brelvia
