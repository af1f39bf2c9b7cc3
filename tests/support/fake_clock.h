// A clock the test turns by hand: NowMs answers `now`.
#pragma once

#include <cstdint>

#include "core/clock.h"

namespace brelvia::test {

class TFakeClock : public IClock {
public:
    int64_t now = 0;

    int64_t NowMs() override { return now; }
};

}  // namespace brelvia::test
