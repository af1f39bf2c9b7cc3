#include "keyline/netapi_posix.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>

#include "keyline/netlookup.h"

namespace brelvia {

namespace {

using TClock = std::chrono::steady_clock;

int ToFd(TSocket s) {
    return (s >= 0 && s <= INT_MAX) ? static_cast<int>(s) : -1;
}

int MsLeft(TClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd` until the deadline; true when one came.
bool WaitFor(int fd, short events, TClock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, MsLeft(deadline));
        if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (n == 0 || errno != EINTR) return false;
    }
}

int ConnectOne(const addrinfo& a, TClock::time_point deadline) {
    const int fd = socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) return -1;
    if (connect(fd, a.ai_addr, a.ai_addrlen) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (!WaitFor(fd, POLLOUT, deadline) ||
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        close(fd);
        return -1;
    }
    // Each command is one short line that should leave at once.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

}  // namespace

TSocket TNetApiPosix::Connect(const std::string& host, int port, int timeoutMs) {
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    const TAddresses found = LookUpHost(host, port, timeoutMs);
    int fd = -1;
    for (const addrinfo* a = found.get(); a != nullptr && fd < 0 && MsLeft(deadline) > 0;
         a = a->ai_next)
        fd = ConnectOne(*a, deadline);
    return fd < 0 ? kNoSocket : fd;
}

bool TNetApiPosix::Send(TSocket s, const std::string& text) {
    const int fd = ToFd(s);
    size_t sent = 0;
    const auto deadline = TClock::now() + std::chrono::milliseconds(1000);
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool TNetApiPosix::ReadLine(TSocket s, int timeoutMs, std::string& line) {
    const int fd = ToFd(s);
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    line.clear();
    // Byte by byte: an answer is a few bytes, and nothing after its line end is taken away.
    // A peer that trickles or floods is held to the deadline and the size all the same.
    for (;;) {
        if (line.size() >= kMaxLineBytes || MsLeft(deadline) == 0) return false;
        char c = 0;
        const ssize_t n = recv(fd, &c, 1, 0);
        if (n == 1) {
            if (c == '\n') break;
            line += c;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, POLLIN, deadline)) return false;
        } else {
            return false;  // closed by the other end, or failed
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool TNetApiPosix::Lost(TSocket s) {
    const int fd = ToFd(s);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) < 0) return errno != EINTR;
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
    if ((p.revents & POLLIN) == 0) return false;
    // Something to read while no command waits: the end of the connection, or text nobody
    // asked for, which is dropped so the next answer is read in its place.
    char bytes[256];
    const ssize_t n = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void TNetApiPosix::Close(TSocket s) {
    if (ToFd(s) >= 0) close(ToFd(s));
}

}  // namespace brelvia
