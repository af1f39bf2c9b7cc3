/*
 * Runs TProfileFile against real files in a temporary folder: a test puts bytes on disk, reads
 * values or writes new ones, and after Flush compares the whole file byte for byte. WriteString
 * only gathers changes, which GetString already sees, and Flush carries them to disk, so a save
 * that fails can show up at either call. Further tests send a TSettings through SaveSettings and
 * LoadSettings over the same class. The last ones check which path SettingsPath picks while
 * environment variables are swapped for the length of a test.
 */
#include "settings/profile_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/exception.h"
#include "settings/settings.h"
#include "tempdir.h"

namespace brelvia {
namespace {

using test::ReadText;
using test::TTempDir;
using test::WriteText;

constexpr size_t kBuf = 2048;
const std::string kSec = "BRELVIA_SETUP";

class ProfileFileTest : public ::testing::Test {
public:
    // Must stay above profile: members are built in order of declaration, and the profile's path
    // comes from dir.
    TTempDir dir;
    TProfileFile profile{dir.File("ptt.ini")};

    std::string Get(const std::string& key, const std::string& section = "BRELVIA_SETUP") {
        return profile.GetString(section, key, "<none>", kBuf);
    }
};

TEST_F(ProfileFileTest, MissingFileOrAFolderOfThatNameGivesTheDefault) {
    EXPECT_FALSE(profile.Exists());
    EXPECT_EQ(Get("CommPort"), "<none>");
    // Something now stands at the path, so Exists must ask for a file and not just for a name that
    // is taken.
    std::filesystem::create_directory(profile.Path());
    EXPECT_FALSE(profile.Exists());
    EXPECT_EQ(Get("CommPort"), "<none>");
}

TEST_F(ProfileFileTest, ReadsNamesWithoutCaseAndTrimsBlanksAndCarriageReturns) {
    // CommPort stands here three times and only the last counts: the first comes before any
    // section, the second is commented out. The header has blanks inside its brackets and text
    // after them, and must still open the section.
    WriteText(profile.Path(),
              "; a comment\r\n"
              "CommPort=outside any section\r\n"
              "  [ brelvia_setup ]  trailing\r\n"
              "# CommPort=commented out\r\n"
              "\r\n"
              "  commport \t=  ttyUSB0 \t\r\n"
              "NoEquals\r\n"
              "Empty=\r\n"
              "Inner = a=b ; not a comment\r\n");
    EXPECT_TRUE(profile.Exists());
    EXPECT_EQ(Get("CommPort"), "ttyUSB0");
    EXPECT_EQ(Get("COMMPORT", "Brelvia_Setup"), "ttyUSB0");
    EXPECT_EQ(Get("Empty"), "");
    // Only the first '=' splits the line, and a ';' inside a value belongs to it.
    EXPECT_EQ(Get("Inner"), "a=b ; not a comment");
    // A line without '=' is no key at all, so it reads as missing and not as empty.
    EXPECT_EQ(Get("NoEquals"), "<none>");
    EXPECT_EQ(Get("CommPort", "OTHER"), "<none>");
}

TEST_F(ProfileFileTest, FirstOfDuplicateSectionsAndKeysWins) {
    WriteText(profile.Path(),
              "[BRELVIA_SETUP]\nHotKey=1\nHotKey=2\n[Other]\nHotKey=3\n"
              "[BRELVIA_SETUP]\nHotKey=4\nRTS=1\n");
    EXPECT_EQ(Get("HotKey"), "1");
    EXPECT_EQ(Get("RTS"), "1");  // the later copy of the section still counts
}

TEST_F(ProfileFileTest, BrokenHeaderDoesNotOpenASection) {
    // The first header lacks its ']', so HotKey=1 below it belongs to no section; the whole header
    // after it opens one as usual.
    WriteText(profile.Path(), "[BRELVIA_SETUP\nHotKey=1\n[BRELVIA_SETUP]\nRTS=1\n");
    EXPECT_EQ(Get("HotKey"), "<none>");
    EXPECT_EQ(Get("RTS"), "1");
}

TEST_F(ProfileFileTest, ValueIsCutToTheBufferAndAtANul) {
    // The NUL is added as a counted string, since a plain literal converted to std::string would
    // end at it and lose "cd".
    WriteText(profile.Path(), "[BRELVIA_SETUP]\nCommPort=" + std::string(3000, 'p') + "\nRTS=ab" +
                                  std::string(1, '\0') + "cd\n");
    // The buffer size counts the place of a closing NUL: 2048 leaves 2047 of the 3000 letters, and
    // 4 leaves "ppp".
    EXPECT_EQ(Get("CommPort"), std::string(2047, 'p'));
    EXPECT_EQ(profile.GetString(kSec, "CommPort", "", 4), "ppp");
    // The default is cut by the same rule as a stored value.
    EXPECT_EQ(profile.GetString(kSec, "Missing", "default", 4), "def");
    EXPECT_EQ(Get("RTS"), "ab");
}

TEST_F(ProfileFileTest, HostileContentReadsAndSurvivesAWrite) {
    using namespace std::string_literals;
    // NUL bytes, invalid UTF-8, megabyte-long lines (one of '=' only: a key without a name).
    std::string junk = "\x00\xff\xfe[\x01=\x02\n\x80\xc3("s + std::string(1 << 20, 'x') + "\r\r\n";
    junk += "[BRELVIA_SETUP]\n" + std::string(1 << 20, '=') + "\nRTS=\xc3\x28\n";
    WriteText(profile.Path(), junk);
    EXPECT_EQ(Get("RTS"), "\xc3\x28");
    ASSERT_TRUE(profile.WriteString(kSec, "DTR", "1"));
    ASSERT_TRUE(profile.Flush());
    // The first line end in the junk is a lone LF, so the added DTR line ends in LF despite the
    // CRs further on.
    EXPECT_TRUE(ReadText(profile.Path()) == junk + "DTR=1\n");  // no megabyte dump on failure
}

TEST_F(ProfileFileTest, NewFileHoldsKeysInWriteOrder) {
    ASSERT_TRUE(profile.WriteString(kSec, "CommPort", "ttyUSB0"));
    ASSERT_TRUE(profile.WriteString(kSec, "RTS", "0"));
    // A second write of a key changes its line where it stands, so CommPort stays ahead of RTS.
    ASSERT_TRUE(profile.WriteString(kSec, "CommPort", "ttyS1"));
    EXPECT_FALSE(std::filesystem::exists(profile.Path()))
        << "nothing reaches the file before Flush";
    ASSERT_TRUE(profile.Flush());
    EXPECT_EQ(ReadText(profile.Path()), "[BRELVIA_SETUP]\nCommPort=ttyS1\nRTS=0\n");
}

TEST_F(ProfileFileTest, WriteKeepsEveryOtherLineByteForByte) {
    WriteText(profile.Path(),
              "; settings\n[Other]\nHotKey=99\n\n[brelvia_setup]\n# mine\n  hotkey = 5\n"
              "Extra=keep me\n\n[Last]\nx=1");
    // Everything up to and including the '=' is kept, the indent and the file's own spelling too,
    // and only what follows is replaced: "  hotkey = 5" becomes "  hotkey =13".
    ASSERT_TRUE(profile.WriteString(kSec, "HotKey", "13"));
    // A new key goes after the last filled line of its section, here "Extra=keep me", so the blank
    // line before [Last] still parts the two.
    ASSERT_TRUE(profile.WriteString(kSec, "DTR", "1"));
    // A new section goes to the end after a blank line. The last line "x=1" has no line end and
    // must get one first, or the header would run into it.
    ASSERT_TRUE(profile.WriteString("New", "A", "b"));
    ASSERT_TRUE(profile.Flush());
    EXPECT_EQ(ReadText(profile.Path()),
              "; settings\n[Other]\nHotKey=99\n\n[brelvia_setup]\n# mine\n  hotkey =13\n"
              "Extra=keep me\nDTR=1\n\n[Last]\nx=1\n\n[New]\nA=b\n");
}

TEST_F(ProfileFileTest, CrlfFileStaysCrlf) {
    WriteText(profile.Path(), "[BRELVIA_SETUP]\r\nRTS=1\r\n");
    ASSERT_TRUE(profile.WriteString(kSec, "RTS", "0"));
    ASSERT_TRUE(profile.WriteString(kSec, "DTR", "1"));
    ASSERT_TRUE(profile.Flush());
    EXPECT_EQ(ReadText(profile.Path()), "[BRELVIA_SETUP]\r\nRTS=0\r\nDTR=1\r\n");
    EXPECT_EQ(Get("RTS"), "0");
}

// Each kind of line end reads alike and is kept at the save, new lines taking the file's own;
// a file of CR alone lost its port at the save (read as one line: "CommPort=" written back).
TEST_F(ProfileFileTest, LineEndsOfLfCrOrCrlfReadAlikeAndAreKept) {
    struct TCase {
        const char* name;
        std::string before, after;
    };
    // In the LF CR case the first line ends at the LF, and the CR ends an empty line after it. So
    // DTR takes LF and goes in right after RTS=0, ahead of the last empty line.
    const std::vector<TCase> cases = {
        {"LF", "[BRELVIA_SETUP]\nCommPort=ttyUSB0\nRTS=1\n",
         "[BRELVIA_SETUP]\nCommPort=ttyUSB0\nRTS=0\nDTR=1\n"},
        {"CR", "[BRELVIA_SETUP]\rCommPort=ttyUSB0\rRTS=1\r",
         "[BRELVIA_SETUP]\rCommPort=ttyUSB0\rRTS=0\rDTR=1\r"},
        {"CRLF", "[BRELVIA_SETUP]\r\nCommPort=ttyUSB0\r\nRTS=1\r\n",
         "[BRELVIA_SETUP]\r\nCommPort=ttyUSB0\r\nRTS=0\r\nDTR=1\r\n"},
        {"CR, the last line unended", "[BRELVIA_SETUP]\rCommPort=ttyUSB0\rRTS=1",
         "[BRELVIA_SETUP]\rCommPort=ttyUSB0\rRTS=0\rDTR=1\r"},
        // Each line keeps its own; a new one takes that of the first line.
        {"mixed", "[BRELVIA_SETUP]\rCommPort=ttyUSB0\r\nRTS=1\n",
         "[BRELVIA_SETUP]\rCommPort=ttyUSB0\r\nRTS=0\nDTR=1\r"},
        {"LF CR is two line ends", "[BRELVIA_SETUP]\n\rCommPort=ttyUSB0\n\rRTS=1\n\r",
         "[BRELVIA_SETUP]\n\rCommPort=ttyUSB0\n\rRTS=0\nDTR=1\n\r"},
        {"a new section after CR lines", "[Other]\rx=1\r",
         "[Other]\rx=1\r\r[BRELVIA_SETUP]\rRTS=0\rDTR=1\r"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One profile serves every case, so after a Flush it must read the file afresh: text held
        // over from the case before would give RTS as "0" here, not "1".
        WriteText(profile.Path(), c.before);
        // The last case has no BRELVIA_SETUP section to read; the writes below have to create it.
        if (c.before.find("ttyUSB0") != std::string::npos) {
            EXPECT_EQ(Get("CommPort"), "ttyUSB0");
            EXPECT_EQ(Get("RTS"), "1");
        }
        ASSERT_TRUE(profile.WriteString(kSec, "RTS", "0"));
        ASSERT_TRUE(profile.WriteString(kSec, "DTR", "1"));
        ASSERT_TRUE(profile.Flush());
        EXPECT_EQ(ReadText(profile.Path()), c.after);
    }
}

TEST_F(ProfileFileTest, NonAsciiTextIsKeptAsItIs) {
    const std::string name = "Порт \xff\xfe";  // UTF-8 and bytes that are not
    ASSERT_TRUE(profile.WriteString(kSec, "CommPort", name));
    // Read from the pending text here, and from the saved file after the Flush; both must give the
    // same bytes.
    EXPECT_EQ(Get("CommPort"), name);
    ASSERT_TRUE(profile.Flush());
    EXPECT_EQ(Get("CommPort"), name);
}

TEST_F(ProfileFileTest, WriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    WriteText(profile.Path(), "[BRELVIA_SETUP]\n");
    // 0640 is neither the 0644 of the common umask 022 nor a private 0600, so a file that lost its
    // mode in the save would show.
    chmod(profile.Path().c_str(), 0640);
    ASSERT_TRUE(profile.WriteString(kSec, "RTS", "1"));
    ASSERT_TRUE(profile.Flush());
    struct stat st {};
    ASSERT_EQ(stat(profile.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_FALSE(std::filesystem::exists(profile.Path() + ".tmp"));
}

TEST_F(ProfileFileTest, LinkedFileStaysALink) {
    WriteText(dir.File("real.ini"), "[BRELVIA_SETUP]\n");
    std::filesystem::create_symlink(dir.File("real.ini"), profile.Path());
    ASSERT_TRUE(profile.WriteString(kSec, "RTS", "1"));
    ASSERT_TRUE(profile.Flush());
    // Renaming a new file over the link's own path would put a plain file in its place and leave
    // real.ini stale.
    EXPECT_TRUE(std::filesystem::is_symlink(profile.Path()));
    EXPECT_EQ(ReadText(dir.File("real.ini")), "[BRELVIA_SETUP]\nRTS=1\n");
}

TEST_F(ProfileFileTest, MissingFoldersAreCreatedPrivate) {
    TProfileFile nested(dir.File("config/brelvia/ptt.ini"));
    ASSERT_TRUE(nested.WriteString(kSec, "RTS", "1"));
    ASSERT_TRUE(nested.Flush());
    EXPECT_EQ(nested.GetString(kSec, "RTS", "", kBuf), "1");
    struct stat st {};
    ASSERT_EQ(stat(dir.File("config/brelvia").c_str(), &st), 0);
    // Both folders were missing; the inner one is checked, and its mode gives group and others
    // nothing.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ProfileFileTest, WriteThatCannotSucceedReturnsFalseAndLeavesTheFileAlone) {
    WriteText(profile.Path(), "[BRELVIA_SETUP]\nRTS=1\n");
    std::filesystem::create_directory(profile.Path() + ".tmp");  // the temporary file's place
    // The write still succeeds, as it only changes the text in memory; the blocked temporary file
    // is met at Flush.
    ASSERT_TRUE(profile.WriteString(kSec, "RTS", "0"));
    EXPECT_FALSE(profile.Flush());
    EXPECT_EQ(ReadText(profile.Path()), "[BRELVIA_SETUP]\nRTS=1\n");

    // A plain file cannot hold ptt.ini, so here WriteString itself fails, unlike the case above.
    WriteText(dir.File("plain"), "");
    EXPECT_FALSE(TProfileFile(dir.File("plain/ptt.ini")).WriteString(kSec, "RTS", "0"));

    std::filesystem::create_directory(dir.File("folder.ini"));
    EXPECT_FALSE(TProfileFile(dir.File("folder.ini")).WriteString(kSec, "RTS", "0"));
}

TEST_F(ProfileFileTest, ValuesThatWouldBreakTheFileAreRefused) {
    // Written as is, this would add a line "RTS=1" of its own and so set another key.
    EXPECT_FALSE(profile.WriteString(kSec, "CommPort", "a\nRTS=1"));
    EXPECT_FALSE(profile.WriteString(kSec, "CommPort", "a\rb"));
    // The length 3 keeps the NUL in the string; a read would stop there and give back only "a".
    EXPECT_FALSE(profile.WriteString(kSec, "CommPort", std::string("a\0b", 3)));
    // "Comm=Port=x" would read back as the key Comm with the value "Port=x".
    EXPECT_FALSE(profile.WriteString(kSec, "Comm=Port", "x"));
    EXPECT_FALSE(profile.WriteString("A]B", "CommPort", "x"));
    EXPECT_FALSE(profile.Exists());
}

TEST_F(ProfileFileTest, SettingsRoundTripThroughTheFile) {
    TSettings saved;
    saved.commPort = "ttyUSB0";
    saved.rts = true;
    saved.dtr = false;
    saved.hotKey = -1;
    saved.sensitivity = 80;
    saved.delayLevel = 2950;
    saved.left = -5000;
    saved.top = 17;
    // SaveSettings ends with a Flush of its own, so the load below reads what was saved.
    SaveSettings(profile, saved);

    TSettings loaded;
    LoadSettings(profile, loaded);
    EXPECT_EQ(loaded.commPort, "ttyUSB0");
    EXPECT_TRUE(loaded.rts);
    EXPECT_FALSE(loaded.dtr);
    EXPECT_EQ(loaded.hotKey, -1);
    // Left unset above, so this is the default after its trip through the file.
    EXPECT_FALSE(loaded.minimizeOnStart);
    EXPECT_EQ(loaded.sensitivity, 80);
    EXPECT_EQ(loaded.delayLevel, 2950);
    EXPECT_EQ(loaded.left, -5000);
    EXPECT_EQ(loaded.top, 17);
}

TEST_F(ProfileFileTest, SaveIntoAnUnwritablePlaceReportsTheFullPath) {
    WriteText(dir.File("plain"), "");
    TProfileFile blocked(dir.File("plain/ptt.ini"));
    try {
        // WriteString reports failure by returning false; SaveSettings turns that into the
        // exception checked here.
        SaveSettings(blocked, TSettings{});
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir.File("plain/ptt.ini"));
    }
}

// Sets or clears an environment variable for the life of the object.
class TEnvVar {
public:
    // A value of nullopt removes the variable, while an empty string sets it to empty; the two are
    // different cases for the code under test.
    TEnvVar(const char* name, const std::optional<std::string>& value) : FName(name) {
        // Copied before the change, since setenv and unsetenv may invalidate the text getenv
        // points to.
        if (const char* old = getenv(name)) FOld = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~TEnvVar() {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; a literal does.
    const char* FName;
    // Holds nullopt when the variable was not set, so that the destructor removes it instead of
    // leaving it empty.
    std::optional<std::string> FOld;
};

TEST(SettingsPathTest, BesideTheProgramWhenTheFileIsThereElseTheConfigFolder) {
    // Declared before the variables, so the environment is restored before these folders go.
    TTempDir exe, config, home;
    TEnvVar xdg("XDG_CONFIG_HOME", config.Path());
    TEnvVar homeVar("HOME", home.Path());
    EXPECT_EQ(SettingsPath(exe.Path()), config.Path() + "/brelvia/ptt.ini");

    std::filesystem::create_directory(exe.File("ptt.ini"));  // a folder does not count
    EXPECT_EQ(SettingsPath(exe.Path()), config.Path() + "/brelvia/ptt.ini");
    std::filesystem::remove(exe.File("ptt.ini"));

    // An empty file is enough: its presence decides, not its content.
    WriteText(exe.File("ptt.ini"), "");
    EXPECT_EQ(SettingsPath(exe.Path()), exe.File("ptt.ini"));
    // A closing slash on the program's folder must not double in the result.
    EXPECT_EQ(SettingsPath(exe.Path() + "/"), exe.File("ptt.ini"));
}

TEST(SettingsPathTest, WithoutXdgConfigHomeUsesDotConfigInHome) {
    TTempDir exe, home;
    TEnvVar homeVar("HOME", home.Path());
    // Unset, empty and relative values all count as no XDG_CONFIG_HOME, and the path falls back to
    // HOME.
    for (const std::optional<std::string>& xdg :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative/dir")}) {
        // Lives for one pass of the loop, so each value is undone before the next is set.
        TEnvVar xdgVar("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(SettingsPath(exe.Path()), home.Path() + "/.config/brelvia/ptt.ini");
    }
}

}  // namespace
}  // namespace brelvia
