/*
 * Checks how EnumComPorts turns the values under a source's key into a sorted list of port names.
 * It opens the key, reads value after value until the source has no more, sorts with the source's
 * own CompareText and cuts each entry at its first zero. The caller's list is replaced only when
 * every read has worked; a failure raises EComPort and leaves it alone. A key that was opened is
 * closed on both ways out. The fake source records the calls and the buffer sizes it was offered.
 */
#include "keyline/portlist.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "keyline/comport.h"
#include "tests/support/fake_portsource.h"

namespace brelvia {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Strings = std::vector<std::string>;
using test::TFakePortSource;

// The text for "nothing raised" matches no message, so a missing exception shows up in the
// comparison.
std::string Raised(IPortSource& source, Strings& target) {
    try {
        EnumComPorts(source, target);
    } catch (const EComPort& e) {
        return e.what();
    }
    return "(nothing raised)";
}

// Compared by characters, "COM10" comes before "COM2" because '1' is less than '2'.
TEST(EnumComPorts, SortsByCharactersNotNumbersAndClosesTheKey) {
    TFakePortSource source;
    source.AddPorts({"COM3", "COM1", "COM10", "COM2", "COM11"});
    Strings target;
    EnumComPorts(source, target);
    EXPECT_THAT(target, ElementsAre("COM1", "COM10", "COM11", "COM2", "COM3"));
    EXPECT_EQ(source.Count("RegCloseKey"), 1);
}

TEST(EnumComPorts, IgnoresCaseAndKeepsEqualsAndDuplicates) {
    TFakePortSource source;
    source.AddPorts({"com4", "COM5", "COM4", "COM5", "ttyUSB0", "COM3"});
    Strings target;
    EnumComPorts(source, target);
    // Asserted first, as the ranges below would run past the end of a shorter list.
    ASSERT_EQ(target.size(), 6u);
    EXPECT_EQ(target[0], "COM3");
    // "com4" and "COM4" compare equal, so either may come first.
    EXPECT_THAT(Strings(target.begin() + 1, target.begin() + 3),
                UnorderedElementsAre("com4", "COM4"));
    EXPECT_THAT(Strings(target.begin() + 3, target.end()), ElementsAre("COM5", "COM5", "ttyUSB0"));
}

// A platform's own comparison decides the order; it sees each entry with its terminating zero.
TEST(EnumComPorts, SortsWithTheSourcesComparison) {
    struct TReversed : TFakePortSource {
        std::vector<std::string> seen;
        int CompareText(const std::string& a, const std::string& b) override {
            seen.push_back(a);
            return -IPortSource::CompareText(a, b);
        }
    } source;
    source.AddPorts({"COM1", "COM3", "COM2"});
    Strings target;
    EnumComPorts(source, target);
    EXPECT_THAT(target, ElementsAre("COM3", "COM2", "COM1"));
    ASSERT_FALSE(source.seen.empty());
    // The zero counts in the string's length here, so a CompareText of one's own must allow for
    // it.
    EXPECT_EQ(source.seen.front().back(), '\0');
}

TEST(EnumComPorts, OffersFullBuffersForEveryRead) {
    TFakePortSource source;
    source.AddPorts({"COM1", "COM2"});
    Strings target;
    EnumComPorts(source, target);
    using Sizes = std::pair<uint32_t, uint32_t>;
    // Two values take three reads, the last one finding the end. A read may overwrite the sizes
    // with the lengths it found, so both have to be set to 256 again each time.
    EXPECT_THAT(source.offered, ElementsAre(Sizes{256, 256}, Sizes{256, 256}, Sizes{256, 256}));
}

TEST(EnumComPorts, CutsEachEntryAtItsFirstZero) {
    TFakePortSource source;
    // The length 9 keeps the inner zero and what follows: 4 + 1 + 4 characters.
    source.values = {{"a", std::string("COM7\0junk", 9)}, {"b", "COM8"}};
    Strings target;
    EnumComPorts(source, target);
    EXPECT_THAT(target, ElementsAre("COM7", "COM8"));
}

TEST(EnumComPorts, ReplacesWhatTheTargetHeld) {
    TFakePortSource source;
    source.AddPorts({"COM9"});
    Strings target = {"old1", "old2"};
    EnumComPorts(source, target);
    EXPECT_THAT(target, ElementsAre("COM9"));
}

TEST(EnumComPorts, EmptyKeyGivesAnEmptyList) {
    TFakePortSource source;
    Strings target = {"old"};
    EnumComPorts(source, target);
    EXPECT_THAT(target, IsEmpty());
}

// The limit of 256 bytes includes the terminating zero: 255 characters and the zero fit, one byte
// more makes 257 and fails. A name of 256 characters fails too, having no room left for its zero.
TEST(EnumComPorts, DataOfTheFullBufferFitsOneByteMoreFails) {
    TFakePortSource source;
    const std::string longest = std::string(255, 'P') + '\0';
    source.values = {{"n", longest}};
    Strings target;
    EnumComPorts(source, target);
    EXPECT_THAT(target, ElementsAre(std::string(255, 'P')));

    source.values = {{"n", longest + 'X'}};
    EXPECT_EQ(Raised(source, target), msg::kRegistry);
    source.values = {{std::string(256, 'n'), "COM1"}};
    EXPECT_EQ(Raised(source, target), msg::kRegistry);
}

// Without an opened key there is nothing to read or close, so both must be left out.
TEST(EnumComPorts, FailedOpenRaisesTouchesNothingAndClosesNothing) {
    TFakePortSource source;
    source.openResult = 2;
    source.AddPorts({"COM1"});
    Strings target = {"kept"};
    EXPECT_EQ(Raised(source, target), msg::kRegistry);
    EXPECT_THAT(target, ElementsAre("kept"));
    EXPECT_EQ(source.Count("RegCloseKey"), 0);
    EXPECT_THAT(source.offered, IsEmpty());
}

TEST(EnumComPorts, FailedReadRaisesLeavesTheTargetAndClosesTheKey) {
    TFakePortSource source;
    source.AddPorts({"COM1", "COM2", "COM3"});
    // COM1 has been read by then, yet it must not show up in the target.
    source.failAtIndex = 1;
    Strings target = {"kept"};
    EXPECT_EQ(Raised(source, target), msg::kRegistry);
    EXPECT_THAT(target, ElementsAre("kept"));
    EXPECT_EQ(source.Count("RegCloseKey"), 1);
}

}  // namespace
}  // namespace brelvia
