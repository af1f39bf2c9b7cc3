// Lines that key by going low, over the comm API's double: what the serial keyer asks of the
// port at the open, the keying, the release and the close, for each choice of lines and each
// polarity. An active-low line is high from the open until after the close, low only while
// keyed; a line not chosen is low throughout, as an active-high one is while released.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyline/comport.h"
#include "keyline/keyer_serial.h"
#include "tests/support/fake_commapi.h"

namespace brelvia {
namespace {

using test::TFakeCommApi;
using Levels = std::vector<std::string>;

struct Row {
    bool rts, dtr;        // chosen
    bool rtsLow, dtrLow;  // ActiveLow names it
    bool keep;            // the port is opened to keep its lines at the close
    // Levels after the line settings, SetRTS and SetDTR of the keying; after the release's two
    // line calls and the close.
    Levels keyed, released;
};

const Row kRows[] = {
    // As ever: nothing active-low, the close drops everything.
    {true, false, false, false, false, {"R1D0", "R1D0", "R1D0"}, {"R1D0", "R0D0", "R0D0"}},
    {true, true, false, false, false, {"R1D1", "R1D1", "R1D1"}, {"R1D0", "R0D0", "R0D0"}},
    // ActiveLow naming a line that is not chosen changes nothing.
    {true, false, false, true, false, {"R1D0", "R1D0", "R1D0"}, {"R1D0", "R0D0", "R0D0"}},
    {false, false, true, true, false, {"R0D0", "R0D0", "R0D0"}, {"R0D0", "R0D0", "R0D0"}},
    // Active-low RTS: high at the open, low keyed, high again before the close, which keeps it.
    {true, false, true, false, true, {"R1D0", "R0D0", "R0D0"}, {"R0D0", "R1D0", "R1D0"}},
    {false, true, false, true, true, {"R0D1", "R0D1", "R0D0"}, {"R0D1", "R0D1", "R0D1"}},
    {true, true, true, true, true, {"R1D1", "R0D1", "R0D0"}, {"R0D1", "R1D1", "R1D1"}},
    // Mixed: RTS active-high and DTR active-low, keyed together and released together.
    {true, true, false, true, true, {"R1D1", "R1D1", "R1D0"}, {"R1D1", "R0D1", "R0D1"}},
    {true, true, true, false, true, {"R1D1", "R0D1", "R0D1"}, {"R0D0", "R1D0", "R1D0"}},
    // Active-low RTS with DTR not chosen: DTR stays low, RTS high.
    {true, false, true, true, true, {"R1D0", "R0D0", "R0D0"}, {"R0D0", "R1D0", "R1D0"}},
};

std::string Name(const Row& r) {
    return std::string(r.rts ? "RTS" : "-") + (r.rtsLow ? " low" : "") + ", " +
           (r.dtr ? "DTR" : "-") + (r.dtrLow ? " low" : "");
}

TEST(ActiveLowSerial, EachLineIsHighOrLowAsItsChoiceAndPolaritySayFromOpenToClose) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(Name(r));
        TFakeCommApi api;
        TBComPort port(api);
        TSerialKeyer keyer(port);
        TKeyRequest request;
        request.target.device = "ttyUSB0";
        request.rts = r.rts;
        request.dtr = r.dtr;
        request.rtsLow = r.rtsLow;
        request.dtrLow = r.dtrLow;
        ASSERT_TRUE(keyer.Key(request));
        EXPECT_EQ(api.calls.front(),
                  std::string("CreateFile \\\\.\\ttyUSB0") + (r.keep ? " keep-lines" : ""));
        EXPECT_EQ(api.levels, r.keyed);
        api.levels.clear();
        keyer.Release();
        EXPECT_FALSE(keyer.Open());
        if (!r.keep) {
            EXPECT_FALSE(api.open);
            EXPECT_EQ(api.levels, r.released);
            continue;
        }
        // A port with a line that keys low is held open after its release, its lines at the
        // release's levels (a close would let the system's drivers drop them). The next keying
        // keys it as it is, with no open; the end closes it, the lines kept.
        EXPECT_TRUE(api.open);
        EXPECT_EQ(api.levels, Levels(r.released.begin(), r.released.begin() + 2));
        api.levels.clear();
        ASSERT_TRUE(keyer.Key(request));
        EXPECT_EQ(api.Count("CreateFile"), 1);
        EXPECT_EQ(api.levels.back(), r.keyed.back());
        keyer.Release();
        api.levels.clear();
        port.Close();
        EXPECT_FALSE(api.open);
        EXPECT_EQ(api.levels, Levels(3, r.released.back())) << "the lines never moved";
    }
}

// A held port is closed before another is keyed, or when the lines chosen change.
TEST(ActiveLowSerial, AHeldPortIsClosedBeforeAnotherPortOrOtherLinesKey) {
    for (const char* change : {"port", "lines"}) {
        SCOPED_TRACE(change);
        TFakeCommApi api;
        TBComPort port(api);
        TSerialKeyer keyer(port);
        TKeyRequest request;
        request.target.device = "ttyUSB0";
        request.rts = request.rtsLow = true;
        ASSERT_TRUE(keyer.Key(request));
        keyer.Release();
        if (std::string(change) == "port")
            request.target.device = "ttyUSB1";
        else
            request.dtr = true;
        ASSERT_TRUE(keyer.Key(request));
        EXPECT_EQ(api.Count("CreateFile"), 2);
        EXPECT_EQ(api.Count("CloseHandle"), 1);
    }
}

// The device control block at the open raises every chosen line: an active-high one keys at
// once, an active-low one is released from the start. One not chosen is dropped.
TEST(ActiveLowSerial, TheBlockAtTheOpenEnablesEveryChosenLineAndDisablesTheOthers) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(Name(r));
        TFakeCommApi api;
        TBComPort port(api);
        port.SetActiveLow(r.rts && r.rtsLow, r.dtr && r.dtrLow);
        port.SetLineControl(r.rts, r.dtr);
        ASSERT_TRUE(port.Open());
        const auto control = [&](uint32_t shift) { return (api.dcb.Flags >> shift) & 3u; };
        EXPECT_EQ(control(dcb::kRtsControlShift), r.rts ? dcb::RTS_CONTROL_ENABLE : 0u);
        EXPECT_EQ(control(dcb::kDtrControlShift), r.dtr ? dcb::DTR_CONTROL_ENABLE : 0u);
    }
}

// A port that ends closed after any failure still leaves an active-low line high: a keying
// whose second line call fails, and a release whose first line call fails.
TEST(ActiveLowSerial, AFailedKeyingOrReleaseStillLeavesTheActiveLowLineHigh) {
    for (const char* failing : {"keying", "release"}) {
        SCOPED_TRACE(failing);
        TFakeCommApi api;
        TBComPort port(api);
        TSerialKeyer keyer(port);
        TKeyRequest request;
        request.target.device = "ttyUSB0";
        request.rts = request.dtr = request.rtsLow = true;
        // The keying's DTR call (RTS is low by then), or the release's first, DTR's.
        if (std::string(failing) == "keying") {
            api.failOnce = "EscapeCommFunction SETDTR";
            EXPECT_THROW(keyer.Key(request), EComPort);
        } else {
            ASSERT_TRUE(keyer.Key(request));
            api.failOnce = "EscapeCommFunction CLRDTR";
            EXPECT_THROW(keyer.Release(), EComPort);
        }
        EXPECT_FALSE(api.open);
        EXPECT_TRUE(api.rts) << "the active-low RTS was left low";
    }
}

TEST(ActiveLowSerial, ThePolarityCannotChangeWhileThePortIsOpen) {
    TFakeCommApi api;
    TBComPort port(api);
    ASSERT_TRUE(port.Open());
    EXPECT_THROW(port.SetActiveLow(true, false), EComPort);
    EXPECT_FALSE(port.RtsLow());
}

}  // namespace
}  // namespace brelvia
