// The hidraw nodes under a private copy of /sys/class/hidraw's shape, with the USB ids of each
// device's uevent, and the nodes the backend refuses to open.
#include "keyline/hidapi_linux.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "keyline/hidapi.h"
#include "keyline/kind_gpio.h"

namespace brelvia {
namespace {

namespace fs = std::filesystem;

// Checks the parser of uevent text on plain strings, then the hidraw backend on a throwaway
// directory tree. The HidrawTree fixture builds that tree afresh for each test: "hidraw" stands
// for the class directory, "devices" holds what its links point to, and "dev" holds the nodes to
// open. Tests hand the first and last of these to THidApiLinux, so no real device is touched.
TEST(HidUeventTest, TheUsbIdsOfTheHidIdLine) {
    struct Case {
        const char* text;
        bool ok;
        uint16_t vendor, product;
    };
    // An id must fit 16 bits: 0001FFFF is refused, not cut down to FFFF. The last line may lack
    // its newline.
    const Case cases[] = {
        {"DRIVER=hid-generic\nHID_ID=0003:00000D8C:0000013C\nHID_NAME=C-Media USB Audio\n", true,
         0x0d8c, 0x013c},
        {"HID_ID=0003:00001209:00007388", true, 0x1209, 0x7388},
        {"HID_NAME=no ids\n", false, 0, 0},
        {"HID_ID=0003:00000D8C\n", false, 0, 0},
        {"HID_ID=0003:0001FFFF:00000001\n", false, 0, 0},
        {"HID_ID=0003:zz:01\n", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint16_t vendor = 0, product = 0;
        ASSERT_EQ(ParseHidUevent(c.text, vendor, product), c.ok);
        if (c.ok) {
            EXPECT_EQ(vendor, c.vendor);
            EXPECT_EQ(product, c.product);
        }
    }
}

class HidrawTree : public ::testing::Test {
public:
    void SetUp() override {
        std::string templ = fs::temp_directory_path() / "keyline-hidraw-XXXXXX";
        // mkdtemp writes the final name over the X's in place, so dir is set only afterwards.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
        fs::create_directories(dir / "hidraw");
        fs::create_directories(dir / "dev");
    }
    void TearDown() override { fs::remove_all(dir); }

    // The uevent is reached through the "device" symlink, as in sysfs; the temporary stream
    // closes, and so flushes, at the end of its statement.
    void AddNode(const std::string& name, const std::string& uevent) {
        fs::create_directories(dir / "devices" / name);
        std::ofstream(dir / "devices" / name / "uevent") << uevent;
        fs::create_directory(dir / "hidraw" / name);
        fs::create_directory_symlink(dir / "devices" / name, dir / "hidraw" / name / "device");
    }

    fs::path dir;
};

TEST_F(HidrawTree, ListsTheKeyingInterfacesInTheOrderOfTheirNumbers) {
    // Added out of order on purpose: sorted as text, hidraw10 would come before hidraw2.
    AddNode("hidraw10", "HID_ID=0003:00000D8C:0000013C\n");
    AddNode("hidraw2", "HID_ID=0003:00000C76:00001607\n");
    AddNode("hidraw3", "HID_ID=0003:0000046D:0000C52B\n");  // a mouse receiver
    AddNode("hidraw4", "HID_NAME=without ids\n");
    fs::create_directory(dir / "hidraw" / "stray");
    THidApiLinux hid((dir / "hidraw").string(), (dir / "dev").string());
    // The receiver has valid ids, so it counts here and is dropped only by TGpioKind.
    EXPECT_THAT(hid.List(), ::testing::SizeIs(3));
    TNoReleaseGuard guard;
    TGpioKind gpio(hid, guard);
    std::vector<std::string> items;
    gpio.List({}, items);
    EXPECT_EQ(items, (std::vector<std::string>{"gpio:hidraw2", "gpio:hidraw10"}));
}

TEST_F(HidrawTree, NoHidrawAtAllListsNothing) {
    THidApiLinux hid((dir / "missing").string(), (dir / "dev").string());
    EXPECT_TRUE(hid.List().empty());
}

TEST_F(HidrawTree, OnlyAHidrawCharacterDeviceIsOpened) {
    std::ofstream(dir / "dev" / "hidraw0") << "a plain file";
    THidApiLinux hid((dir / "hidraw").string(), (dir / "dev").string());
    // hidraw0 exists with a fitting name but is no character device; "../dev/hidraw0" leads to
    // that same file.
    for (const char* node : {"hidraw0", "hidraw1", "../dev/hidraw0", "ttyS0", "hidraw", ""}) {
        SCOPED_TRACE(node);
        THidError error = THidError::None;
        EXPECT_EQ(hid.Open(node, error), kNoHid);
        EXPECT_EQ(error, THidError::NotFound);
    }
}

}  // namespace
}  // namespace brelvia
