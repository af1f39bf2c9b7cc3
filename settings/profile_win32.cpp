/*
 * Keeps the settings in a Windows file, reading values through the system's profile functions and
 * saving through TProfileEdits. A write lands in FEdits, which calls back into ReadForSave at the
 * start of a save and into Replace at the flush. ReadForSave must run before Replace, because it
 * leaves in FAttributes what the new file is created with. Reads look at waiting writes first,
 * then at text the system might read differently, and only then ask the system.
 */
#include "settings/profile_win32.h"

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace brelvia {

namespace {

// What a file's own attributes say beyond its contents, kept across a save. Read-only is not
// among them: a read-only file is not replaced at all.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

bool IsFile(DWORD attr) {
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// A file the operator made read-only. Wine's move replaces one all the same (Windows refuses),
// so the save asks itself, as late as it can.
bool ReadOnly(const std::string& path) {
    const DWORD attr = ::GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would
    // count as read-only and could never be created.
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY);
}

bool WriteAll(HANDLE h, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        // WriteFile takes a 32-bit count, so the data goes out in pieces of at most 1 MiB:
        // 2,500,000 bytes become 1,048,576 twice and then 402,848.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        if (!::WriteFile(h, bytes.data() + done, chunk, &n, nullptr) || n == 0) return false;
        done += n;
    }
    return true;
}

bool ReadAll(HANDLE h, std::string& bytes) {
    bytes.clear();
    char buf[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(h, buf, sizeof buf, &n, nullptr)) return false;
        // A successful read of zero bytes is the end of the file.
        if (n == 0) return true;
        bytes.append(buf, n);
    }
}

}  // namespace

std::string ExeFolder() {
    std::vector<char> buf(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        // A path that fits returns its length without the terminator, so less than the buffer
        // size; a result equal to the size means it was cut, and 260 grows to 520.
        if (n < buf.size()) {
            std::string path(buf.data(), n);
            return path.substr(0, path.find_last_of("\\/") + 1);
        }
        buf.resize(buf.size() * 2);  // cut short: try a larger buffer
    }
}

TProfileWin32::TProfileWin32(std::string path) : FPath(std::move(path)) {
    // Only what a save of ours leaves: a file of that name, never a folder.
    const std::string temp = TemporaryPath(FPath);
    if (IsFile(::GetFileAttributesA(temp.c_str()))) ::DeleteFileA(temp.c_str());
}

bool TProfileWin32::Exists() const {
    return IsFile(::GetFileAttributesA(FPath.c_str()));
}

std::string TProfileWin32::GetString(const std::string& section, const std::string& key,
                                     const std::string& def, size_t bufferSize) {
    // Waiting writes come first, so a read in the middle of a save sees them and does not run
    // ReadForSave again through UnusualText.
    if (const std::string* pending = FEdits.Pending())
        return ProfileValue(*pending, section, key, def, bufferSize);
    if (std::optional<std::string> unusual = FEdits.UnusualText())
        return ProfileValue(unusual, section, key, def, bufferSize);
    // At least one character, so the terminator has room even for bufferSize 0; n does not count
    // it.
    std::vector<char> buf(bufferSize > 0 ? bufferSize : 1);
    const DWORD n =
        ::GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buf.data(),
                                   static_cast<DWORD>(buf.size()), FPath.c_str());
    return std::string(buf.data(), n);
}

bool TProfileWin32::WriteString(const std::string& section, const std::string& key,
                                const std::string& value) {
    return FEdits.Write(section, key, value);
}

bool TProfileWin32::Flush() {
    return FEdits.Flush();
}

IProfileStore::TRead TProfileWin32::ReadForSave(std::string& bytes) {
    const DWORD attr = ::GetFileAttributesA(FPath.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        FAttributes = 0;
        // Only a missing file in an existing folder counts as Missing. A missing folder reports a
        // different error and fails the save, since Replace creates no folders.
        return error == ERROR_FILE_NOT_FOUND ? TRead::Missing : TRead::Failed;
    }
    if (attr & FILE_ATTRIBUTE_DIRECTORY) return TRead::Failed;
    // Full sharing lets the read succeed while another program has the file open for writing, and
    // does not block a rename or delete meanwhile.
    const HANDLE h = ::CreateFileA(FPath.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return TRead::Failed;
    // A device name can be opened like a file, so the handle's type is checked before anything is
    // read from it.
    const bool ok = ::GetFileType(h) == FILE_TYPE_DISK && ReadAll(h, bytes);
    ::CloseHandle(h);
    FAttributes = attr & kKeptAttributes;
    return ok ? TRead::Ok : TRead::Failed;
}

bool TProfileWin32::Replace(const std::string& bytes) {
    // A temporary file left by a crash is not reused: the new one is made afresh.
    const std::string temp = TemporaryPath(FPath);
    if (IsFile(::GetFileAttributesA(temp.c_str()))) ::DeleteFileA(temp.c_str());
    // CREATE_NEW fails when the name is taken, hence the delete above. Share mode 0 keeps other
    // programs out until the file is complete.
    const HANDLE h = ::CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FAttributes ? FAttributes : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // The contents are flushed before the move, so the settings name never comes to stand for data
    // not yet written out.
    bool ok = WriteAll(h, bytes) && ::FlushFileBuffers(h);
    // CloseHandle stands on the left so that it runs even after a failed write; the unshared
    // handle must be gone before the move or the delete.
    ok = ::CloseHandle(h) && ok;
    ok = ok && !ReadOnly(FPath) &&
         ::MoveFileExA(temp.c_str(), FPath.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) ::DeleteFileA(temp.c_str());
    return ok;
}

std::optional<std::string> TProfileWin32::ToUtf8(const std::string& value) {
    // MultiByteToWideChar fails on a length of zero, so an empty value would otherwise be refused
    // as not convertible.
    if (value.empty()) return value;
    const int size = static_cast<int>(value.size());
    // Each conversion runs twice, first for the size and then for the data. Under code page 1252
    // the byte E9 becomes one wide character and then the two bytes C3 A9.
    const int wide = ::MultiByteToWideChar(CP_ACP, 0, value.data(), size, nullptr, 0);
    if (wide <= 0) return std::nullopt;
    std::wstring w(static_cast<size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, value.data(), size, w.data(), wide);
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace brelvia
