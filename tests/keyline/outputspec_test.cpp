// The further outputs' values in ptt.ini: what each reads as, what is no value at all, and that
// what is written reads back the same.
#include "keyline/outputspec.h"

#include <gtest/gtest.h>

#include <string>

namespace brelvia::test {
namespace {

// Sets the target alone and leaves the other fields at their defaults, so an expected value spells
// out just what its text changes, and comparing whole specs also catches a field set by mistake.
TOutputSpec OutputOf(const char* target) {
    TOutputSpec s;
    s.target = target;
    return s;
}

TEST(OutputSpec, ReadsTargetLinesPolarityAndDelays) {
    struct Row {
        const char* text;
        TOutputSpec setup;
    };
    TOutputSpec rts = OutputOf("ttyUSB1");
    rts.rts = true;
    // Copied from rts, so it already has the target and the RTS line; only DTR, its polarity and
    // the delays are added.
    TOutputSpec mixed = rts;
    mixed.dtr = mixed.dtrLow = true;
    mixed.leadMs = 25;
    mixed.tailMs = 40;
    TOutputSpec dtrLow = OutputOf("/dev/serial/by-id/usb-FTDI_A1-if00-port0");
    dtrLow.dtr = dtrLow.dtrLow = true;
    TOutputSpec gpio = OutputOf("gpio:hidraw0");
    TOutputSpec pin = gpio;
    pin.gpioPin = 4;
    pin.gpioLow = true;
    // The longest delay shown to be accepted; 5001 is refused in the test below.
    pin.tailMs = 5000;
    TOutputSpec rig = OutputOf("rigctld:localhost:4532");
    rig.leadMs = 700;
    for (const Row& row : {
             Row{"ttyUSB1", rts},  // a serial output without lines keys RTS
             Row{"ttyUSB1 RTS -DTR lead 25 tail 40", mixed},
             Row{"  ttyUSB1\trts   -dtr  LEAD 25 Tail 40 ", mixed},
             Row{"/dev/serial/by-id/usb-FTDI_A1-if00-port0 -DTR", dtrLow},
             Row{"gpio:hidraw0", gpio},  // its pin is the stored GpioPin
             Row{"gpio:hidraw0 -GPIO4 tail 5000", pin},
             Row{"rigctld:localhost:4532 lead 700", rig},
         }) {
        TOutputSpec read;
        ASSERT_TRUE(ParseOutputSpec(row.text, read)) << row.text;
        EXPECT_EQ(read, row.setup) << row.text;
        // The written text need not match the row: "ttyUSB1" reads as keying RTS, so only the
        // values of the two readings are compared.
        TOutputSpec again;
        ASSERT_TRUE(ParseOutputSpec(OutputSpecText(read), again)) << OutputSpecText(read);
        EXPECT_EQ(again, read) << OutputSpecText(read);
    }
}

TEST(OutputSpec, RefusesWhatItCannotReadWholly) {
    // Several rows join words that are accepted elsewhere: "tail 10 RTS" fails because a line may
    // not follow a delay. The last number does not fit a 32-bit int.
    for (const char* text : {"",
                             "   ",
                             "ttyUSB1 CTS",
                             "ttyUSB1 RTS RTS",
                             "ttyUSB1 RTS -RTS",
                             "ttyUSB1 GPIO3",
                             "gpio:hidraw0 RTS",
                             "gpio:hidraw0 GPIO9",
                             "gpio:hidraw0 GPIO0",
                             "gpio:hidraw0 GPIO1 GPIO2",
                             "rigctld:localhost:4532 RTS",
                             "ttyUSB1 lead",
                             "ttyUSB1 lead -5",
                             "ttyUSB1 lead 5001",
                             "ttyUSB1 lead 2.5",
                             "ttyUSB1 lead 0x10",
                             "ttyUSB1 lead 10 lead 20",
                             "ttyUSB1 tail 10 RTS",
                             "ttyUSB1 delay 5",
                             "ttyUSB1 lead 99999999999"}) {
        // Filled in beforehand to show that a refusal changes nothing: "ttyUSB1 lead 5001" starts
        // with a good target, yet "untouched" must remain.
        TOutputSpec read = OutputOf("untouched");
        EXPECT_FALSE(ParseOutputSpec(text, read)) << text;
        EXPECT_EQ(read, OutputOf("untouched")) << text;
    }
}

}  // namespace
}  // namespace brelvia::test
