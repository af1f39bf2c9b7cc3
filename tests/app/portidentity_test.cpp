// The stored port over a fake /sys/class/tty and /dev/serial/by-id: a stable name finds its
// adapter under whatever number the kernel gave it this time.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/viewsettings.h"
#include "keyline/portsource_sysfs.h"
#include "tests/settings/tempdir.h"
#include "tests/support/fake_profile.h"

namespace brelvia {
namespace {

namespace fs = std::filesystem;
using test::TFakeProfile;
using test::TTempDir;

// Checks that a saved port setting survives the kernel renumbering USB adapters. PortTree builds a
// small directory tree of ttys and by-id links, and a TPortSourceSysfs is pointed at it instead of
// the real system folders. One test asks that source for stable names directly. The others go
// through Load, which takes a stored value through listing, loading, showing and saving, then
// hands back the port the view selected and the text left in the profile.
const std::string kRadioA = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
const std::string kRadioB = "/dev/serial/by-id/usb-Prolific_PL2303_0042-if00-port0";

// A tree with the given ttys (each backed by a device) and by-id links (name -> tty).
class PortTree {
public:
    // The shared device directory comes first, since each tty's "device" link points at it. Only
    // the last path component of an id is used, so an id written with another folder still lands
    // in this tree's by-id directory.
    PortTree(const std::vector<std::string>& ttys, const std::map<std::string, std::string>& ids) {
        fs::create_directories(fs::path(FDir.Path()) / "devices" / "usb");
        fs::create_directories(Tty());
        fs::create_directories(ById());
        for (const std::string& tty : ttys) {
            fs::create_directory(Tty() / tty);
            fs::create_directory_symlink(fs::path(FDir.Path()) / "devices" / "usb",
                                         Tty() / tty / "device");
        }
        // The link dangles on purpose of the lookup: from by-id, "../../ttyUSB1" climbs above the
        // temporary directory, where no such entry is made. A source that needed the target to
        // exist would find no stable name here.
        for (const auto& [id, tty] : ids)
            fs::create_symlink("../../" + tty, ById() / fs::path(id).filename());
    }
    fs::path Tty() const { return fs::path(FDir.Path()) / "tty"; }
    fs::path ById() const { return fs::path(FDir.Path()) / "by-id"; }

    // What FormCreate and LoadSettings make of the stored port, and what a save writes back.
    struct Outcome {
        // Empty when the stored port matches nothing in the list.
        std::string selected;
        std::string saved;
    };
    // Ports and their stable names must be in the view before the settings are shown, because the
    // stored text is matched against them.
    Outcome Load(const std::string& stored) {
        TPortSourceSysfs source(Tty().string(), ById().string());
        TView view;
        EnumComPorts(source, view.ports);
        view.portIds = StableNames(source, view.ports);
        TFakeProfile profile;
        profile.values["CommPort"] = stored;
        TSettings settings = SettingsOf(view);
        const bool fromFile = LoadSettings(profile, settings);
        ShowSettings(settings, view, fromFile);
        SaveSettings(profile, SettingsOf(view));
        // CommPort was filled in before loading, so a save that leaves the key alone reads back as
        // the stored text.
        return {view.PortName(), profile.values["CommPort"]};
    }

private:
    TTempDir FDir;
};

TEST(PortIdentityTest, StableNameIsTheByIdLinkLeadingToThePort) {
    PortTree tree({"ttyS1", "ttyUSB0", "ttyUSB1"},
                  {{kRadioA, "ttyUSB1"},
                   {kRadioB, "ttyUSB0"},
                   {"/x/usb-Zeta_second_link-if01-port0", "ttyUSB1"}});
    TPortSourceSysfs source(tree.Tty().string(), tree.ById().string());
    // The answer carries the /dev/serial/by-id prefix although the links were read from the
    // temporary tree.
    EXPECT_EQ(source.StableName("ttyUSB1"), kRadioA);  // the first by name of the two
    EXPECT_EQ(source.StableName("ttyUSB0"), kRadioB);
    EXPECT_EQ(source.StableName("ttyS1"), "");
    // A by-id directory that does not exist gives an empty name, not an error.
    EXPECT_EQ(
        TPortSourceSysfs(tree.Tty().string(), tree.ById().string() + "/none").StableName("ttyUSB0"),
        "");
}

TEST(PortIdentityTest, StoredPortResolvesToTheAdaptersCurrentKernelName) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> ids;
        std::string stored;
        std::string selected, saved;
    };
    // In the renumbered case kRadioA now leads to ttyUSB1, so ttyUSB1 is selected while kRadioA
    // stays saved. With the adapter absent nothing is selected, yet its name is still saved.
    const Case cases[] = {
        {"stable name, as numbered before",
         {{kRadioA, "ttyUSB0"}, {kRadioB, "ttyUSB1"}},
         kRadioA,
         "ttyUSB0",
         kRadioA},
        {"stable name, renumbered",
         {{kRadioA, "ttyUSB1"}, {kRadioB, "ttyUSB0"}},
         kRadioA,
         "ttyUSB1",
         kRadioA},
        {"stable name of an adapter not plugged in", {{kRadioB, "ttyUSB1"}}, kRadioA, "", kRadioA},
        {"plain name of an older file, now stored by its stable name",
         {{kRadioA, "ttyUSB1"}},
         "ttyUSB1",
         "ttyUSB1",
         kRadioA},
        {"plain name of a port without a stable name",
         {{kRadioA, "ttyUSB1"}},
         "ttyS1",
         "ttyS1",
         "ttyS1"},
        {"plain name not listed", {}, "ttyUSB7", "", "ttyUSB7"},
        {"no udev names at all", {}, "ttyUSB1", "ttyUSB1", "ttyUSB1"},
        {"empty", {{kRadioA, "ttyUSB1"}}, "", "", ""},
    };
    for (const Case& c : cases) {
        PortTree tree({"ttyS1", "ttyUSB0", "ttyUSB1"}, c.ids);
        const PortTree::Outcome out = tree.Load(c.stored);
        EXPECT_EQ(out.selected, c.selected) << c.name;
        EXPECT_EQ(out.saved, c.saved) << c.name;
    }
}

TEST(PortIdentityTest, NoPortsListedKeepsTheStoredOne) {
    // Unlike the unplugged case above, here the port list itself is empty.
    PortTree tree({}, {});
    const PortTree::Outcome out = tree.Load(kRadioA);
    EXPECT_EQ(out.selected, "");
    EXPECT_EQ(out.saved, kRadioA);
}

}  // namespace
}  // namespace brelvia
