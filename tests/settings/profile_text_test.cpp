// The whole-file save every platform shares, over a store double: one read and one replacement
// per save, the file's other lines, key order and encoding kept, failures that leave the file.
#include "settings/profile_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brelvia {
namespace {

const std::string kSec = "BRELVIA_SETUP";

// A file in memory; each call is counted, any of them can be told to fail.
class TStoreDouble : public IProfileStore {
public:
    TRead ReadForSave(std::string& bytes) override {
        ++reads;
        if (readFails) return TRead::Failed;
        if (!file) return TRead::Missing;
        bytes = *file;
        return TRead::Ok;
    }
    bool Replace(const std::string& bytes) override {
        replaced.push_back(bytes);
        if (replaceFails) return false;
        file = bytes;
        return true;
    }
    // Stands in for a code page where "\xC0" is "À" and "\xFF" is nothing.
    std::optional<std::string> ToUtf8(const std::string& value) override {
        if (value == "\xFF") return std::nullopt;
        std::string out;
        for (char c : value) out += c == '\xC0' ? std::string("\xC3\x80") : std::string(1, c);
        return out;
    }

    std::optional<std::string> file;
    int reads = 0;
    std::vector<std::string> replaced;
    bool readFails = false, replaceFails = false;
};

std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

TEST(ProfileEditsTest, OneReadAndOneWholeReplacementPerSaveKeepingTheRest) {
    TStoreDouble store;
    // Lines of others (bytes of an ANSI code page among them) and an order of keys of its own.
    store.file =
        "; by hand\r\n[Other]\r\nkeep=\xCF\xF2\r\n[brelvia_setup]\r\nHotKey=5\r\nMine=1\r\n";
    TProfileEdits edits(store);
    ASSERT_TRUE(edits.Write(kSec, "CommPort", "COM3"));
    ASSERT_TRUE(edits.Write(kSec, "HotKey", "7"));
    ASSERT_TRUE(edits.Write(kSec, "Position_X", "-40"));
    EXPECT_TRUE(store.replaced.empty());
    ASSERT_NE(edits.Pending(), nullptr);
    EXPECT_EQ(ProfileValue(*edits.Pending(), kSec, "hotkey", "", 2048), "7");
    ASSERT_TRUE(edits.Flush());
    EXPECT_EQ(store.reads, 1);
    EXPECT_EQ(store.replaced, std::vector<std::string>{
                                  "; by hand\r\n[Other]\r\nkeep=\xCF\xF2\r\n[brelvia_setup]\r\n"
                                  "HotKey=7\r\nMine=1\r\nCommPort=COM3\r\nPosition_X=-40\r\n"});
    EXPECT_EQ(edits.Pending(), nullptr);
    // Nothing written since: a flush replaces nothing; the next save reads the file again.
    ASSERT_TRUE(edits.Flush());
    EXPECT_EQ(store.replaced.size(), 1u);
    ASSERT_TRUE(edits.Write(kSec, "RTS", "1"));
    EXPECT_EQ(store.reads, 2);
}

TEST(ProfileEditsTest, EachEncodingIsWrittenBackAsItWasAndOnlyUnicodeConvertsValues) {
    struct TCase {
        const char* name;
        std::string before, after;
    };
    const std::string head = "[BRELVIA_SETUP]\r\nRTS=1\r\n";
    const std::vector<TCase> cases = {
        {"ANSI bytes", head, head + "CommPort=COM\xC0\r\n"},
        {"UTF-8 BOM", "\xEF\xBB\xBF" + head, "\xEF\xBB\xBF" + head + "CommPort=COM\xC0\r\n"},
        {"UTF-16LE", Utf16(head, false),
         Utf16(head + "CommPort=COM", false) + std::string("\xC0\x00\r\x00\n\x00", 6)},
        {"UTF-16BE", Utf16(head, true),
         Utf16(head + "CommPort=COM", true) + std::string("\x00\xC0\x00\r\x00\n", 6)},
        {"UTF-16LE without a mark", Utf16(head, false).substr(2),
         Utf16(head + "CommPort=COM", false).substr(2) + std::string("\xC0\x00\r\x00\n\x00", 6)},
        {"UTF-16BE without a mark", Utf16(head, true).substr(2),
         Utf16(head + "CommPort=COM", true).substr(2) + std::string("\x00\xC0\x00\r\x00\n", 6)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TStoreDouble store;
        store.file = c.before;
        TProfileEdits edits(store);
        ASSERT_TRUE(edits.Write(kSec, "CommPort", "COM\xC0"));
        ASSERT_TRUE(edits.Flush());
        EXPECT_EQ(store.file, c.after);
    }
}

// The forms that not every system's profile functions read as the save does, handed to the
// Windows reader; any other file is left to the system.
TEST(ProfileEditsTest, UnusualTextIsThatOfCrLineEndsAndOfUtf16WithoutAMark) {
    const std::string crlf = "[BRELVIA_SETUP]\r\nRTS=1\r\n";
    struct TCase {
        const char* name;
        std::optional<std::string> file;
        std::optional<std::string> text;
    };
    const std::vector<TCase> cases = {
        {"no file", std::nullopt, std::nullopt},
        {"LF", "[BRELVIA_SETUP]\nRTS=1\n", std::nullopt},
        {"CRLF", crlf, std::nullopt},
        {"UTF-16 with a mark", Utf16(crlf, false), std::nullopt},
        {"CR", "[BRELVIA_SETUP]\rRTS=1\r", "[BRELVIA_SETUP]\rRTS=1\r"},
        {"one CR among CRLF", "[BRELVIA_SETUP]\r\nRTS=1\r", "[BRELVIA_SETUP]\r\nRTS=1\r"},
        {"UTF-16LE without a mark", Utf16(crlf, false).substr(2), crlf},
        {"UTF-16BE without a mark", Utf16(crlf, true).substr(2), crlf},
        {"UTF-16 without a mark, cut", Utf16(crlf, false).substr(3), std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TStoreDouble store;
        store.file = c.file;
        TProfileEdits edits(store);
        EXPECT_EQ(edits.UnusualText(), c.text);
        EXPECT_EQ(edits.Readable(), c.name != std::string("UTF-16 without a mark, cut"));
        EXPECT_EQ(edits.Pending(), nullptr);
    }
    TStoreDouble failing;
    failing.readFails = true;
    EXPECT_FALSE(TProfileEdits(failing).Readable());
}

TEST(ProfileEditsTest, NoFileYetGetsTheKeysInWriteOrder) {
    TStoreDouble store;
    TProfileEdits edits(store);
    ASSERT_TRUE(edits.Write(kSec, "CommPort", ""));
    ASSERT_TRUE(edits.Write(kSec, "RTS", "0"));
    ASSERT_TRUE(edits.Flush());
    EXPECT_EQ(store.file, "[BRELVIA_SETUP]\nCommPort=\nRTS=0\n");
}

// Every failure leaves the file as it was and drops the writes of that save.
TEST(ProfileEditsTest, AFailedSaveLeavesTheFileAndStartsAfresh) {
    const std::string before = Utf16("[BRELVIA_SETUP]\r\nRTS=1\r\n", false);
    struct TCase {
        const char* name;
        std::string file;
        bool readFails, replaceFails;
        std::string value;
        bool writeOk;
    };
    const std::vector<TCase> cases = {
        {"unreadable", before, true, false, "0", false},
        {"UTF-16 that does not decode", before + "x", false, false, "0", false},
        {"value that breaks a line", before, false, false, "0\r\nDTR=0", false},
        {"value the code page cannot give", before, false, false, "\xFF", false},
        {"replacement refused", before, false, true, "0", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TStoreDouble store;
        store.file = c.file;
        store.readFails = c.readFails;
        store.replaceFails = c.replaceFails;
        TProfileEdits edits(store);
        edits.Write(kSec, "HotKey", "20");  // refused as well where the file cannot be had
        EXPECT_EQ(edits.Write(kSec, "RTS", c.value), c.writeOk);
        EXPECT_EQ(edits.Flush(), !c.replaceFails);
        EXPECT_EQ(store.file, c.file);
        EXPECT_EQ(store.replaced.size(), c.replaceFails ? 1u : 0u);
        EXPECT_EQ(edits.Pending(), nullptr);
    }
}

}  // namespace
}  // namespace brelvia
