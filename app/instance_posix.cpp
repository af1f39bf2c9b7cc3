// The single-instance lock on Linux: an exclusive flock on a per-user file in a folder no other
// user can write into; where there is none, the program does not run. The kernel drops the lock
// when the process ends, however it ends. Beside it, the socket over which a second start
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
#include <vector>

#include "app/instance.h"
#include "app/instance_posix.h"

namespace brelvia {
namespace {

// Whether `dir` is a folder of this user that no one else can write into: then no other user
// can take our lock's name or plant a file under it.
bool IsPrivateFolder(const std::string& dir) {
    struct stat st {};
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Where the lock may live, in order: $XDG_RUNTIME_DIR; a folder of ours in /tmp, made private
// here; the user's cache folder. Only those that are private folders of this user count.
std::vector<std::string> LockFolders() {
    std::vector<std::string> out;
    if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d == '/') out.emplace_back(d);
    const std::string tmp = "/tmp/brelvia-" + std::to_string(getuid());
    mkdir(tmp.c_str(), 0700);
    out.push_back(tmp);
    std::string cache;
    if (const char* c = std::getenv("XDG_CACHE_HOME"); c && *c == '/') {
        cache = c;
    } else if (const char* h = std::getenv("HOME"); h && *h == '/') {
        cache = std::string(h) + "/.cache";
    }
    if (!cache.empty()) {
        mkdir(cache.c_str(), 0700);
        cache += "/brelvia";
        mkdir(cache.c_str(), 0700);
        out.push_back(cache);
    }
    std::erase_if(out, [](const std::string& dir) { return !IsPrivateFolder(dir); });
    return out;
}

std::string FileName(const std::string& name, const char* suffix = ".lock") {
    std::string out;
    for (char c : name) out += (c == '/' || c == ' ') ? '_' : c;
    return out + suffix;
}

// The lock file of `name` in `dir`, opened (created if need be), or -1.
int OpenLock(const std::string& dir, const std::string& name) {
    const std::string path = dir + "/" + FileName(name);
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// The first private folder in which the lock of `name` can be opened, with the descriptor of the
// opened lock in `fd`; empty (and -1) where there is none. Every copy of this user with the same
// environment comes to the same folder.
std::string InstanceFolder(const std::string& name, int& fd) {
    for (const std::string& dir : LockFolders()) {
        fd = OpenLock(dir, name);
        if (fd >= 0) return dir;
    }
    fd = -1;
    return {};
}

// The socket's address, false where there is no private folder or the path is too long.
bool SocketAddress(const std::string& name, sockaddr_un& addr) {
    int fd = -1;
    const std::string dir = InstanceFolder(name, fd);
    if (fd >= 0) close(fd);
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

TInstanceLock TakeInstanceLock(const std::string& name) {
    // Deliberately never closed once taken: the lock must live as long as the process.
    int fd = -1;
    if (InstanceFolder(name, fd).empty()) return TInstanceLock::NoSafePlace;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return TInstanceLock::Taken;
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? TInstanceLock::Held : TInstanceLock::NoSafePlace;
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
