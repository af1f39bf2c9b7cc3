// The settings file as operators meet it: whole saves, files from other editors, names that are
// not regular files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/exception.h"
#include "settings/profile_file.h"
#include "settings/settings.h"
#include "tempdir.h"

namespace brelvia {
namespace {

using test::ReadText;
using test::TTempDir;
using test::WriteText;
namespace fs = std::filesystem;

// Room enough that no value in these tests is cut.
constexpr size_t kBuf = 2048;
const std::string kSec = "BRELVIA_SETUP";

// The real replacement, counted; can be told to fail.
class TCountingReplacer : public IFileReplacer {
public:
    bool Replace(const std::string& path, const std::string& bytes,
                 std::optional<mode_t> mode) override {
        // Noted before the outcome is known, so a failed attempt counts too.
        replaced.push_back(path);
        // When told to fail, the real replacer is never reached and the disk stays as it was.
        return !fail && FReal.Replace(path, bytes, mode);
    }
    std::vector<std::string> replaced;
    bool fail = false;

private:
    TAtomicReplacer FReal;
};

// minimizeOnStart is not set here, and kChangedKeys expects it as 0.
TSettings ChangedSettings() {
    TSettings s;
    s.commPort = "ttyUSB0";
    s.rts = true;
    s.dtr = false;
    s.hotKey = 20;
    s.sensitivity = 33;
    s.delayLevel = 250;
    s.left = 40;
    s.top = 60;
    return s;
}

// The lines one save of ChangedSettings adds to a file that has none of these keys, in writing
// order. HoldToTalk, Rigctld, GpioPin and TransmitTimeout have no line, so settings that never
// touched them don't add them to the file.
const char* const kChangedKeys =
    "CommPort=ttyUSB0\nRTS=1\nDTR=0\nHotKey=20\nMinimizeOnStart=0\nVOX_Sensitivity=33\n"
    "VOX_Delay_Level=250\nPosition_X=40\nPosition_Y=60\n";

class ProfileSaveTest : public ::testing::Test {
public:
    TTempDir dir;
    // Built from dir, so it must be declared after it.
    std::string path = dir.File("ptt.ini");
    TCountingReplacer replacer;
};

TEST_F(ProfileSaveTest, OneSaveIsOneReplacementOfTheWholeFile) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing file" : "new file");
        if (existing) {
            WriteText(path, "; mine\n[BRELVIA_SETUP]\nRTS=0\nHotKey=13\n");
        } else {
            fs::remove(path);
        }
        TProfileFile profile(path, replacer);
        // The replacer outlives the round, so the count has to start again.
        replacer.replaced.clear();
        SaveSettings(profile, ChangedSettings());
        // Nine keys are written, but the file is replaced once; a crash between two keys can't
        // leave half of a save behind.
        EXPECT_EQ(replacer.replaced, std::vector<std::string>{path});
        const std::string text = ReadText(path);
        EXPECT_NE(text.find("RTS=1\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Position_Y=60\n"), std::string::npos) << text;
        if (!existing) {
            // Exact text only for the new file: the existing one also holds its comment and its
            // old lines.
            EXPECT_EQ(text, std::string("[BRELVIA_SETUP]\n") + kChangedKeys);
        }
        EXPECT_FALSE(fs::exists(TemporaryPath(path)));
    }
}

TEST_F(ProfileSaveTest, FailedReplacementRaisesAndLeavesTheOldFile) {
    WriteText(path, "[BRELVIA_SETUP]\nRTS=0\n");
    TProfileFile profile(path, replacer);
    replacer.fail = true;
    EXPECT_THROW(SaveSettings(profile, ChangedSettings()), Exception);
    // One attempt: a failed replacement is not tried again.
    EXPECT_EQ(replacer.replaced.size(), 1u);
    EXPECT_EQ(ReadText(path), "[BRELVIA_SETUP]\nRTS=0\n");
    // Nothing of the failed save is left waiting: the next save starts from the file again.
    replacer.fail = false;
    WriteText(path, "[BRELVIA_SETUP]\nExtra=1\n");
    SaveSettings(profile, ChangedSettings());
    // Extra=1 was put there after the failed save, so its survival shows that the text was read
    // anew and not kept from before.
    EXPECT_EQ(ReadText(path), std::string("[BRELVIA_SETUP]\nExtra=1\n") + kChangedKeys);
}

// A save is all or nothing. The line break makes the second write fail, and that also throws away
// the accepted RTS. Flush then has nothing to do, which counts as success, and no file is created.
TEST_F(ProfileSaveTest, RefusedWriteDropsTheWritesBeforeIt) {
    TProfileFile profile(path, replacer);
    ASSERT_TRUE(profile.WriteString(kSec, "RTS", "1"));
    EXPECT_FALSE(profile.WriteString(kSec, "CommPort", "a\nb"));
    EXPECT_TRUE(profile.Flush());
    EXPECT_TRUE(replacer.replaced.empty());
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ProfileSaveTest, LeftoverTemporaryFileIsIgnoredAndRemoved) {
    WriteText(path, "[BRELVIA_SETUP]\nRTS=1\n");
    WriteText(TemporaryPath(path), "[BRELVIA_SETUP]\nRTS=0\nDTR=");  // cut short by a crash
    // Making the object is enough to clear the leftover; no read or save is needed.
    TProfileFile profile(path);
    EXPECT_FALSE(fs::exists(TemporaryPath(path)));
    // 1 comes from the real file; the cut-off one said 0.
    EXPECT_EQ(profile.GetString(kSec, "RTS", "", kBuf), "1");

    // Beside the file a link points to: the temporary file of a save through the link.
    fs::create_directory(dir.File("dotfiles"));
    WriteText(dir.File("dotfiles/ptt.ini"), "[BRELVIA_SETUP]\n");
    WriteText(dir.File("dotfiles/ptt.ini.tmp"), "junk");
    fs::create_symlink(dir.File("dotfiles/ptt.ini"), dir.File("linked.ini"));
    TProfileFile linked(dir.File("linked.ini"));
    EXPECT_FALSE(fs::exists(dir.File("dotfiles/ptt.ini.tmp")));
}

// If the mark were taken as text, the first line would not begin with a bracket and the section
// would be missed. RTS is changed in its place, DTR goes to the end of the section with the file's
// own line ending, and the three mark bytes stay in front.
TEST_F(ProfileSaveTest, Utf8ByteOrderMarkIsReadPastAndKept) {
    const std::string bom = "\xEF\xBB\xBF";
    WriteText(path, bom + "[BRELVIA_SETUP]\r\nRTS=1\r\nHotKey=20\r\n");
    TProfileFile profile(path);
    EXPECT_EQ(profile.GetString(kSec, "HotKey", "", kBuf), "20");
    ASSERT_TRUE(profile.WriteString(kSec, "RTS", "0"));
    ASSERT_TRUE(profile.WriteString(kSec, "DTR", "1"));
    ASSERT_TRUE(profile.Flush());
    EXPECT_EQ(ReadText(path), bom + "[BRELVIA_SETUP]\r\nRTS=0\r\nHotKey=20\r\nDTR=1\r\n");
}

// For ASCII only: a zero byte is paired with the character, before it in big-endian order and
// after it in little-endian. "R" becomes 00 52 or 52 00. The byte order mark comes first.
std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

// With a byte-order mark or without one, as Windows' profile functions read it (a file without
// one had a UTF-8 section appended): read in its byte order and written back in it, the mark as
// it was.
TEST_F(ProfileSaveTest, Utf16FileIsReadAndWrittenBackInItsOwnEncoding) {
    for (const bool mark : {false, true})
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(std::string(bigEndian ? "UTF-16BE" : "UTF-16LE") + (mark ? "" : " bare"));
            const auto form = [&](const std::string& text) {
                return Utf16(text, bigEndian).substr(mark ? 0 : 2);
            };
            WriteText(path, form("[BRELVIA_SETUP]\r\nRTS=1\r\nCommPort=ttyUSB0\r\n"));
            TProfileFile profile(path);
            EXPECT_TRUE(profile.Readable());
            EXPECT_EQ(profile.GetString(kSec, "CommPort", "", kBuf), "ttyUSB0");
            ASSERT_TRUE(profile.WriteString(kSec, "RTS", "0"));
            ASSERT_TRUE(profile.WriteString(kSec, "DTR", "1"));
            ASSERT_TRUE(profile.Flush());
            EXPECT_EQ(ReadText(path),
                      form("[BRELVIA_SETUP]\r\nRTS=0\r\nCommPort=ttyUSB0\r\nDTR=1\r\n"));
        }
    // Characters beyond ASCII, a pair of surrogates among them, go both ways.
    const std::string name = "Порт 𝄞";
    TProfileFile profile(path);
    ASSERT_TRUE(profile.WriteString(kSec, "CommPort", name));
    ASSERT_TRUE(profile.Flush());
    EXPECT_EQ(TProfileFile(path).GetString(kSec, "CommPort", "", kBuf), name);
    EXPECT_EQ(ReadText(path).substr(0, 2), "\xFE\xFF");
}

TEST_F(ProfileSaveTest, Utf16WithoutAMarkMayHoldTextBeyondAscii) {
    // Text beyond ASCII among the ASCII names: Cyrillic in UTF-16LE has no NUL byte of its own.
    const std::string port = "\xD0\x9F\xD0\xBE\xD1\x80\xD1\x82";  // "Порт"
    WriteText(path, Utf16("[BRELVIA_SETUP]\nCommPort=", false).substr(2) +
                        "\x1F\x04\x3E\x04\x40\x04\x42\x04" + Utf16("\n", false).substr(2));
    EXPECT_EQ(TProfileFile(path).GetString(kSec, "CommPort", "", kBuf), port);
}

// A file that cannot be read says so (Readable), reads as defaults, and no write changes it.
TEST_F(ProfileSaveTest, AFileThatCannotBeReadIsLeftAsItIs) {
    const std::string text = Utf16("[BRELVIA_SETUP]\nCommPort=ttyUSB0\n", false);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"UTF-16 with a mark, cut by a byte", text + "x"},
        {"UTF-16 without a mark, cut by a byte", text.substr(2, text.size() - 3)},
        {"UTF-16 without a mark, a lone surrogate", text.substr(2) + std::string("\x00\xDC", 2)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        WriteText(path, bytes);
        TProfileFile profile(path);
        EXPECT_TRUE(profile.Exists());
        EXPECT_FALSE(profile.Readable());
        EXPECT_EQ(profile.GetString(kSec, "CommPort", "<none>", kBuf), "<none>");
        EXPECT_FALSE(profile.WriteString(kSec, "CommPort", ""));
        EXPECT_EQ(ReadText(path), bytes);
    }
    // A stray NUL in a text of bytes is no UTF-16: that file is read as ever.
    WriteText(path, std::string("[BRELVIA_SETUP]\nRTS=1\nName=a\0b\n", 29));
    EXPECT_TRUE(TProfileFile(path).Readable());
    EXPECT_EQ(TProfileFile(path).GetString(kSec, "RTS", "", kBuf), "1");
    EXPECT_TRUE(TProfileFile(dir.File("none.ini")).Readable());
}

TEST_F(ProfileSaveTest, Utf16ThatDoesNotDecodeGivesDefaultsAndIsLeftAlone) {
    // In little-endian order the bytes 00 DC are the unit DC00, a low surrogate with no high one
    // before it, and 3D D8 is D83D, a high one with nothing after it. The length 2 is needed
    // because a plain literal would end at its leading zero.
    const std::vector<std::string> broken = {
        Utf16("[BRELVIA_SETUP]\nRTS=1\n", false) + "x",                         // odd length
        Utf16("[BRELVIA_SETUP]\nRTS=1\n", false) + std::string("\x00\xDC", 2),  // lone low
        Utf16("[BRELVIA_SETUP]\nRTS=1", false) + "\x3D\xD8",  // high surrogate at the end
    };
    for (const std::string& bytes : broken) {
        WriteText(path, bytes);
        TProfileFile profile(path);
        // The file still counts as existing, so an unreadable file isn't mistaken for a first run.
        EXPECT_TRUE(profile.Exists());
        EXPECT_EQ(profile.GetString(kSec, "RTS", "<none>", kBuf), "<none>");
        // Refused at once and not at Flush: without the decoded text the other lines could not be
        // kept.
        EXPECT_FALSE(profile.WriteString(kSec, "RTS", "0"));
        EXPECT_EQ(ReadText(path), bytes);
    }
    // A value that is not UTF-8 cannot go into a UTF-16 file: the save fails, the file stays.
    WriteText(path, Utf16("[BRELVIA_SETUP]\n", false));
    TProfileFile profile(path);
    // Accepted here, as the value is converted only when the whole text is encoded. Flush is where
    // it fails.
    ASSERT_TRUE(profile.WriteString(kSec, "CommPort", "\xFF"));
    EXPECT_FALSE(profile.Flush());
    EXPECT_EQ(ReadText(path), Utf16("[BRELVIA_SETUP]\n", false));
}

// Names that are not regular files: nothing there is opened, read or replaced.
TEST_F(ProfileSaveTest, OnlyARegularFileIsSettings) {
    // Opening a pipe for reading waits for a writer, so a profile that opened this one would hang
    // the test instead of failing it.
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    fs::create_directory(dir.File("folder"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"fifo", dir.File("fifo")},
        {"link to a fifo", dir.File("fifo")},
        {"link to a device", "/dev/null"},
        {"link to a folder", dir.File("folder")},
        {"link to nothing", dir.File("missing/ptt.ini")},
    };
    for (const auto& [name, target] : cases) {
        SCOPED_TRACE(name);
        // The pipe is used under its own name; the other cases reach their target through a link
        // named ptt.ini.
        const std::string settings = name == "fifo" ? target : dir.File("ptt.ini");
        // Removes the link of the round before, not what it points to.
        fs::remove(dir.File("ptt.ini"));
        if (name != "fifo") fs::create_symlink(target, settings);
        TProfileFile profile(settings, replacer);
        EXPECT_FALSE(profile.Exists());
        EXPECT_EQ(profile.GetString(kSec, "RTS", "<none>", kBuf), "<none>");
        try {
            SaveSettings(profile, ChangedSettings());
            FAIL() << "no exception";
        } catch (const Exception& e) {
            // The message names the path the operator gave, not the target of the link.
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + settings);
        }
        EXPECT_TRUE(replacer.replaced.empty());
        // The link must survive the failed save and not be replaced by a regular file.
        EXPECT_EQ(fs::is_symlink(settings), name != "fifo");
    }
    EXPECT_TRUE(fs::is_fifo(dir.File("fifo")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // Saving through a dangling link must not create the folder it points into.
    EXPECT_FALSE(fs::exists(dir.File("missing")));
}

// The replacement refuses to put a file in place of anything but a regular file.
TEST_F(ProfileSaveTest, ReplacementNeverTakesThePlaceOfANonRegularFile) {
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    TAtomicReplacer real;
    EXPECT_FALSE(real.Replace(dir.File("fifo"), "x", std::nullopt));
    EXPECT_TRUE(fs::is_fifo(dir.File("fifo")));
    // Refused without leaving a temporary file behind.
    EXPECT_FALSE(fs::exists(dir.File("fifo.tmp")));
    // A link at the temporary file's place is removed, not written through.
    WriteText(dir.File("elsewhere"), "keep");
    fs::create_symlink(dir.File("elsewhere"), TemporaryPath(path));
    EXPECT_TRUE(real.Replace(path, "new", std::nullopt));
    EXPECT_EQ(ReadText(path), "new");
    // Writing through the link would have put "new" here.
    EXPECT_EQ(ReadText(dir.File("elsewhere")), "keep");
}

}  // namespace
}  // namespace brelvia
