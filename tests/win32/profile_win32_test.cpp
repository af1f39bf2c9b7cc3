// "ptt.ini" through the system's private-profile functions: the settings steps round trip, and
// a file that cannot be written gives the close its error.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/exception.h"
#include "settings/profile_win32.h"
#include "settings/settings.h"
// windows.h after the project's headers: their constants share names with its macros.
#include <windows.h>

namespace brelvia {
namespace {

// A fresh folder in the prefix's temp folder.
class ProfileFolder : public ::testing::Test {
public:
    void SetUp() override {
        char tmp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, tmp);
        folder = std::string(tmp) + "brelvia-" + std::to_string(::GetCurrentProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
        path = folder + kSettingsFile;
    }
    void TearDown() override {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path.c_str());
        ::RemoveDirectoryA(path.c_str());
        ::DeleteFileA(TemporaryPath(path).c_str());
        ::RemoveDirectoryA(TemporaryPath(path).c_str());
        ::RemoveDirectoryA(folder.c_str());
    }
    std::string FileText() const { return Text(path); }
    static std::string Text(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void Write(const std::string& file, const std::string& bytes) const {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    bool Present(const std::string& file) const {
        return ::GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::string folder, path;
};

TEST_F(ProfileFolder, SavedSettingsLoadBackTheSame) {
    TSettings saved;
    saved.commPort = "COM7";
    saved.rts = true;
    saved.dtr = false;
    saved.hotKey = 20;
    saved.sensitivity = 33;
    saved.delayLevel = 1250;
    saved.left = -40;
    saved.top = 77;
    TProfileWin32 profile(path);
    SaveSettings(profile, saved);

    TSettings loaded;
    TProfileWin32 again(path);
    LoadSettings(again, loaded);
    EXPECT_EQ(loaded.commPort, "COM7");
    EXPECT_TRUE(loaded.rts);
    EXPECT_FALSE(loaded.dtr);
    EXPECT_EQ(loaded.hotKey, 20);
    EXPECT_FALSE(loaded.minimizeOnStart);
    EXPECT_EQ(loaded.sensitivity, 33);
    EXPECT_EQ(loaded.delayLevel, 1250);
    EXPECT_EQ(loaded.left, -40);
    EXPECT_EQ(loaded.top, 77);

    const std::string text = FileText();
    EXPECT_NE(text.find("[BRELVIA_SETUP]"), std::string::npos) << text;
    EXPECT_NE(text.find("CommPort=COM7"), std::string::npos) << text;
    EXPECT_NE(text.find("HotKey=20"), std::string::npos) << text;
    EXPECT_NE(text.find("Position_X=-40"), std::string::npos) << text;
}

TEST_F(ProfileFolder, OtherSectionsAndKeysSurviveASave) {
    {
        std::ofstream out(path, std::ios::binary);
        out << "[Other]\r\nkeep=1\r\n[BRELVIA_SETUP]\r\nExtra=yes\r\nHotKey=5\r\n";
    }
    TProfileWin32 profile(path);
    TSettings s;
    s.hotKey = 7;
    SaveSettings(profile, s);
    const std::string text = FileText();
    EXPECT_NE(text.find("keep=1"), std::string::npos) << text;
    EXPECT_NE(text.find("Extra=yes"), std::string::npos) << text;
    EXPECT_NE(text.find("HotKey=7"), std::string::npos) << text;
    EXPECT_EQ(text.find("HotKey=5"), std::string::npos) << text;
}

TEST_F(ProfileFolder, OnlyARegularFileCountsAsPresent) {
    TProfileWin32 profile(path);
    EXPECT_FALSE(profile.Exists());
    ASSERT_TRUE(::CreateDirectoryA(path.c_str(), nullptr));
    EXPECT_FALSE(profile.Exists());
    ::RemoveDirectoryA(path.c_str());
    SaveSettings(profile, TSettings{});
    EXPECT_TRUE(profile.Exists());
}

TEST_F(ProfileFolder, AValueIsReadCutToTheBufferLessOne) {
    TProfileWin32 profile(path);
    ASSERT_TRUE(profile.WriteString(kSettingsSection, "CommPort", std::string(3000, 'P')));
    EXPECT_EQ(profile.GetString(kSettingsSection, "CommPort", "", 2048), std::string(2047, 'P'));
    EXPECT_EQ(profile.GetString(kSettingsSection, "Missing", "dflt", 2048), "dflt");
}

TEST_F(ProfileFolder, AFileThatCannotBeWrittenGivesTheCloseItsError) {
    // The settings file's path names a folder: nothing can be written there.
    ASSERT_TRUE(::CreateDirectoryA(path.c_str(), nullptr));
    TProfileWin32 profile(path);
    try {
        SaveSettings(profile, TSettings{});
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
}

// A save puts a whole new file in place: the lines of others, the order of the keys and the
// file's encoding stay, and no temporary file is left beside it.
TEST_F(ProfileFolder, ASaveKeepsOtherLinesKeyOrderAndEncoding) {
    const auto utf16 = [](const std::string& ascii) {
        std::string out = "\xFF\xFE";
        for (char c : ascii) out += std::string{c, '\0'};
        return out;
    };
    const std::string ansi = "; \xCF\xF0\xE8\xE2\xE5\xF2\r\n[Other]\r\nkeep=1\r\n";
    struct TCase {
        const char* name;
        std::string before, after;
    };
    const std::vector<TCase> cases = {
        {"ANSI", ansi + "[BRELVIA_SETUP]\r\nHotKey=5\r\nExtra=yes\r\n",
         ansi + "[BRELVIA_SETUP]\r\nHotKey=7\r\nExtra=yes\r\nRTS=1\r\n"},
        {"UTF-16LE", utf16("[Other]\r\nkeep=1\r\n[BRELVIA_SETUP]\r\nHotKey=5\r\n"),
         utf16("[Other]\r\nkeep=1\r\n[BRELVIA_SETUP]\r\nHotKey=7\r\nRTS=1\r\n")},
        // Forms that not every system reads as the save does: read as the save reads them.
        {"UTF-16LE without a mark", utf16("[BRELVIA_SETUP]\r\nHotKey=5\r\n").substr(2),
         utf16("[BRELVIA_SETUP]\r\nHotKey=7\r\nRTS=1\r\n").substr(2)},
        {"CR", "[Other]\rkeep=1\r[BRELVIA_SETUP]\rHotKey=5\r",
         "[Other]\rkeep=1\r[BRELVIA_SETUP]\rHotKey=7\rRTS=1\r"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write(path, c.before);
        TProfileWin32 profile(path);
        EXPECT_EQ(profile.GetString(kSettingsSection, "HotKey", "", 2048), "5");
        ASSERT_TRUE(profile.WriteString(kSettingsSection, "HotKey", "7"));
        ASSERT_TRUE(profile.WriteString(kSettingsSection, "RTS", "1"));
        EXPECT_EQ(FileText(), c.before) << "written before the flush";
        ASSERT_TRUE(profile.Flush());
        EXPECT_EQ(FileText(), c.after);
        EXPECT_FALSE(Present(TemporaryPath(path)));
        EXPECT_EQ(TProfileWin32(path).GetString(kSettingsSection, "RTS", "", 2048), "1");
    }
}

// A file the save cannot decode says so, and no write changes it.
TEST_F(ProfileFolder, AFileThatCannotBeDecodedIsNotReadable) {
    const std::string cut = std::string("\xFF\xFE[\0B\0]\0\r", 8) + "x";  // cut by a byte
    Write(path, cut);
    TProfileWin32 profile(path);
    EXPECT_FALSE(profile.Readable());
    EXPECT_FALSE(profile.WriteString(kSettingsSection, "RTS", "1"));
    EXPECT_EQ(FileText(), cut);
    Write(path, "[BRELVIA_SETUP]\r\nRTS=1\r\n");
    EXPECT_TRUE(TProfileWin32(path).Readable());
}

TEST_F(ProfileFolder, ALeftoverTemporaryFileIsRemovedAtStartAndNeverRead) {
    Write(path, "[BRELVIA_SETUP]\r\nRTS=1\r\n");
    Write(TemporaryPath(path), "[BRELVIA_SETUP]\r\nRTS=0\r\nDT");  // cut short by a kill
    TProfileWin32 profile(path);
    EXPECT_FALSE(Present(TemporaryPath(path)));
    EXPECT_EQ(profile.GetString(kSettingsSection, "RTS", "", 2048), "1");
    // A folder of that name is nobody's leftover: it stays, and a save cannot go through it.
    ASSERT_TRUE(::CreateDirectoryA(TemporaryPath(path).c_str(), nullptr));
    TProfileWin32 again(path);
    EXPECT_TRUE(Present(TemporaryPath(path)));
    EXPECT_THROW(SaveSettings(again, TSettings{}), Exception);
    EXPECT_EQ(FileText(), "[BRELVIA_SETUP]\r\nRTS=1\r\n");
}

// A file that cannot be replaced (another program holds it open and shares no deletion) fails
// the save and stays whole, with nothing left beside it.
TEST_F(ProfileFolder, AFileThatCannotBeReplacedStaysWhole) {
    Write(path, "[BRELVIA_SETUP]\r\nRTS=1\r\n");
    const HANDLE held = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    TProfileWin32 profile(path);
    EXPECT_THROW(SaveSettings(profile, TSettings{}), Exception);
    ::CloseHandle(held);
    EXPECT_EQ(FileText(), "[BRELVIA_SETUP]\r\nRTS=1\r\n");
    EXPECT_FALSE(Present(TemporaryPath(path)));
}

// A file the operator made read-only is protected from us too: the save fails with the close's
// error, and the file keeps its text and its attribute, whether it was read-only before the
// program read it or became so while it ran.
TEST_F(ProfileFolder, AReadOnlyFileIsAFailedSaveAndStaysAsItWas) {
    const std::string before = "[BRELVIA_SETUP]\r\nRTS=1\r\n";
    for (const bool beforeTheRead : {true, false}) {
        SCOPED_TRACE(beforeTheRead ? "read-only before the read" : "made read-only after it");
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        Write(path, before);
        if (beforeTheRead) {
            ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        TProfileWin32 profile(path);
        ASSERT_TRUE(profile.WriteString(kSettingsSection, "RTS", "0"));
        if (!beforeTheRead) {
            ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        EXPECT_FALSE(profile.Flush());
        EXPECT_EQ(FileText(), before);
        EXPECT_TRUE(::GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY);
        EXPECT_FALSE(Present(TemporaryPath(path)));
        try {
            SaveSettings(profile, TSettings{});
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
        }
        EXPECT_EQ(FileText(), before);
    }
}

}  // namespace
}  // namespace brelvia
