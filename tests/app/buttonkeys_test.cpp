// Space and Enter on the focused button: one click per physical press, whatever a held key's
// repeats look like.
#include "app/buttonkeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace brelvia {
namespace {

constexpr int kSpace = 0x20, kEnter = 0x0D;

struct Event {
    bool down;
    int key;
    uint64_t time;
    bool autoRepeat = false;
};

struct Case {
    const char* name;
    std::vector<Event> events;
    int presses;  // how many of them count
};

TEST(ButtonKeys, EachPhysicalPressCountsOnce) {
    const Case cases[] = {
        {"a tap", {{true, kSpace, 100}, {false, kSpace, 180}}, 1},
        {"two taps", {{true, kSpace, 100}, {false, kSpace, 180}, {true, kSpace, 400}}, 2},
        // A held key repeated as release and press pairs with one timestamp each.
        {"held, repeated as release/press pairs",
         {{true, kEnter, 100},
          {false, kEnter, 600},
          {true, kEnter, 600},
          {false, kEnter, 633},
          {true, kEnter, 633},
          {false, kEnter, 2000}},
         1},
        // The toolkit flagged the repeats itself.
        {"held, repeats flagged",
         {{true, kSpace, 100},
          {false, kSpace, 600, true},
          {true, kSpace, 600, true},
          {false, kSpace, 900}},
         1},
        // Presses the toolkit sends without the releases between them.
        {"held, presses alone", {{true, kSpace, 100}, {true, kSpace, 600}, {true, kSpace, 633}}, 1},
        // A new press in the same millisecond as the release of another key is still new.
        {"another key at once",
         {{true, kSpace, 100}, {false, kSpace, 300}, {true, kEnter, 300}},
         2},
        {"a release and a later press",
         {{true, kEnter, 100}, {false, kEnter, 300}, {true, kEnter, 301}},
         2},
        // A screen reader's bridge hands every key on again without its timestamp.
        {"taps without timestamps",
         {{true, kSpace, 0},
          {false, kSpace, 0},
          {true, kSpace, 0},
          {false, kSpace, 0},
          {true, kSpace, 0}},
         3},
        {"held without timestamps, repeats flagged",
         {{true, kSpace, 0}, {false, kSpace, 0, true}, {true, kSpace, 0, true}, {false, kSpace, 0}},
         1},
    };
    for (const Case& c : cases) {
        TButtonKeys keys;
        int presses = 0;
        for (const Event& e : c.events) {
            if (e.down) {
                presses += keys.Press(e.key, e.time, e.autoRepeat) ? 1 : 0;
            } else {
                keys.Release(e.key, e.time, e.autoRepeat);
            }
        }
        EXPECT_EQ(presses, c.presses) << c.name;
    }
}

TEST(ButtonKeys, AReleaseLostWithTheFocusDoesNotSwallowTheNextPress) {
    TButtonKeys keys;
    EXPECT_TRUE(keys.Press(kSpace, 100, false));
    keys.Reset();  // the focus went away while the key was down
    EXPECT_TRUE(keys.Press(kSpace, 5000, false));
}

}  // namespace
}  // namespace brelvia
