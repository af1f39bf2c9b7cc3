// The single-instance lock on Linux: an exclusive flock on a per-user file. The kernel drops the
// lock when the process ends, however it ends. Beside it, the socket over which a second start
// asks the running copy to show its window.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/instance.h"
#include "app/instance_posix.h"

namespace brelvia {
namespace {

// A folder only this user can enter: $XDG_RUNTIME_DIR, or a private folder in /tmp that we
// create and check (owner and mode), so that another user can neither take nor fake our lock.
std::string LockDir() {
    if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d) return d;
    std::string dir = "/tmp/brelvia-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return dir;
}

std::string FileName(const std::string& name, const char* suffix = ".lock") {
    std::string out;
    for (char c : name) out += (c == '/' || c == ' ') ? '_' : c;
    return out + suffix;
}

// The socket's address, false where there is no private folder or the path is too long.
bool SocketAddress(const std::string& name, sockaddr_un& addr) {
    const std::string dir = LockDir();
    if (dir.empty()) return false;
    const std::string path = dir + "/" + FileName(name, ".sock");
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool PeerIsThisUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

// A connection of this user is the request to show; the running copy answers with this byte.
// The asking side sends nothing, so no unread data can turn the close into a reset.
constexpr char kShown = 'K';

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

int ListenForShowRequests(const std::string& name) {
    sockaddr_un addr;
    if (!SocketAddress(name, addr)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // The caller holds the lock, so whatever lies under this name is left from a dead copy.
    unlink(addr.sun_path);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        chmod(addr.sun_path, 0600) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool AcceptShowRequest(int listenFd) {
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return false;
    const bool mine = PeerIsThisUser(fd);
    if (mine) {
        [[maybe_unused]] ssize_t n = send(fd, &kShown, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    close(fd);
    return mine;
}

bool AskRunningCopyToShow(const std::string& name, int timeoutMs) {
    sockaddr_un addr;
    if (!SocketAddress(name, addr)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answered = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && PeerIsThisUser(fd)) {
        pollfd p{fd, POLLIN, 0};
        char reply = 0;
        answered = poll(&p, 1, timeoutMs) == 1 && recv(fd, &reply, 1, 0) == 1 && reply == kShown;
    }
    close(fd);
    return answered;
}

}  // namespace brelvia
