// The stored port over a fake /sys/class/tty and /dev/serial/by-id: a stable name finds its
// adapter under whatever number the kernel gave it this time.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/chosenport.h"
#include "app/viewsettings.h"
#include "core/messages.h"
#include "keyline/comport.h"
#include "keyline/portsource_sysfs.h"
#include "settings/profile_file.h"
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
    PortTree(const std::vector<std::string>& ttys, const std::map<std::string, std::string>& ids) {
        fs::create_directories(fs::path(FDir.Path()) / "devices" / "usb");
        fs::create_directories(Tty());
        for (const std::string& tty : ttys) {
            fs::create_directory(Tty() / tty);
            fs::create_directory_symlink(fs::path(FDir.Path()) / "devices" / "usb",
                                         Tty() / tty / "device");
        }
        Relink(ids);
    }
    fs::path Tty() const { return fs::path(FDir.Path()) / "tty"; }
    fs::path ById() const { return fs::path(FDir.Path()) / "by-id"; }

    // What FormCreate and LoadSettings make of the stored port, and what a save writes back.
    struct Outcome {
        // Empty when the stored port matches nothing in the list.
        std::string selected;
        std::string saved;
    };
    Outcome Load(const std::string& stored) {
        TFakeProfile profile;
        profile.values["CommPort"] = stored;
        TView view = Loaded(profile);
        SaveSettings(profile, SettingsOf(view));
        return {view.PortName(), profile.values["CommPort"]};
    }
    // The same with a real file holding `text`.
    Outcome LoadFile(const std::string& text) {
        const std::string path = (fs::path(FDir.Path()) / "ptt.ini").string();
        test::WriteText(path, text);
        TProfileFile profile(path);
        TView view = Loaded(profile);
        SaveSettings(profile, SettingsOf(view));
        return {view.PortName(), ReadSettingsValue(path, kSettingsSection, "CommPort")};
    }
    TView Loaded(IProfile& profile) {
        TView view;
        EnumComPorts(Source(), view.ports);
        view.portIds = StableNames(Source(), view.ports);
        TSettings settings = SettingsOf(view);
        const bool fromFile = LoadSettings(profile, settings);
        ShowSettings(settings, view, fromFile);
        return view;
    }
    // udev's links after adapters were pulled out and plugged in: `ids` (name -> tty) only.
    void Relink(const std::map<std::string, std::string>& ids) {
        fs::remove_all(ById());
        fs::create_directories(ById());
        for (const auto& [id, tty] : ids)
            fs::create_symlink("../../" + tty, ById() / fs::path(id).filename());
    }
    TPortSourceSysfs& Source() { return FSource; }

private:
    TTempDir FDir;
    TPortSourceSysfs FSource{Tty().string(), ById().string()};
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
        {"none stored: the first listed", {{kRadioA, "ttyUSB1"}}, "", "ttyS1", "ttyS1"},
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

// Where udev's link leads at this moment, and only to a port the system lists.
TEST(PortIdentityTest, PortNowIsWhereTheLinkLeadsNow) {
    PortTree tree({"ttyS1", "ttyUSB0", "ttyUSB1"}, {{kRadioA, "ttyUSB1"}, {kRadioB, "ttyUSB5"}});
    const struct {
        std::string name, now;
    } cases[] = {
        {kRadioA, "ttyUSB1"},
        {kRadioB, ""},  // a link left behind to a port no longer listed
        {"/dev/serial/by-id/usb-Nobody_0000-if00-port0", ""},
        {"/dev/serial/by-id/../../ttyUSB0", ""},
        {"/dev/serial/by-id/", ""},
        {"ttyUSB0", "ttyUSB0"},  // a port's own name, while it is listed
        {"ttyUSB7", ""},
        {"/dev/ttyUSB0", ""},
        {"../ttyUSB0", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(tree.Source().PortNow(c.name), c.now) << c.name;
    tree.Relink({{kRadioA, "ttyUSB0"}});
    EXPECT_EQ(tree.Source().PortNow(kRadioA), "ttyUSB0");
}

// Adapter A, chosen by its stable name as ttyUSB0, pulled out; B plugged in and given ttyUSB0;
// A back as ttyUSB1. The list still shows what it read before all that.
TEST(PortIdentityTest, APressFollowsTheChosenAdapterToItsNameOfNow) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> ids;  // udev's links at the press
        std::string selected;                    // what the press is to key
        bool gone;
    };
    const Case cases[] = {
        {"swapped", {{kRadioB, "ttyUSB0"}, {kRadioA, "ttyUSB1"}}, "ttyUSB1", false},
        {"A away, B in its place", {{kRadioB, "ttyUSB0"}}, "", true},
        {"nothing changed", {{kRadioA, "ttyUSB0"}}, "ttyUSB0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PortTree tree({"ttyS1", "ttyUSB0", "ttyUSB1"}, {{kRadioA, "ttyUSB0"}});
        TFakeProfile profile;
        profile.values["CommPort"] = kRadioA;
        TView view = tree.Loaded(profile);
        ASSERT_EQ(view.PortName(), "ttyUSB0");
        tree.Relink(c.ids);
        try {
            FollowChosenPort(tree.Source(), {}, view);
            EXPECT_FALSE(c.gone);
        } catch (const EComPort& e) {
            EXPECT_TRUE(c.gone);
            EXPECT_STREQ(e.what(), msg::kNoPort);
        }
        EXPECT_EQ(view.PortName(), c.selected);
        EXPECT_EQ(SettingsOf(view).commPort, kRadioA);
    }
}

// Only a stored port that names something absent selects nothing.
TEST(PortIdentityTest, AFileThatStoresNoPortSelectsTheFirstListedOne) {
    const struct {
        const char* name;
        std::string text;
        std::string selected, saved;
    } cases[] = {
        {"empty file", "", "ttyS1", "ttyS1"},
        {"no settings section", "[Other]\nCommPort=ttyUSB1\n", "ttyS1", "ttyS1"},
        {"section without the key", "[BRELVIA_SETUP]\nRTS=1\n", "ttyS1", "ttyS1"},
        {"CommPort=", "[BRELVIA_SETUP]\nCommPort=\nRTS=1\n", "ttyS1", "ttyS1"},
        {"CommPort= blank", "[BRELVIA_SETUP]\nCommPort=   \n", "ttyS1", "ttyS1"},
        {"an absent port", "[BRELVIA_SETUP]\nCommPort=ttyUSB7\n", "", "ttyUSB7"},
        {"an absent adapter", "[BRELVIA_SETUP]\nCommPort=" + kRadioB + "\n", "", kRadioB},
        {"a listed one", "[BRELVIA_SETUP]\nCommPort=" + kRadioA + "\n", "ttyUSB1", kRadioA},
    };
    for (const auto& c : cases) {
        PortTree tree({"ttyS1", "ttyUSB0", "ttyUSB1"}, {{kRadioA, "ttyUSB1"}});
        const PortTree::Outcome out = tree.LoadFile(c.text);
        EXPECT_EQ(out.selected, c.selected) << c.name;
        EXPECT_EQ(out.saved, c.saved) << c.name;
    }
}

}  // namespace
}  // namespace brelvia
