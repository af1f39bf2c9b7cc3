// The port list read from the registry of a private wine prefix, through the core's listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyline/comport.h"
#include "keyline/portlist.h"
#include "keyline/portsource_win32.h"
// windows.h after the project's headers: their constants share names with its macros.
#include <windows.h>

namespace brelvia {
namespace {

// The fixture and the missing-key test both work on this one path, so these tests change the
// registry of whatever prefix they run in.
constexpr const char* kKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The SERIALCOMM key, emptied for each case; values are added as the case needs them.
class SerialCommKey : public ::testing::Test {
public:
    // The delete's result is ignored because the key may not exist yet. Without the delete, the
    // create would open a key left by an earlier case, with its values still in it.
    void SetUp() override {
        ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, REG_OPTION_VOLATILE,
                                    KEY_ALL_ACCESS, nullptr, &key, nullptr));
    }
    void TearDown() override { ::RegCloseKey(key); }

    // Stores exactly the bytes given, with no terminator added, so a case controls the size of the
    // data to the byte.
    void Add(const std::string& name, const std::string& bytes, DWORD type = REG_SZ) {
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExA(key, name.c_str(), 0, type,
                                                  reinterpret_cast<const BYTE*>(bytes.data()),
                                                  static_cast<DWORD>(bytes.size())));
    }
    // The terminator counts in the stored size: "COM3" becomes 5 bytes.
    void AddText(const std::string& name, const std::string& text) {
        Add(name, text + std::string(1, '\0'));
    }
    // The list starts with an old entry, so a listing that appended instead of replacing would
    // fail the comparisons.
    std::vector<std::string> List() {
        TPortSourceWin32 source;
        std::vector<std::string> items{"stale"};
        EnumComPorts(source, items);
        return items;
    }

    HKEY key = nullptr;
};

// "COM10" comes before "COM3" because '1' sorts before '3' at the fourth character. The values are
// added in another order, so the result can't come from the order of adding.
TEST_F(SerialCommKey, ListsTheDataSortedByCharactersNotNumbers) {
    AddText("\\Device\\Serial2", "COM3");
    AddText("\\Device\\Serial0", "COM1");
    AddText("\\Device\\Serial9", "COM10");
    EXPECT_EQ(List(), (std::vector<std::string>{"COM1", "COM10", "COM3"}));
}

TEST_F(SerialCommKey, KeepsDuplicatesAndNamesDifferingOnlyInCase) {
    AddText("a", "com4");
    AddText("b", "COM2");
    AddText("c", "COM4");
    AddText("d", "COM2");
    const std::vector<std::string> items = List();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], "COM2");
    EXPECT_EQ(items[1], "COM2");
    // "com4" and "COM4" compare as equal, so either may come first; only their places after both
    // "COM2" entries are fixed.
    EXPECT_EQ(CompareTextIgnoreCase(items[2], "COM4"), 0);
    EXPECT_EQ(CompareTextIgnoreCase(items[3], "COM4"), 0);
}

TEST_F(SerialCommKey, TakesAValueOfAnotherTypeAsTextUpToItsFirstZero) {
    // The explicit length keeps the bytes after the zero: 4 + 1 + 3 = 8. Built from the literal
    // alone, the string would end at "COM5".
    Add("raw", std::string("COM5\0xyz", 8), REG_BINARY);
    EXPECT_EQ(List(), (std::vector<std::string>{"COM5"}));
}

TEST_F(SerialCommKey, AnEmptyKeyGivesAnEmptyList) {
    EXPECT_TRUE(List().empty());
}

TEST_F(SerialCommKey, DataOf256BytesFitsAnd257DoNot) {
    // 255 characters and the terminator make 256 bytes, the largest data that is still listed.
    AddText("fits", std::string(255, 'C'));
    EXPECT_EQ(List(), (std::vector<std::string>{std::string(255, 'C')}));

    // One character more makes 257 bytes. The value that fits is still in the key, yet the listing
    // fails as a whole and hands over no partial list.
    AddText("long", std::string(256, 'C'));
    TPortSourceWin32 source;
    std::vector<std::string> items{"kept"};
    try {
        EnumComPorts(source, items);
        FAIL() << "no error for 257 bytes of data";
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), msg::kRegistry);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"kept"}));
}

TEST_F(SerialCommKey, AMissingKeyRaisesTheRegistryMessageAndKeepsTheList) {
    ::RegCloseKey(key);
    // Unlike an empty key, which gives an empty list, an absent one is an error.
    ASSERT_EQ(ERROR_SUCCESS, ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey));
    ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, nullptr, 0, KEY_READ, nullptr, &key,
                      nullptr);  // something for TearDown to close
    TPortSourceWin32 source;
    std::vector<std::string> items{"kept"};
    try {
        EnumComPorts(source, items);
        FAIL() << "no error for a missing key";
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), msg::kRegistry);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"kept"}));
}

TEST(CompareTextIgnoreCase, OrdersAsTheSystemLocaleDoesIgnoringCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {{"COM1", "COM10", -1},
                          {"COM10", "COM2", -1},
                          {"com4", "COM4", 0},
                          {"COM2", "COM1", 1},
                          {"COM", "COM1", -1}};
    for (const Case& c : cases) {
        const int r = CompareTextIgnoreCase(c.a, c.b);
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1: a result of 7 gives
        // 1 - 0 = 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

}  // namespace
}  // namespace brelvia
