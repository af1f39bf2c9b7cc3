// Calls handed to the GUI thread's queue: each runs later, from an event of its own, after the
// handler that posted it has returned. The front-end posts through its toolkit's queue; tests
// run the posted calls by hand.
#pragma once

#include <functional>

namespace brelvia {

class IPoster {
public:
    virtual ~IPoster() = default;
    // Calls run in the order they were posted.
    virtual void Post(std::function<void()> call) = 0;
};

}  // namespace brelvia
