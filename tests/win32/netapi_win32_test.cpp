// The Winsock connection to rigctld against a listening socket of the test's own: a line each
// way, a refused connection, and a connection the other end has closed.
#include "keyline/netapi_win32.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace brelvia {
namespace {

// A listening socket on a free localhost port; connections complete in its backlog, so no
// thread is needed to accept them.
class Listener : public ::testing::Test {
public:
    void SetUp() override {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::listen(fd, 4), 0);
        int size = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
    }
    void TearDown() override {
        if (fd != INVALID_SOCKET) ::closesocket(fd);
    }

    TNetApiWin32 net;  // first: Winsock is started before the listener's socket
    SOCKET fd = INVALID_SOCKET;
    int port = 0;
};

TEST_F(Listener, SendsALineAndReadsTheAnswer) {
    const TSocket s = net.Connect("127.0.0.1", port, 1000);
    ASSERT_NE(s, kNoSocket);
    const SOCKET server = ::accept(fd, nullptr, nullptr);
    ASSERT_TRUE(net.Send(s, "T 1\n"));
    char got[8] = {};
    ASSERT_EQ(::recv(server, got, 4, MSG_WAITALL), 4);
    EXPECT_STREQ(got, "T 1\n");
    EXPECT_FALSE(net.Lost(s));
    ASSERT_EQ(::send(server, "RPRT 0\r\nRPRT -9\n", 16, 0), 16);
    std::string line;
    ASSERT_TRUE(net.ReadLine(s, 1000, line));
    EXPECT_EQ(line, "RPRT 0");
    ASSERT_TRUE(net.ReadLine(s, 1000, line));
    EXPECT_EQ(line, "RPRT -9");
    EXPECT_FALSE(net.ReadLine(s, 10, line));
    ::closesocket(server);
    EXPECT_TRUE(net.Lost(s));
    net.Close(s);
}

TEST_F(Listener, ARefusedConnectionGivesNoSocket) {
    ::closesocket(fd);
    fd = INVALID_SOCKET;
    EXPECT_EQ(net.Connect("127.0.0.1", port, 1000), kNoSocket);
}

}  // namespace
}  // namespace brelvia
