// USB sound interfaces' GPIO through SetupAPI and HID, against wine's (which has no USB
// interfaces here): node names, and what is neither listed nor there is not found, nor opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyline/hidapi_win32.h"

namespace brelvia {
namespace {

TEST(HidApiWin32, ANodeIsHidAndItsPlaceInTheList) {
    struct TCase {
        const char* node;
        bool ok;
        size_t index;
    };
    const std::vector<TCase> cases = {
        {"hid0", true, 0},   {"hid7", true, 7},      {"hid12", true, 12},
        {"hid", false, 0},   {"hid01", false, 0},    {"HID1", false, 0},
        {"hid-1", false, 0}, {"hid1 ", false, 0},    {"hidraw0", false, 0},
        {"COM3", false, 0},  {"..\\hid0", false, 0}, {"hid123456789012", false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.node);
        size_t index = 99;
        EXPECT_EQ(HidNodeIndex(c.node, index), c.ok);
        if (c.ok) {
            EXPECT_EQ(index, c.index);
        }
    }
}

TEST(HidApiWin32, WhatIsNotThereIsNotFound) {
    THidApiWin32 hid;
    const std::vector<THidNode> listed = hid.List();
    for (const THidNode& n : listed) {
        size_t index = 0;
        EXPECT_TRUE(HidNodeIndex(n.node, index)) << n.node;
    }
    for (const char* node : {"hid4000", "hidraw0", "COM1", ""}) {
        SCOPED_TRACE(node);
        THidError error = THidError::None;
        EXPECT_EQ(hid.Open(node, error), kNoHid);
        EXPECT_EQ(error, THidError::NotFound);
    }
    hid.Close(kNoHid);  // nothing to close, and no harm done
}

// The release guard opens what its line names: files and devices that do open on every
// system (NUL, win.ini, the null device by its kernel name) never open as a node, and a
// well-formed interface path of no device present is not found.
TEST(HidApiWin32, NothingButAHidInterfaceOpensByItsPath) {
    THidApiWin32 hid;
    for (const char* node :
         {"\\\\.\\NUL", "NUL", "C:\\windows\\win.ini", "\\\\?\\C:\\windows\\win.ini",
          "\\\\?\\GLOBALROOT\\Device\\Null",
          "\\\\?\\hid#vid_0d8c&pid_000c#7&2a1b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}"}) {
        SCOPED_TRACE(node);
        THidError error = THidError::None;
        EXPECT_EQ(hid.Open(node, error), kNoHid);
        EXPECT_NE(error, THidError::None);
    }
}

}  // namespace
}  // namespace brelvia
