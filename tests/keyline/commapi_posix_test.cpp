#include "keyline/commapi_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "keyline/comport.h"
#include "termios2_probe.h"

namespace brelvia {
namespace {

namespace fs = std::filesystem;

const std::string kPrefix = "\\\\.\\";

size_t OpenDescriptors() {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

// A pseudo-terminal stands in for the serial port: its slave is reached as "/dev/pts" + number,
// the way a port name is joined to the device folder.
class PtyPort : public ::testing::Test {
public:
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slave = ptsname(master);
        name = fs::path(slave).filename();
    }
    void TearDown() override {
        for (TCommHandle h : opened) api.CloseHandle(h);
        close(master);
    }
    TCommHandle Open(TCommApiPosix& a, const std::string& portName) {
        const TCommHandle h = a.CreateFile(kPrefix + portName, false);
        if (h != INVALID_HANDLE_VALUE) opened.push_back(h);
        return h;
    }
    termios Settings(TCommHandle h) {
        termios tio{};
        EXPECT_EQ(tcgetattr(static_cast<int>(h), &tio), 0);
        return tio;
    }

    int master = -1;
    std::string slave, name;
    TCommApiPosix api{"/dev/pts"};
    std::vector<TCommHandle> opened;
};

TEST_F(PtyPort, OpensATerminalExclusively) {
    const TCommHandle h = Open(api, name);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(isatty(static_cast<int>(h)), 1);

    TCommApiPosix other("/dev/pts");
    EXPECT_EQ(Open(other, name), INVALID_HANDLE_VALUE);
    EXPECT_EQ(other.GetLastError(), ERROR_ACCESS_DENIED);

    EXPECT_TRUE(api.CloseHandle(h));
    opened.clear();
    EXPECT_NE(Open(other, name), INVALID_HANDLE_VALUE) << "closing releases the port";
}

TEST_F(PtyPort, MissingDeviceIsNotFound) {
    EXPECT_EQ(Open(api, "999999"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(api.GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(PtyPort, NamesThatLeaveTheDeviceFolderAreNeverOpened) {
    // Every refused name would reach the pty if it were joined to the folder as it stands.
    std::string templ = fs::temp_directory_path() / "keyline-dev-XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    const fs::path dir = templ;
    fs::create_directory(dir / "dev");
    fs::create_symlink(slave, dir / "x");
    fs::create_directory_symlink("/dev/pts", dir / "dev" / "pts");
    TCommApiPosix jailed((dir / "dev").string());
    const size_t before = OpenDescriptors();
    const std::string names[] = {
        "../x", "pts/" + name, "/" + name, "", ".", "..", name + std::string(1, '\0') + "x"};
    for (const std::string& bad : names) {
        EXPECT_EQ(Open(jailed, bad), INVALID_HANDLE_VALUE) << bad;
        EXPECT_EQ(jailed.GetLastError(), ERROR_FILE_NOT_FOUND) << bad;
    }
    EXPECT_EQ(OpenDescriptors(), before);
    fs::remove_all(dir);
}

TEST_F(PtyPort, OnlyTerminalsAreKeptOpen) {
    std::string templ = fs::temp_directory_path() / "keyline-dev-XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    std::ofstream(fs::path(templ) / "plain") << "not a port\n";
    TCommApiPosix files(templ);
    TCommApiPosix dev("/dev");
    const size_t before = OpenDescriptors();
    EXPECT_EQ(Open(files, "plain"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(files.GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(dev, "null"), INVALID_HANDLE_VALUE);  // a character device, but no terminal
    EXPECT_EQ(dev.GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenDescriptors(), before);
    fs::remove_all(templ);
}

TEST_F(PtyPort, BuffersTimeoutsAndPurgeSucceedOnATerminalOnly) {
    const TCommHandle h = Open(api, name);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(api.SetupComm(h, 2048, 2048));
    EXPECT_TRUE(api.SetCommTimeouts(h, TCOMMTIMEOUTS{0xFFFFFFFF, 0, 0, 100, 1000}));
    for (uint32_t flags : {PURGE_TXABORT | PURGE_RXABORT, PURGE_TXCLEAR | PURGE_RXCLEAR,
                           PURGE_TXCLEAR, PURGE_RXABORT})
        EXPECT_TRUE(api.PurgeComm(h, flags)) << flags;

    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (TCommHandle bad : {INVALID_HANDLE_VALUE, TCommHandle{devNull}}) {
        EXPECT_FALSE(api.SetupComm(bad, 2048, 2048));
        EXPECT_FALSE(api.SetCommTimeouts(bad, TCOMMTIMEOUTS{}));
        EXPECT_FALSE(api.PurgeComm(bad, PURGE_TXABORT | PURGE_RXABORT));
        EXPECT_FALSE(api.SetCommState(bad, TDCB{}));
        EXPECT_FALSE(api.EscapeCommFunction(bad, SETRTS));
    }
    close(devNull);
    EXPECT_FALSE(api.CloseHandle(INVALID_HANDLE_VALUE));
}

TDCB Block(uint32_t baud, uint8_t byteSize, uint8_t parity, uint8_t stopBits) {
    TDCB d{};
    d.DCBlength = sizeof(TDCB);
    d.BaudRate = baud;
    d.Flags = 0x1011;
    d.ByteSize = byteSize;
    d.Parity = parity;
    d.StopBits = stopBits;
    return d;
}

TEST_F(PtyPort, LineSettingsBecomeRawTermiosThatHangUpOnClose) {
    const TCommHandle h = Open(api, name);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    struct Case {
        TDCB dcb;
        tcflag_t set, clear;
    };
    // A pty always keeps eight data bits and no parity enable; the other bits show what was asked.
    const Case cases[] = {
        {Block(9600, 8, 0, 0), CLOCAL | CREAD | HUPCL, PARODD | CMSPAR | CSTOPB | CRTSCTS},
        {Block(9600, 7, 1, 2), PARODD | CSTOPB, CMSPAR},
        {Block(9600, 5, 2, 1), CSTOPB, PARODD | CMSPAR},
        {Block(9600, 6, 3, 0), PARODD | CMSPAR, CSTOPB},
        {Block(9600, 8, 4, 0), CMSPAR | HUPCL, PARODD | CSTOPB},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(api.SetCommState(h, c.dcb));
        const termios tio = Settings(h);
        EXPECT_EQ(tio.c_cflag & c.set, c.set) << int(c.dcb.ByteSize) << int(c.dcb.Parity);
        EXPECT_EQ(tio.c_cflag & c.clear, 0u) << int(c.dcb.ByteSize) << int(c.dcb.Parity);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
    }
}

// The line speed decides whether the kernel raises DTR and RTS by itself (at the next open,
// and at a change away from 0): every block leaves the port at speed 0, also one that another
// program left at a real speed, and also when the block names a speed outside termios' table.
TEST_F(PtyPort, EveryLineSpeedOfTheTableLeavesThePortAtSpeedZero) {
    const TCommHandle h = Open(api, name);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    for (int r = br110; r <= br256000; ++r) {
        termios before = Settings(h);
        ASSERT_EQ(cfsetspeed(&before, B9600), 0);
        ASSERT_EQ(tcsetattr(static_cast<int>(h), TCSANOW, &before), 0);
        const uint32_t baud = BaudRateValue(static_cast<TBaudRate>(r));
        EXPECT_TRUE(api.SetCommState(h, Block(baud, 8, 0, 0))) << baud;
        EXPECT_EQ(test::OutputSpeed(static_cast<int>(h)), 0u) << baud;
        const termios tio = Settings(h);
        EXPECT_EQ(cfgetospeed(&tio), B0) << baud;
        EXPECT_EQ(cfgetispeed(&tio), B0) << baud;
    }
}

// A port with an active-low line is opened to keep its lines at the close: HUPCL is clear from
// the open on (a death right after it must not bring the line low), and the line settings keep
// the speed the port has, since a change to 0 drops both lines and one from 0 raises both.
TEST_F(PtyPort, APortOpenedToKeepItsLinesHasNoHupclFromTheOpenAndKeepsItsSpeed) {
    struct Case {
        speed_t speed;
        bool keep;
        speed_t after;
    };
    for (const Case& c : {Case{B9600, false, B0}, Case{B0, false, B0}, Case{B9600, true, B9600},
                          Case{B0, true, B0}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << (c.keep ? " keep" : ""));
        termios before{};
        ASSERT_EQ(tcgetattr(master, &before), 0);
        before.c_cflag |= HUPCL;
        ASSERT_EQ(cfsetspeed(&before, c.speed), 0);
        ASSERT_EQ(tcsetattr(master, TCSANOW, &before), 0);
        const TCommHandle h = api.CreateFile(kPrefix + name, c.keep);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ((Settings(h).c_cflag & HUPCL) != 0, !c.keep) << "right after the open";
        ASSERT_TRUE(api.SetCommState(h, Block(9600, 8, 0, 0)));
        const termios tio = Settings(h);
        EXPECT_EQ((tio.c_cflag & HUPCL) != 0, !c.keep) << "after the line settings";
        EXPECT_EQ(cfgetospeed(&tio), c.after);
        ASSERT_TRUE(api.CloseHandle(h));
    }
}

TEST_F(PtyPort, ModemLinesAreRefusedByAPtyAndUnknownCodesByAnyDevice) {
    const TCommHandle h = Open(api, name);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    for (uint32_t code : {SETRTS, CLRRTS, SETDTR, CLRDTR})
        EXPECT_FALSE(api.EscapeCommFunction(h, code));
    EXPECT_FALSE(api.EscapeCommFunction(h, 9));
}

// The cheap check made while keyed: a pty has no modem lines to report, yet it answers while its
// other side is there, and fails once it has hung up, as a terminal does when its adapter is
// unplugged.
TEST_F(PtyPort, ModemStatusFailsOnceTheDeviceHasHungUp) {
    const TCommHandle h = Open(api, name);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    uint32_t status = 99;
    EXPECT_TRUE(api.GetCommModemStatus(h, status));
    EXPECT_EQ(status, 0u);
    close(master);
    master = -1;
    EXPECT_FALSE(api.GetCommModemStatus(h, status));
    EXPECT_FALSE(api.GetCommModemStatus(INVALID_HANDLE_VALUE, status));
}

TEST_F(PtyPort, PortComponentTellsMissingAndBusyPortsApart) {
    const TCommHandle h = Open(api, name);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    TCommApiPosix other("/dev/pts");
    TBComPort port(other);
    port.SetPort(name);
    try {
        port.Open();
        ADD_FAILURE() << "nothing raised";
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), msg::kPortBusy);
    }
    port.SetPort("999999");
    try {
        port.Open();
        ADD_FAILURE() << "nothing raised";
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), msg::kNoPort);
    }
    EXPECT_FALSE(port.Connected());
}

TEST_F(PtyPort, PortComponentConfiguresAPty) {
    TBComPort port(api);
    port.SetPort(name);
    port.SetBaudRate(br56000);
    ASSERT_TRUE(port.Open());
    opened.push_back(port.PortHandle());
    EXPECT_TRUE(port.Connected());
    // A pty has no modem lines: the line change is refused and the port stays open.
    EXPECT_THROW(port.SetRTS(true), EComPort);
    EXPECT_TRUE(port.Connected());
}

}  // namespace
}  // namespace brelvia
