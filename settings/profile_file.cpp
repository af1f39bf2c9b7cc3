#include "settings/profile_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "settings/ini_text.h"

namespace brelvia {

namespace {

enum class ReadResult { Ok, Missing, Failed };

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The whole file. O_NONBLOCK keeps a FIFO or device under the name from blocking the open;
// anything but a regular file counts as unreadable.
ReadResult ReadWhole(const std::string& path, std::string& text, mode_t& mode) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ReadResult::Failed;
    }
    mode = st.st_mode & 07777;
    text.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return ReadResult::Failed;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return ReadResult::Ok;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the missing folders of `dir`, private to the user as the config folders are.
bool MakeFolders(const std::string& dir) {
    for (size_t pos = dir.find('/', 1);; pos = dir.find('/', pos + 1)) {
        const std::string part = dir.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (pos == std::string::npos) break;
    }
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Durability of the rename itself; a folder that cannot be synced changes nothing else.
void SyncFolder(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Replaces `path` by a file holding `text`, so that a crash leaves either the old file or the new
// one, never half of one: a temporary file beside it is written, synced and renamed over it.
bool ReplaceFile(const std::string& path, const std::string& text, std::optional<mode_t> mode) {
    const std::string temp = path + ".tmp";
    const int fd = open(temp.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    bool ok = (!mode || fchmod(fd, *mode) == 0) && WriteAll(fd, text) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    SyncFolder(Folder(path));
    return true;
}

// A settings file that is a symbolic link (kept with the user's dotfiles, say) stays one: the
// file it points to is the one replaced.
std::string ResolveLink(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.config";
    const passwd* pw = getpwuid(getuid());
    return std::string(pw && pw->pw_dir ? pw->pw_dir : "") + "/.config";
}

}  // namespace

std::string SettingsPath(const std::string& exeDir) {
    const std::string sep = (!exeDir.empty() && exeDir.back() == '/') ? "" : "/";
    const std::string beside = exeDir + sep + "ptt.ini";
    if (IsRegularFile(beside)) return beside;
    return ConfigHome() + "/brelvia/ptt.ini";
}

TProfileFile::TProfileFile(std::string path) : FPath(std::move(path)) {}

bool TProfileFile::Exists() const {
    return IsRegularFile(FPath);
}

std::string TProfileFile::GetString(const std::string& section, const std::string& key,
                                    const std::string& def, size_t bufferSize) {
    std::string text;
    mode_t mode = 0;
    std::string value = def;
    if (ReadWhole(FPath, text, mode) == ReadResult::Ok) {
        if (auto found = ini::Lookup(text, section, key)) value = std::move(*found);
    }
    // The caller gets a C string in a buffer of bufferSize characters, as on Windows.
    value = value.substr(0, value.find('\0'));
    return value.substr(0, bufferSize == 0 ? 0 : bufferSize - 1);
}

// The whole file is rewritten by each write, so a failure is reported by the write that met it.
bool TProfileFile::WriteString(const std::string& section, const std::string& key,
                               const std::string& value) {
    if (!ini::Storable(section, key, value)) return false;
    const std::string target = ResolveLink(FPath);
    std::string text;
    mode_t mode = 0;
    switch (ReadWhole(target, text, mode)) {
        case ReadResult::Failed:
            return false;
        case ReadResult::Missing:
            if (!MakeFolders(Folder(target))) return false;
            return ReplaceFile(target, ini::Assign("", section, key, value), std::nullopt);
        case ReadResult::Ok:
            break;
    }
    return ReplaceFile(target, ini::Assign(text, section, key, value), mode);
}

// Every WriteString has already reached the disk.
void TProfileFile::Flush() {}

}  // namespace brelvia
