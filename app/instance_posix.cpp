// The single-instance lock on Linux: an exclusive flock on a per-user file. The kernel drops the
// lock when the process ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "app/instance.h"

namespace brelvia {
namespace {

// A folder only this user can enter: $XDG_RUNTIME_DIR, or a private folder in /tmp that we
// create and check (owner and mode), so that another user can neither take nor fake our lock.
std::string LockDir() {
    if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d) return d;
    const std::string dir = "/tmp/brelvia-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    struct stat st{};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return dir;
}

std::string FileName(const std::string& name) {
    std::string out;
    for (char c : name) out += (c == '/' || c == ' ') ? '_' : c;
    return out + ".lock";
}

}  // namespace

bool TakeInstanceLock(const std::string& name) {
    const std::string dir = LockDir();
    if (dir.empty()) return true;  // no safe place for the lock: run as the first copy
    const std::string path = dir + "/" + FileName(name);
    // Deliberately never closed: the lock must live as long as the process.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return !held;
}

}  // namespace brelvia
