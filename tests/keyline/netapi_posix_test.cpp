// The POSIX connection to rigctld against a listening socket of the test's own: a line each way,
// a refused connection, and a connection the other end has closed.
#include "keyline/netapi_posix.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brelvia {
namespace {

// A listening socket on a free localhost port; connections complete in its backlog, so no
// thread is needed to accept them.
class Listener : public ::testing::Test {
public:
    void SetUp() override {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(listen(fd, 4), 0);
        socklen_t size = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
    }
    void TearDown() override { close(fd); }
    int Accept() { return accept(fd, nullptr, nullptr); }

    int fd = -1;
    int port = 0;
    TNetApiPosix net;
};

TEST_F(Listener, SendsALineAndReadsTheAnswer) {
    const TSocket s = net.Connect("127.0.0.1", port, 1000);
    ASSERT_NE(s, kNoSocket);
    const int server = Accept();
    ASSERT_TRUE(net.Send(s, "T 1\n"));
    char got[8] = {};
    ASSERT_EQ(recv(server, got, 4, MSG_WAITALL), 4);
    EXPECT_STREQ(got, "T 1\n");
    EXPECT_FALSE(net.Lost(s));
    ASSERT_EQ(send(server, "RPRT 0\r\nRPRT -9\n", 16, 0), 16);
    std::string line;
    ASSERT_TRUE(net.ReadLine(s, 1000, line));
    EXPECT_EQ(line, "RPRT 0");
    ASSERT_TRUE(net.ReadLine(s, 1000, line));
    EXPECT_EQ(line, "RPRT -9");
    // No answer: the wait ends at its time-out.
    EXPECT_FALSE(net.ReadLine(s, 10, line));
    close(server);
    EXPECT_TRUE(net.Lost(s));
    EXPECT_FALSE(net.ReadLine(s, 1000, line));
    net.Close(s);
}

// A peer that sends without end, or a line longer than any answer, holds nobody: the reading
// stops at the size limit; a line within it is read whole.
TEST_F(Listener, AnAnswerLineLongerThanTheLimitIsNoAnswer) {
    for (const size_t size : {kMaxLineBytes - 1, kMaxLineBytes, 64 * kMaxLineBytes}) {
        SCOPED_TRACE(size);
        const TSocket s = net.Connect("127.0.0.1", port, 1000);
        ASSERT_NE(s, kNoSocket);
        const int server = Accept();
        const std::string text = std::string(size, 'x') + "\n";
        // The kernel holds a few hundred KiB: the whole flood waits to be read.
        ASSERT_EQ(send(server, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
        std::string line;
        EXPECT_EQ(net.ReadLine(s, 1000, line), size < kMaxLineBytes);
        EXPECT_LE(line.size(), kMaxLineBytes);
        net.Close(s);
        close(server);
    }
}

TEST_F(Listener, ARefusedConnectionAndAnUnknownHostGiveNoSocket) {
    close(fd);  // the port is free again: nobody listens
    fd = -1;
    EXPECT_EQ(net.Connect("127.0.0.1", port, 1000), kNoSocket);
    EXPECT_EQ(net.Connect("no-such-host.invalid", port, 1000), kNoSocket);
}

}  // namespace
}  // namespace brelvia
