// Names of keying targets, the ptt.ini list of rigctld targets, the USB ids of keying interfaces
// and the GPIO report bytes.
#include "keyline/target.h"

#include <gtest/gtest.h>

namespace brelvia {
namespace {

// Only the exact lower-case prefixes "gpio:" and "rigctld:" choose a kind; every other text, the
// empty one included, is a serial device name kept whole. That is why "Rigctld:x:1" is a serial
// port. A serial or GPIO target fills only the device, a rigctld target only host and port, and
// the unused fields stay empty or 0.
TEST(TargetTest, NamesTellTheKindsApartAndOldSerialNamesStaySerial) {
    struct Case {
        const char* name;
        TTargetKind kind;
        const char* device;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"ttyUSB0", TTargetKind::Serial, "ttyUSB0", "", 0},
        {"COM3", TTargetKind::Serial, "COM3", "", 0},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", TTargetKind::Serial,
         "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "", 0},
        {"", TTargetKind::Serial, "", "", 0},
        {"gpio:hidraw0", TTargetKind::Gpio, "hidraw0", "", 0},
        {"gpio:", TTargetKind::Gpio, "", "", 0},
        {"rigctld:localhost:4532", TTargetKind::Rigctld, "", "localhost", 4532},
        {"rigctld:shack.local:4533", TTargetKind::Rigctld, "", "shack.local", 4533},
        {"rigctld:[::1]:4534", TTargetKind::Rigctld, "", "::1", 4534},
        {"rigctld:radio", TTargetKind::Rigctld, "", "radio", 4532},
        {"rigctld:", TTargetKind::Rigctld, "", "localhost", 4532},
        // An address that cannot be read keeps its text and no port: it cannot connect.
        {"rigctld:host:port", TTargetKind::Rigctld, "", "host:port", 0},
        {"Rigctld:x:1", TTargetKind::Serial, "Rigctld:x:1", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTarget t = ParseTarget(c.name);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.device, c.device);
        EXPECT_EQ(t.host, c.host);
        EXPECT_EQ(t.port, c.port);
    }
}

// The host may be left out and becomes localhost, and the port may be left out with its colon and
// becomes 4532. A colon with nothing after it is refused, so "radio" passes and "radio:" does not.
// Ports run from 1 to 65535. An IPv6 address needs brackets, since its own colons could not be
// told from the one before the port.
TEST(TargetTest, HostAndPortWithTheirDefaults) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
        const char* name;  // as the drop-down names it
    };
    const Case cases[] = {
        {"", true, "localhost", 4532, "rigctld:localhost:4532"},
        {"radio", true, "radio", 4532, "rigctld:radio:4532"},
        {":4533", true, "localhost", 4533, "rigctld:localhost:4533"},
        {"10.0.0.7:65535", true, "10.0.0.7", 65535, "rigctld:10.0.0.7:65535"},
        {"[fe80::1]:4532", true, "fe80::1", 4532, "rigctld:[fe80::1]:4532"},
        {"[::1]", true, "::1", 4532, "rigctld:[::1]:4532"},
        {"radio:0", false, "", 0, ""},
        {"radio:65536", false, "", 0, ""},
        {"radio:45x", false, "", 0, ""},
        {"radio:", false, "", 0, ""},
        {"::1", false, "", 0, ""},
        {"[::1]x", false, "", 0, ""},
        {"my radio:4532", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Start values that no row expects, so a host that ParseHostPort did not set shows up. A
        // refused text must leave the caller's host as it was.
        std::string host = "unchanged";
        int port = -1;
        // Fatal, unlike the checks below: once the verdict is wrong, host and port mean nothing.
        ASSERT_EQ(ParseHostPort(c.text, host, port), c.ok);
        if (!c.ok) {
            EXPECT_EQ(host, "unchanged");
            continue;
        }
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
        // The host comes out without brackets and the name puts them back: "[fe80::1]:4532" gives
        // "fe80::1", which is named "rigctld:[fe80::1]:4532".
        EXPECT_EQ(RigctldTargetName(host, port), c.name);
        // The prefix "rigctld:" is 8 characters long, so the label is the name without it, for
        // example "[::1]:4532".
        EXPECT_EQ(ParseTarget(c.name).Label(), std::string(c.name).substr(8));
    }
}

TEST(TargetTest, RigctldListOfTheSettingsFile) {
    // Commas and spaces both separate items. Empty items and the unreadable "bad:port" are dropped
    // without losing the rest, an item may already carry the prefix, and the second radio:4533 is
    // left out while the order of first appearance stays.
    EXPECT_EQ(ParseRigctldList("localhost:4532, radio:4533 bad:port,,rigctld:[::1]:1 radio:4533"),
              (std::vector<std::string>{"rigctld:localhost:4532", "rigctld:radio:4533",
                                        "rigctld:[::1]:1"}));
    EXPECT_EQ(ParseRigctldList(""), std::vector<std::string>{});
    // The written form drops the prefix, keeps the brackets and joins with a bare comma, so
    // ParseRigctldList can read it back.
    EXPECT_EQ(RigctldListText({"rigctld:localhost:4532", "rigctld:[::1]:1"}),
              "localhost:4532,[::1]:1");
    EXPECT_EQ(ParseRigctldList(RigctldListText({"rigctld:a:1", "rigctld:b:2"})),
              (std::vector<std::string>{"rigctld:a:1", "rigctld:b:2"}));
}

// Vendor and product count as a pair: 0x013c keys under 0x0d8c but not under 0x0c76. Many rows sit
// on either side of an edge, such as 0x0007 and 0x0008, so a range widened by one fails here.
TEST(TargetTest, KeyingInterfacesByTheirUsbIds) {
    struct Case {
        uint16_t vendor, product;
        bool keys;
    };
    const Case cases[] = {
        {0x0d8c, 0x0007, false}, {0x0d8c, 0x0008, true},  {0x0d8c, 0x000c, true},
        {0x0d8c, 0x000f, true},  {0x0d8c, 0x0010, false}, {0x0d8c, 0x0012, true},
        {0x0d8c, 0x0013, true},  {0x0d8c, 0x0014, false}, {0x0d8c, 0x0139, true},
        {0x0d8c, 0x013a, true},  {0x0d8c, 0x013b, false}, {0x0d8c, 0x013c, true},
        {0x0c76, 0x1605, true},  {0x0c76, 0x1606, false}, {0x0c76, 0x1607, true},
        {0x0c76, 0x160b, true},  {0x1209, 0x7388, true},  {0x1209, 0x7389, false},
        {0x046d, 0xc52b, false}, {0x0c76, 0x013c, false},
    };
    for (const Case& c : cases) {
        // Hexadecimal lets a failing row be found in the table, though without leading zeros:
        // d8c:8 is 0x0d8c, 0x0008.
        SCOPED_TRACE(testing::Message() << std::hex << c.vendor << ":" << c.product);
        EXPECT_EQ(IsKeyingInterface(c.vendor, c.product), c.keys);
    }
}

// Byte 2 holds the pin's level and byte 3 marks it as an output, both at bit pin - 1: pin 3 is 1
// << 2 = 0x04, pin 8 is 0x80. Releasing clears the level only; the output bit stays set, so the
// pin is still driven.
TEST(TargetTest, GpioReportRaisesOrDropsOnePinSetAsOutput) {
    struct Case {
        int pin;
        bool keyed;
        TGpioReport bytes;
    };
    const Case cases[] = {
        {3, true, {0, 0, 0x04, 0x04, 0}},
        {3, false, {0, 0, 0x00, 0x04, 0}},
        {1, true, {0, 0, 0x01, 0x01, 0}},
        {4, true, {0, 0, 0x08, 0x08, 0}},
        {8, true, {0, 0, 0x80, 0x80, 0}},
        {8, false, {0, 0, 0x00, 0x80, 0}},
        // A pin out of range is the usual pin 3.
        {0, true, {0, 0, 0x04, 0x04, 0}},
        {9, true, {0, 0, 0x04, 0x04, 0}},
        {-1, false, {0, 0, 0x00, 0x04, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pin " << c.pin << (c.keyed ? " keyed" : " released"));
        EXPECT_EQ(GpioReport(c.pin, c.keyed), c.bytes);
        // An active-low pin has the other level, on the same pin, still set as an output.
        TGpioReport low = c.bytes;
        // XOR with the output mask flips the bit of this pin alone. For pin 3 keyed, 0x04 ^ 0x04
        // gives 0x00; released, 0x00 ^ 0x04 gives 0x04.
        low[2] ^= low[3];
        EXPECT_EQ(GpioReport(c.pin, c.keyed, true), low) << "active low";
    }
}

}  // namespace
}  // namespace brelvia
