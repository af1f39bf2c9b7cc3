// The activations of a tray host that reports each click as one: a double click is one.
#include "tray/activations.h"

#include <gtest/gtest.h>

#include <vector>

namespace brelvia {
namespace {

constexpr int kInterval = 400;

TEST(Activations, ClicksCloserThanTheDoubleClickIntervalAreOne) {
    struct Case {
        const char* name;
        std::vector<int64_t> at;  // ms
        int counted;
    };
    const Case cases[] = {
        {"one click", {1000}, 1},
        {"a double click", {1000, 1250}, 1},
        {"two clicks apart", {1000, 1400}, 2},
        {"a quick run of clicks", {1000, 1300, 1600, 1900}, 1},
        {"a double click, then another", {1000, 1200, 3000, 3150}, 2},
        {"the first click at time 0", {0, 100}, 1},
    };
    for (const Case& c : cases) {
        TActivations a;
        int counted = 0;
        for (const int64_t t : c.at) counted += a.Counts(t, kInterval) ? 1 : 0;
        EXPECT_EQ(counted, c.counted) << c.name;
    }
}

}  // namespace
}  // namespace brelvia
