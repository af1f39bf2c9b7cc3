// The appended rows of the hot key table over X keysyms and pointer buttons.
#include "hotkey/vkmap_x11.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <vector>

#include "hotkey/hotkeys.h"

namespace brelvia {
namespace {

std::vector<TVkKeysym> RowsOf(int vk) {
    std::vector<TVkKeysym> out;
    for (const TVkKeysym& r : VkKeysyms())
        if (r.vk == vk) out.push_back(r);
    return out;
}

TEST(VkKeysyms, EveryKeyRowHasAKeysymAndEveryButtonRowAButton) {
    for (int row = 0; row < kHotKeyCount; ++row) {
        const int vk = HotKeyCodes[static_cast<size_t>(row)];
        EXPECT_NE(RowsOf(vk).empty(), VkMouseButton(vk) == 0) << HotKeyNames[row];
    }
}

TEST(VkKeysyms, F13ToF24AreTheirOwnKeysymsOnly) {
    for (int i = 0; i < 12; ++i) {
        const auto rows = RowsOf(0x7C + i);
        ASSERT_EQ(rows.size(), 1u) << "F" << 13 + i;
        EXPECT_EQ(rows[0].keysym, static_cast<unsigned long>(XK_F13 + i));
        EXPECT_EQ(rows[0].cond, TKeyCond::Plain);
    }
}

// X numbers the pointer's buttons physically: 4 to 7 are the wheel, 8 back and 9 forward.
TEST(VkMouseButton, PhysicalButtonOfEachMouseRow) {
    const struct {
        int vk, button;
    } rows[] = {{0x01, 1}, {0x02, 3}, {0x04, 2}, {0x05, 8}, {0x06, 9}, {0x03, 0}, {0x7C, 0}};
    for (const auto& r : rows) EXPECT_EQ(VkMouseButton(r.vk), r.button) << r.vk;
}

}  // namespace
}  // namespace brelvia
