/*
 * Runs TPortSourceSysfs on a made-up tty tree, so the results don't depend on the ports of the
 * machine. Folders are laid out first, then the root path goes to a source. That source is read
 * either call by call, with RegOpenKey before RegEnumValue and RegCloseKey last, or through
 * EnumComPorts, which fills a list and turns a failed open into EComPort.
 */
#include "keyline/portsource_sysfs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "keyline/comport.h"

namespace brelvia {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// A private copy of /sys/class/tty's shape: one folder per tty, a `device` link for those backed
// by hardware, and a `type` file for 8250-style ports.
class SysfsTree : public ::testing::Test {
public:
    void SetUp() override {
        // mkdtemp writes the final name over the X's in place, so the template has to be a
        // modifiable string.
        std::string templ = fs::temp_directory_path() / "keyline-sysfs-XXXXXX";
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
        // The folder the links point to lies beside root, not in it, so it can't turn up as a tty
        // itself.
        root = dir / "tty";
        fs::create_directories(dir / "devices" / "serial8250");
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(dir); }

    void AddTty(const std::string& name, bool device, const char* type = nullptr) {
        fs::create_directory(root / name);
        if (device)
            fs::create_directory_symlink(dir / "devices" / "serial8250", root / name / "device");
        if (type) std::ofstream(root / name / "type") << type << "\n";
    }

    fs::path dir, root;
};

TEST_F(SysfsTree, ListsTtysWithADeviceExceptUnknownUarts) {
    AddTty("ttyS0", true, "0");  // phantom legacy port
    AddTty("ttyS1", true, "4");  // a real 16550A
    AddTty("ttyUSB0", true);     // no type file
    AddTty("tty0", false);       // virtual console
    AddTty("console", false);
    TPortSourceSysfs source(root.string());
    Strings target;
    EnumComPorts(source, target);
    // ElementsAre also checks the order, which directory iteration alone doesn't promise.
    EXPECT_THAT(target, ElementsAre("ttyS1", "ttyUSB0"));
}

TEST_F(SysfsTree, ValuesReadLikeRegistryTextValues) {
    AddTty("ttyACM0", true);
    TPortSourceSysfs source(root.string());
    ASSERT_EQ(source.RegOpenKey(), ERROR_SUCCESS);
    std::string name, data;
    ASSERT_EQ(source.RegEnumValue(0, 256, 256, name, data), ERROR_SUCCESS);
    EXPECT_EQ(name, "ttyACM0");
    // Seven characters and the closing zero, which counts as part of the data.
    EXPECT_EQ(data, std::string("ttyACM0\0", 8));
    EXPECT_EQ(source.RegEnumValue(1, 256, 256, name, data), ERROR_NO_MORE_ITEMS);
    // Too small a buffer for the name or the data with its zero: an error, not a cut name.
    EXPECT_NE(source.RegEnumValue(0, 7, 256, name, data), ERROR_SUCCESS);
    EXPECT_NE(source.RegEnumValue(0, 256, 7, name, data), ERROR_SUCCESS);
    // The size includes the zero: "ttyACM0" needs 8, so 7 fails and 8 is just enough.
    EXPECT_EQ(source.RegEnumValue(0, 8, 8, name, data), ERROR_SUCCESS);
    source.RegCloseKey();
    EXPECT_NE(source.RegEnumValue(0, 256, 256, name, data), ERROR_SUCCESS);
}

TEST_F(SysfsTree, EmptyFolderIsAnEmptyListNotAFailure) {
    TPortSourceSysfs source(root.string());
    // An old entry shows that the list is emptied, not added to.
    Strings target = {"old"};
    EnumComPorts(source, target);
    EXPECT_THAT(target, IsEmpty());
}

TEST_F(SysfsTree, MissingFolderFailsToOpenAndRaisesTheRegistryMessage) {
    TPortSourceSysfs source((dir / "absent").string());
    EXPECT_NE(source.RegOpenKey(), ERROR_SUCCESS);
    Strings target = {"kept"};
    try {
        EnumComPorts(source, target);
        ADD_FAILURE() << "nothing raised";
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), msg::kRegistry);
    }
    // The open failed before the list was touched.
    EXPECT_THAT(target, ElementsAre("kept"));
}

}  // namespace
}  // namespace brelvia
