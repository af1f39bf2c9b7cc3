#include "app/placement.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace brelvia {
namespace {

// The window: 320 x 220 with a 23-pixel title bar. Centred on a 1920 x 1080 primary screen
// its corner is (800, 430).
constexpr int kW = 320, kH = 220, kTitle = 23;
const TScreenRect kPrimary{0, 0, 1920, 1080};
const TScreenRect kRightOfIt{1920, 0, 3200, 1024};
const TScreenRect kLeftOfIt{-1280, 56, 0, 1080};  // a smaller screen whose top is lower
constexpr TWindowPos kCentred{800, 430};

struct TCase {
    const char* name;
    int left, top;
    std::vector<TScreenRect> screens;
    TWindowPos expected;
};

TEST(ReachablePositionTest, StoredCornerOrCentredOnThePrimaryScreen) {
    const std::vector<TScreenRect> one{kPrimary};
    const std::vector<TScreenRect> three{kPrimary, kRightOfIt, kLeftOfIt};
    const TCase cases[] = {
        {"on screen", 5, 5, one, {5, 5}},
        {"whole window at the far corner", 1600, 860, one, {1600, 860}},
        {"mostly off right, a grip left", 1880, 100, one, {1880, 100}},
        {"off right by a sliver too many", 1881, 100, one, kCentred},
        {"off right", 3000, 2000, one, kCentred},
        {"off below, title bar gone", 100, 1080, one, kCentred},
        {"title bar half above the top", 100, -11, one, {100, -11}},
        {"title bar more than half above", 100, -12, one, kCentred},
        {"mostly off left, a grip right", -280, 100, one, {-280, 100}},
        {"off left", -5000, 100, one, kCentred},
        {"negative both", -30000, -30000, one, kCentred},
        {"huge", INT_MAX, INT_MAX, one, kCentred},
        {"most negative", INT_MIN, INT_MIN, one, kCentred},
        {"on the second screen", 2500, 500, three, {2500, 500}},
        {"on the screen left of the primary", -900, 300, three, {-900, 300}},
        {"in the gap above the lower left screen", -900, 20, three, kCentred},
        {"straddling two screens", 1900, 500, three, {1900, 500}},
        {"below the shorter second screen", 2500, 1030, three, kCentred},
        {"off every screen of three", 3000, 2000, three, kCentred},
        {"no screens known", -5000, -5000, {}, {-5000, -5000}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ReachablePosition(c.left, c.top, kW, kH, kTitle, c.screens), c.expected)
            << c.name;
    }
}

TEST(ReachablePositionTest, CentringUsesThePrimaryScreensOwnOrigin) {
    // A primary work area that does not start at 0, 0 (a task bar on the left and top), and a
    // screen too small for the window: the title bar stays on it.
    EXPECT_EQ(ReachablePosition(9000, 9000, kW, kH, kTitle, {{60, 40, 1980, 1080}, kRightOfIt}),
              (TWindowPos{860, 450}));
    EXPECT_EQ(ReachablePosition(9000, 9000, kW, kH, kTitle, {{0, 100, 640, 300}}),
              (TWindowPos{160, 100}));
}

}  // namespace
}  // namespace brelvia
