// Sockets: connect with a deadline, time-outs as struct timeval, broken pipes.
#include "platform/socket_handle.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/loopback_servers.h"

using namespace probetest;

namespace {

// Runs real sockets against loopback servers to check handle ownership, kernel time-out values,
// the outcomes of a connect with a deadline, and writes to a peer that has reset. The connect
// tests share one helper, which opens a fresh socket, turns a relative time-out into an absolute
// deadline on the monotonic clock, and passes the error and elapsed time out through optional
// pointers. The interruption test swaps the process-wide SIGUSR1 handler and puts it back before
// its checks.
ConnectOutcome connectTo(std::uint16_t port, int timeoutMs, int* error = nullptr, std::int64_t* elapsed = nullptr)
{
    SocketHandle socket = SocketHandle::open(AF_INET, SOCK_STREAM, 0, true);
    EXPECT_TRUE(socket.valid());
    const sockaddr_in address = loopbackAddress("127.0.0.1", port);
    const std::int64_t start = monotonicMillis();
    const ConnectOutcome outcome = connectWithDeadline(socket.get(), reinterpret_cast<const sockaddr*>(&address),
                                                       sizeof address, start + timeoutMs, error);
    if (elapsed != nullptr)
        *elapsed = monotonicMillis() - start;
    return outcome;
}

TEST(SocketHandleTest, OpensCloseOnExecAndOwns)
{
    SocketHandle socket = SocketHandle::open(AF_INET, SOCK_STREAM, 0);
    ASSERT_TRUE(socket.valid());
    EXPECT_NE(::fcntl(socket.get(), F_GETFD) & FD_CLOEXEC, 0);
    // Kept as a plain number, because the last check asks the kernel about the descriptor after no
    // handle holds it any more.
    const int fd = socket.get();
    SocketHandle moved = std::move(socket);
    EXPECT_FALSE(socket.valid());
    EXPECT_EQ(moved.get(), fd);
    moved.close();
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "closed with its owner";
}

TEST(SocketHandleTest, TimeOutsAreTimevals)
{
    SocketHandle socket = SocketHandle::open(AF_INET, SOCK_DGRAM, 0);
    ASSERT_TRUE(socket.valid());
    struct Case {
        int ms;
        long sec;
        long usec;
    };
    // 2500 ms splits into 2 s and 500000 us. Zero and negative values are expected to become 1 ms.
    for (const Case c : {Case{2500, 2, 500000}, Case{5000, 5, 0}, Case{0, 0, 1000}, Case{-3, 0, 1000}}) {
        SCOPED_TRACE(c.ms);
        ASSERT_TRUE(socket.setReceiveTimeout(c.ms));
        ASSERT_TRUE(socket.setSendTimeout(c.ms));
        for (int option : {SO_RCVTIMEO, SO_SNDTIMEO}) {
            timeval tv{};
            socklen_t length = sizeof tv;
            ASSERT_EQ(::getsockopt(socket.get(), SOL_SOCKET, option, &tv, &length), 0);
            EXPECT_EQ(tv.tv_sec, c.sec);
            // The kernel keeps jiffies; allow its rounding.
            EXPECT_NEAR(static_cast<double>(tv.tv_usec), static_cast<double>(c.usec), 4000.0);
            // Needed beside the check above: for the 1000 us cases its 4000 us tolerance would let
            // a zero through.
            EXPECT_FALSE(tv.tv_sec == 0 && tv.tv_usec == 0) << "zero would mean no time-out";
        }
    }
}

TEST(ConnectWithDeadlineTest, ConnectedRefusedAndTimedOut)
{
    TcpServer open([](const Connection&) {});
    // Starts at -1 so that the 0 expected after a connect shows the value was really written.
    int error = -1;
    EXPECT_EQ(connectTo(open.port(), 2000, &error), ConnectOutcome::Connected);
    EXPECT_EQ(error, 0);

    // Refused shows as writable on Linux; it must never read as connected.
    EXPECT_EQ(connectTo(closedPort(), 2000, &error), ConnectOutcome::Refused);
    EXPECT_EQ(error, ECONNREFUSED);

    UnansweredTcpServer unanswered;
    std::int64_t elapsed = 0;
    EXPECT_EQ(connectTo(unanswered.port(), 400, &error, &elapsed), ConnectOutcome::TimedOut);
    // The lower bound catches a wait that ends early; the upper one catches a missed deadline and
    // still leaves room for a loaded machine.
    EXPECT_GE(elapsed, 380);
    EXPECT_LT(elapsed, 2000);
}

TEST(ConnectWithDeadlineTest, InterruptedWaitGoesOnWithTheTimeLeft)
{
    // A signal with a handler (no SA_RESTART) interrupts poll(2) in the
    // middle of the wait; the wait must resume, not give up or start over.
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
    UnansweredTcpServer unanswered;
    // Taken here because pthread_self() inside the lambda would name the interrupter, and the
    // signal has to reach the thread that waits.
    const pthread_t self = ::pthread_self();
    std::thread interrupter([self] {
        // Five signals about 60 ms apart arrive between roughly 60 and 300 ms, well inside the 600
        // ms wait.
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            ::pthread_kill(self, SIGUSR1);
        }
    });
    std::int64_t elapsed = 0;
    const ConnectOutcome outcome = connectTo(unanswered.port(), 600, nullptr, &elapsed);
    // Join before restoring the old action: a SIGUSR1 still to come would otherwise meet the
    // default one, which ends the process.
    interrupter.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(outcome, ConnectOutcome::TimedOut);
    EXPECT_GE(elapsed, 580);
    EXPECT_LT(elapsed, 2000);
}

TEST(BrokenPipeTest, WritingToAResetPeerDoesNotKillTheProcess)
{
    // The plain write() below has no per-call flag to hold back SIGPIPE, whose default action ends
    // the process, so the signal must be ignored beforehand.
    ignoreBrokenPipeSignal();
    TcpServer closer([](const Connection& c) {
        // Close with a reset: linger on, time zero.
        linger l{1, 0};
        ::setsockopt(c.fd(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    });
    SocketHandle socket = SocketHandle::open(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopbackAddress("127.0.0.1", closer.port());
    ASSERT_EQ(::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Wait for the reset to arrive.
    pollfd entry{socket.get(), POLLIN, 0};
    ::poll(&entry, 1, 2000);
    char byte = 'x';
    ssize_t result = 0;
    // Stops at the first failure, so a send that still succeeds is tolerated up to twice.
    for (int i = 0; i < 3 && result >= 0; ++i)
        result = sendNoSignal(socket.get(), &byte, 1);
    EXPECT_LT(result, 0);
    // A plain write, as the TLS library does it, must not end the process either.
    for (int i = 0; i < 3; ++i)
        result = ::write(socket.get(), &byte, 1);
    EXPECT_LT(result, 0);
    // A pending reset is reported once as ECONNRESET; writes after that get EPIPE.
    EXPECT_TRUE(errno == EPIPE || errno == ECONNRESET) << errno;
}

}  // namespace
