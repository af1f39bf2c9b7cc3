#include "settings/profile_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>

#include "settings/ini_encoding.h"
#include "settings/ini_text.h"

namespace brelvia {

namespace {

enum class ReadResult { Ok, Missing, Failed };

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The whole file, when it is a regular one. Whatever else bears the name (a device, a FIFO, a
// folder) is never opened: opening a serial device alone raises its lines.
ReadResult ReadWhole(const std::string& path, std::string& bytes, mode_t& mode) {
    struct stat before {};
    if (stat(path.c_str(), &before) != 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    if (!S_ISREG(before.st_mode)) return ReadResult::Failed;
    // O_NONBLOCK and O_NOCTTY in case the name was swapped for something else meanwhile; the
    // check after the open then refuses it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ReadResult::Failed;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != before.st_ino ||
        st.st_dev != before.st_dev) {
        close(fd);
        return ReadResult::Failed;
    }
    mode = st.st_mode & 07777;
    bytes.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return ReadResult::Failed;
        }
        bytes.append(buf, static_cast<size_t>(n));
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

// A settings file that is a symbolic link (kept with the user's dotfiles, say) stays one: the
// file it points to is the one read and replaced. Nothing when the link leads nowhere.
std::optional<std::string> Target(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.config";
    const passwd* pw = getpwuid(getuid());
    return std::string(pw && pw->pw_dir ? pw->pw_dir : "") + "/.config";
}

// The file's text as the INI reader sees it; nothing when it cannot be read or decoded.
std::optional<std::string> ReadText(const std::string& path) {
    std::string bytes;
    mode_t mode = 0;
    if (ReadWhole(path, bytes, mode) != ReadResult::Ok) return std::nullopt;
    std::optional<ini::TDecoded> decoded = ini::Decode(bytes);
    if (!decoded) return std::nullopt;
    return std::move(decoded->text);
}

}  // namespace

bool TAtomicReplacer::Replace(const std::string& path, const std::string& bytes,
                              std::optional<mode_t> mode) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
    // A temporary file left by a crash is not reused: the new one is made afresh, never
    // through a link or onto anything that is already there.
    const std::string temp = TemporaryPath(path);
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = (!mode || fchmod(fd, *mode) == 0) && WriteAll(fd, bytes) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    SyncFolder(Folder(path));
    return true;
}

std::string SettingsPath(const std::string& exeDir) {
    const std::string sep = (!exeDir.empty() && exeDir.back() == '/') ? "" : "/";
    std::string beside = exeDir + sep + "ptt.ini";
    if (IsRegularFile(beside)) return beside;
    return ConfigHome() + "/brelvia/ptt.ini";
}

std::string ReadSettingsValue(const std::string& path, const std::string& section,
                              const std::string& key) {
    const std::optional<std::string> text = ReadText(path);
    if (!text) return {};
    std::string value = ini::Lookup(*text, section, key).value_or(std::string());
    return value.substr(0, value.find('\0'));
}

TProfileFile::TProfileFile(std::string path) : FPath(std::move(path)), FReplacer(FOwnReplacer) {
    RemoveLeftover();
}

TProfileFile::TProfileFile(std::string path, IFileReplacer& replacer)
    : FPath(std::move(path)), FReplacer(replacer) {
    RemoveLeftover();
}

void TProfileFile::RemoveLeftover() {
    // Only what a save of ours leaves: a regular file of that name.
    if (const std::optional<std::string> target = Target(FPath)) {
        const std::string temp = TemporaryPath(*target);
        struct stat st {};
        if (lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(temp.c_str());
    }
}

bool TProfileFile::Exists() const {
    return IsRegularFile(FPath);
}

std::string TProfileFile::GetString(const std::string& section, const std::string& key,
                                    const std::string& def, size_t bufferSize) {
    const std::string* pending = FEdits.Pending();
    return ProfileValue(pending ? std::optional<std::string>(*pending) : ReadText(FPath), section,
                        key, def, bufferSize);
}

IProfileStore::TRead TProfileFile::ReadForSave(std::string& bytes) {
    const std::optional<std::string> target = Target(FPath);
    if (!target) return TRead::Failed;
    FTarget = *target;
    FMode.reset();
    FCreate = false;
    mode_t mode = 0;
    switch (ReadWhole(FTarget, bytes, mode)) {
        case ReadResult::Failed:
            return TRead::Failed;
        case ReadResult::Missing:
            FCreate = true;
            return TRead::Missing;
        case ReadResult::Ok:
            break;
    }
    FMode = mode;
    return TRead::Ok;
}

bool TProfileFile::Replace(const std::string& bytes) {
    if (FCreate && !MakeFolders(Folder(FTarget))) return false;
    return FReplacer.Replace(FTarget, bytes, FMode);
}

// The write goes into the text in memory; a failure drops every write since the last flush.
bool TProfileFile::WriteString(const std::string& section, const std::string& key,
                               const std::string& value) {
    return FEdits.Write(section, key, value);
}

// One replacement of the file with every write since the last flush.
bool TProfileFile::Flush() {
    return FEdits.Flush();
}

}  // namespace brelvia
