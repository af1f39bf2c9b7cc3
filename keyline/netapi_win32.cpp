/*
 * Makes TCP connections through Winsock and exchanges text lines on them, each wait held to a
 * deadline. Connect gets addresses from LookUpHost and hands back the first socket that connects,
 * already non-blocking. Send and ReadLine rely on that: they try the transfer first and call
 * WaitFor only when Winsock answers that it would block. The object remembers only whether Winsock
 * started, so the caller keeps the socket and passes it to Close.
 */
#include "keyline/netapi_win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>

#include "keyline/netlookup.h"

namespace brelvia {

namespace {

using TClock = std::chrono::steady_clock;

SOCKET ToSocket(TSocket s) {
    return static_cast<SOCKET>(s);
}

// Never negative, so an expired deadline makes select look once without waiting; less than one
// millisecond counts as expired too.
long MsLeft(TClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return left > 0 ? static_cast<long>(left) : 0;
}

// Waits until `s` can be read (or written) or has failed, until the deadline.
bool WaitFor(SOCKET s, bool write, TClock::time_point deadline) {
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    // Winsock reports a refused non-blocking connect in this set, not as writable; without it the
    // wait would run on to the deadline.
    FD_SET(s, &failed);
    const long ms = MsLeft(deadline);
    // 1500 ms becomes 1 s and 500000 microseconds.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    const int n = ::select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &tv);
    return n > 0 && FD_ISSET(s, &ready) && !FD_ISSET(s, &failed);
}

SOCKET ConnectOne(const addrinfo& a, TClock::time_point deadline) {
    SOCKET s = ::socket(a.ai_family, a.ai_socktype, a.ai_protocol);
    if (s == INVALID_SOCKET) return s;
    // Set before connect, so that connect returns at once and WaitFor bounds the wait.
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    if ((::connect(s, a.ai_addr, static_cast<int>(a.ai_addrlen)) != 0 &&
         ::WSAGetLastError() != WSAEWOULDBLOCK) ||
        !WaitFor(s, true, deadline)) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    const BOOL on = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return s;
}

}  // namespace

TNetApiWin32::TNetApiWin32() {
    WSADATA data;
    FStarted = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

TNetApiWin32::~TNetApiWin32() {
    if (FStarted) ::WSACleanup();
}

TSocket TNetApiWin32::Connect(const std::string& host, int port, int timeoutMs) {
    if (!FStarted) return kNoSocket;
    // Taken before the look-up: of 3000 ms, a look-up of 1200 leaves 1800 for all the addresses
    // together.
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    const TAddresses found = LookUpHost(host, port, timeoutMs);
    SOCKET s = INVALID_SOCKET;
    for (const addrinfo* a = found.get(); a && s == INVALID_SOCKET && MsLeft(deadline) > 0;
         a = a->ai_next)
        s = ConnectOne(*a, deadline);
    return s == INVALID_SOCKET ? kNoSocket : static_cast<TSocket>(s);
}

bool TNetApiWin32::Send(TSocket s, const std::string& text) {
    // One second for the whole text, not for each piece sent.
    const auto deadline = TClock::now() + std::chrono::milliseconds(1000);
    size_t sent = 0;
    while (sent < text.size()) {
        const int n =
            ::send(ToSocket(s), text.data() + sent, static_cast<int>(text.size() - sent), 0);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) {
            if (!WaitFor(ToSocket(s), true, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool TNetApiWin32::ReadLine(TSocket s, int timeoutMs, std::string& line) {
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    line.clear();
    // A peer that trickles or floods is held to the deadline and the size all the same.
    for (;;) {
        // Checked for each byte, since a peer with bytes always ready never brings the loop to
        // WaitFor.
        if (line.size() >= kMaxLineBytes || MsLeft(deadline) == 0) return false;
        char c = 0;
        // One byte at a time, as nothing is buffered here: what follows the line end stays in the
        // socket for the next call.
        const int n = ::recv(ToSocket(s), &c, 1, 0);
        if (n == 1) {
            if (c == '\n') break;
            line += c;
        } else if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) {
            if (!WaitFor(ToSocket(s), false, deadline)) return false;
        } else {
            return false;
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool TNetApiWin32::Lost(TSocket s) {
    if (!WaitFor(ToSocket(s), false, TClock::now())) return false;
    // Readable while no command waits: the end of the connection, or text nobody asked for.
    char bytes[256];
    // Zero means the other end closed. Text that has come is dropped, so a call between Send and
    // ReadLine could lose the answer.
    const int n = ::recv(ToSocket(s), bytes, sizeof bytes, 0);
    return n == 0 || (n == SOCKET_ERROR && ::WSAGetLastError() != WSAEWOULDBLOCK);
}

void TNetApiWin32::Close(TSocket s) {
    ::closesocket(ToSocket(s));
}

}  // namespace brelvia
