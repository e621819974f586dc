// ICMP echo: packet building and reply judging on crafted bytes, and real
// exchanges with 127.0.0.1 on both kinds of socket.
#include "platform/icmp_echo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <linux/capability.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/logger.h"
#include "scan/sensor.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Verdict = IcmpEcho::Verdict;

const std::uint8_t* payloadBytes()
{
    return reinterpret_cast<const std::uint8_t*>(IcmpEcho::kPayload);
}

// `matchId` is false for datagram sockets: there the kernel puts an identifier of its own into the
// request, so the one the sender chose can't be expected back.
IcmpEcho::Expectation expectation(std::uint16_t id, std::uint16_t seq, bool matchId = true)
{
    IcmpEcho::Expectation e;
    e.identifier = id;
    e.sequence = seq;
    e.matchIdentifier = matchId;
    e.data = payloadBytes();
    e.dataLength = IcmpEcho::kPayloadLength;
    return e;
}

// An IPv4 header (no options) in front of `body`, protocol ICMP.
Bytes withIpHeader(const Bytes& body, const char* source = "127.0.0.1", std::uint8_t protocol = 1)
{
    Bytes packet(20, 0);
    // Version 4 and a header length of 5 words, which is 20 bytes. A 55-byte echo message gives a
    // total of 75, stored high byte first as 0x00 0x4B. The header checksum in bytes 10 and 11
    // stays zero, and source and destination are the same address.
    packet[0] = 0x45;
    const std::size_t total = 20 + body.size();
    packet[2] = static_cast<std::uint8_t>(total >> 8);
    packet[3] = static_cast<std::uint8_t>(total & 0xFF);
    packet[8] = 64;
    packet[9] = protocol;
    in_addr address{};
    ::inet_pton(AF_INET, source, &address);
    std::memcpy(&packet[12], &address, 4);
    std::memcpy(&packet[16], &address, 4);
    packet.insert(packet.end(), body.begin(), body.end());
    return packet;
}

// Turns a built request into the matching reply (type 0, checksum redone).
Bytes asReply(Bytes message)
{
    message[0] = 0;
    // The checksum field must be zero while the sum is taken, or the old value would be counted
    // in. The result is copied as it stands, without a byte swap.
    message[2] = message[3] = 0;
    const std::uint16_t checksum = internetChecksum(message.data(), message.size());
    std::memcpy(&message[2], &checksum, 2);
    return message;
}

// An ICMP error of `type` that quotes `quotedRequest` behind an IP header.
Bytes errorQuoting(std::uint8_t type, const Bytes& quotedRequest)
{
    // Quotes the IP header and the first 8 bytes of the request, the least an ICMP error carries.
    // They hold the type, identifier and sequence but no payload, so an error can be matched by
    // those numbers alone. `quotedRequest` must have at least 8 bytes.
    Bytes quoted = withIpHeader(Bytes(quotedRequest.begin(), quotedRequest.begin() + 8));
    Bytes message(8, 0);
    message[0] = type;
    message[1] = 1;
    message.insert(message.end(), quoted.begin(), quoted.end());
    const std::uint16_t checksum = internetChecksum(message.data(), message.size());
    std::memcpy(&message[2], &checksum, 2);
    return message;
}

TEST(IcmpEchoTest, RequestLayout)
{
    // Both numbers have two different bytes, so a swapped byte order shows: 0x1234 must appear as
    // 0x12 at offset 4 and 0x34 at offset 5.
    const Bytes request = IcmpEcho::buildRequest(0x1234, 0xBEEF, payloadBytes(), IcmpEcho::kPayloadLength);
    ASSERT_EQ(IcmpEcho::kPayloadLength, 47u);
    ASSERT_EQ(request.size(), 8u + 47u);
    EXPECT_EQ(request[0], 8);
    EXPECT_EQ(request[1], 0);
    EXPECT_EQ(request[4], 0x12);
    EXPECT_EQ(request[5], 0x34);
    EXPECT_EQ(request[6], 0xBE);
    EXPECT_EQ(request[7], 0xEF);
    EXPECT_EQ(std::string(request.begin() + 8, request.end()), "Tallowbrook0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // A correct checksum makes the sum over the whole message come out zero.
    EXPECT_EQ(internetChecksum(request.data(), request.size()), 0);
}

TEST(IcmpEchoTest, JudgesCraftedPackets)
{
    const std::uint16_t id = 0x4242;
    const std::uint16_t seq = 7;
    const Bytes request = IcmpEcho::buildRequest(id, seq, payloadBytes(), IcmpEcho::kPayloadLength);
    const Bytes reply = asReply(request);

    // Each variant below departs from the good reply in one respect and has its checksum redone
    // where needed, so a wrong verdict points to the one check that failed.
    Bytes otherSequence = asReply(IcmpEcho::buildRequest(id, seq + 1, payloadBytes(), IcmpEcho::kPayloadLength));
    Bytes otherIdentifier = asReply(IcmpEcho::buildRequest(id + 1, seq, payloadBytes(), IcmpEcho::kPayloadLength));
    Bytes otherData = reply;
    // Offset 20 is payload index 12, after the 8-byte ICMP header; the flip turns '1' into '0'.
    // With the checksum made valid again below, just the comparison of the data can reject this
    // packet.
    otherData[20] ^= 0x01;
    {
        otherData[2] = otherData[3] = 0;
        const std::uint16_t c = internetChecksum(otherData.data(), otherData.size());
        std::memcpy(&otherData[2], &c, 2);
    }
    Bytes badChecksum = reply;
    badChecksum[2] ^= 0xFF;
    // Six bytes end before the sequence field, so the message is shorter than an ICMP header.
    const Bytes shortReply(reply.begin(), reply.begin() + 6);

    const Bytes foreignRequest = IcmpEcho::buildRequest(id + 9, seq, payloadBytes(), IcmpEcho::kPayloadLength);

    struct Case {
        const char* what;
        Bytes packet;
        // True when the packet begins with an IP header, as raw sockets deliver it; a datagram
        // socket hands over the ICMP message alone.
        bool ipHeader;
        bool fromTarget;
        bool matchId;
        Verdict verdict;
    };
    const Case cases[] = {
        {"our reply (raw)", withIpHeader(reply), true, true, true, Verdict::Reply},
        {"our reply (datagram)", reply, false, true, false, Verdict::Reply},
        {"our reply from another host", withIpHeader(reply), true, false, true, Verdict::Unrelated},
        {"our own request seen on loopback", withIpHeader(request), true, true, true, Verdict::Unrelated},
        {"another sequence", withIpHeader(otherSequence), true, true, true, Verdict::Unrelated},
        {"another identifier", withIpHeader(otherIdentifier), true, true, true, Verdict::Unrelated},
        {"identifier ignored on a datagram socket", otherIdentifier, false, true, false, Verdict::Reply},
        {"other data", withIpHeader(otherData), true, true, true, Verdict::Unrelated},
        {"bad checksum on a raw socket", withIpHeader(badChecksum), true, true, true, Verdict::Unrelated},
        {"truncated", withIpHeader(shortReply), true, true, true, Verdict::Unrelated},
        {"not ICMP", withIpHeader(reply, "127.0.0.1", 17), true, true, true, Verdict::Unrelated},
        {"empty", Bytes{}, true, true, true, Verdict::Unrelated},
        {"host unreachable quoting us", withIpHeader(errorQuoting(3, request), "10.0.0.1"), true, false, true,
         Verdict::Failure},
        {"time exceeded quoting us", withIpHeader(errorQuoting(11, request), "10.0.0.1"), true, false, true,
         Verdict::Failure},
        {"unreachable quoting someone else", withIpHeader(errorQuoting(3, foreignRequest)), true, true, true,
         Verdict::Unrelated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IcmpEcho::Expectation e = expectation(id, seq, c.matchId);
        EXPECT_EQ(IcmpEcho::judge(c.packet.data(), c.packet.size(), c.ipHeader, e, c.fromTarget), c.verdict);
    }
}

in_addr loopback()
{
    in_addr address{};
    ::inet_pton(AF_INET, "127.0.0.1", &address);
    return address;
}

bool datagramSocketsAllowed()
{
    // The kernel refuses this socket unless a group of the process lies within ping_group_range.
    // That setting belongs to a network namespace, so the answer holds for the calling thread's
    // namespace and may differ inside inPrivateNamespace.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

TEST(IcmpEchoTest, RawSocketExchangeWithLoopback)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a raw ICMP socket needs root";
    const IcmpEcho::Outcome outcome = IcmpEcho::exchange(loopback(), 2000, IcmpEcho::SocketKind::Raw);
    EXPECT_EQ(outcome.kind, IcmpEcho::OutcomeKind::Reply);
    // Zero is valid: a loopback round trip can take less than a millisecond.
    EXPECT_GE(outcome.roundTripMs, 0);
}

TEST(IcmpEchoTest, AutomaticFallsBackWhenDatagramSocketsAreRefused)
{
    if (datagramSocketsAllowed())
        GTEST_SKIP() << "ICMP datagram sockets are allowed here";
    // Asking for Datagram by name must not fall back to a raw socket. This half needs no
    // privilege, so it comes before the root check.
    EXPECT_EQ(IcmpEcho::exchange(loopback(), 1000, IcmpEcho::SocketKind::Datagram).kind,
              IcmpEcho::OutcomeKind::Error);
    if (::geteuid() != 0)
        GTEST_SKIP() << "a raw ICMP socket needs root";
    EXPECT_EQ(IcmpEcho::exchange(loopback(), 2000, IcmpEcho::SocketKind::Automatic).kind,
              IcmpEcho::OutcomeKind::Reply);
}

// Counts the WARN lines that name both remedies.
class RemedyWarnings : public ILoggerSink {
public:
    void write(LogLevel level, const std::string& line) override
    {
        if (level == LogLevels::Warn && line.find("ping_group_range") != std::string::npos &&
            line.find("cap_net_raw") != std::string::npos)
            ++count;
    }
    int count = 0;
};

bool dropRawSocketCapability()
{
    // Version 3 of the interface spreads the capabilities over two 32-bit words, hence the array
    // of two; pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // CAP_NET_RAW is 13, so this is bit 13 of word 0. It is cleared in the permitted set too,
    // since a capability that is still permitted could be raised again. After this even uid 0
    // can't open a raw socket.
    const unsigned bit = 1u << (CAP_NET_RAW % 32);
    data[CAP_NET_RAW / 32].effective &= ~bit;
    data[CAP_NET_RAW / 32].permitted &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Where neither socket kind may be opened every probe is an error; the log
// says once why and how to allow it. Run in a child process that gave up
// the raw-socket capability.
TEST(IcmpEchoTest, NoSocketKindAllowedIsAnErrorExplainedOnce)
{
    if (datagramSocketsAllowed())
        GTEST_SKIP() << "ICMP datagram sockets are allowed here";
    // The capability is given up in the child, so the parent keeps it for the tests that follow.
    // The child reports through its exit status: 0 success, 1 an exchange without an error, 2 a
    // wrong number of warnings, 3 the capability not dropped.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto warnings = std::make_shared<RemedyWarnings>();
        gLogger.addSink(warnings);
        if (!dropRawSocketCapability())
            ::_exit(3);
        // Three exchanges must leave one warning, which shows that the explanation is not repeated
        // per probe. _exit then ends the child without running the parent's exit handlers or
        // flushing its inherited output buffers a second time.
        bool allErrors = true;
        for (int i = 0; i < 3; ++i)
            allErrors = allErrors && IcmpEcho::exchange(loopback(), 500).kind == IcmpEcho::OutcomeKind::Error;
        ::_exit(!allErrors ? 1 : warnings->count != 1 ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False when a signal killed the child; the exit status would then mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 1) << "an ICMP exchange did not report an error";
    EXPECT_NE(WEXITSTATUS(status), 2) << "not exactly one warning naming both remedies";
    EXPECT_NE(WEXITSTATUS(status), 3) << "the capability could not be dropped";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Runs `body` on a thread of its own that has moved into a fresh network
// namespace (only its loopback, brought up here), so that the system settings
// it changes there touch nothing else. /proc/sys/net follows the namespace of
// the thread that opens it. Returns why it could not run, or "".
std::string inPrivateNamespace(const std::function<void()>& body)
{
    std::string failure;
    // unshare moves just the calling thread, so the test's main thread stays in the original
    // namespace. Threads and child processes started by `body` inherit the new one, including the
    // ip command run through std::system. `failure` can be read without a lock because join()
    // comes first.
    std::thread worker([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            failure = std::string("unshare refused: ") + std::strerror(errno);
            return;
        }
        // A new namespace starts with its loopback down. The socket is merely a handle for the
        // interface ioctls and carries no traffic.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        ::ioctl(fd, SIOCGIFFLAGS, &request);
        // The flags are read first and IFF_UP is added, so that the others keep their values.
        request.ifr_flags |= IFF_UP;
        const bool up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
        ::close(fd);
        if (!up) {
            failure = "loopback could not be brought up";
            return;
        }
        body();
    });
    worker.join();
    return failure;
}

bool writeSetting(const char* path, const char* value)
{
    std::ofstream file(path);
    file << value << "\n";
    // The value reaches the kernel when the buffer is flushed, so a refusal shows up in the stream
    // state after close(); a check before it would miss that.
    file.close();
    return static_cast<bool>(file);
}

// The datagram path for real, where the namespace allows it to every group.
TEST(IcmpEchoTest, DatagramSocketExchangeInAPrivateNamespace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a network namespace of its own";
    // GTEST_SKIP inside the lambda would return from the lambda alone, so the reason is carried
    // out in `skip` and acted on after the thread has ended. `outcome` means something only if
    // both strings are empty.
    std::string skip;
    IcmpEcho::Outcome outcome;
    const std::string failure = inPrivateNamespace([&] {
        if (!writeSetting("/proc/sys/net/ipv4/ping_group_range", "0 2147483647") || !datagramSocketsAllowed()) {
            skip = "ICMP datagram sockets could not be allowed";
            return;
        }
        outcome = IcmpEcho::exchange(loopback(), 2000, IcmpEcho::SocketKind::Datagram);
    });
    if (!failure.empty() || !skip.empty())
        GTEST_SKIP() << failure << skip;
    EXPECT_EQ(outcome.kind, IcmpEcho::OutcomeKind::Reply);
    EXPECT_GE(outcome.roundTripMs, 0);
}

// No answer by the deadline is Timeout (the namespace ignores echo requests);
// a send that reports the host unreachable is Timeout too, on either socket.
TEST(IcmpEchoTest, SilenceAndUnreachableHostTimeOut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a network namespace of its own";
    std::string skip;
    IcmpEcho::Outcome silentRaw, silentDatagram, unreachableRaw, unreachableDatagram;
    std::int64_t silentElapsed = 0;
    const std::string failure = inPrivateNamespace([&] {
        // With echo requests ignored, loopback stays silent, and an exchange can end only at its
        // deadline.
        if (!writeSetting("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1") ||
            !writeSetting("/proc/sys/net/ipv4/ping_group_range", "0 2147483647")) {
            skip = "namespace settings refused";
            return;
        }
        const std::int64_t start = steadyMillis();
        silentRaw = IcmpEcho::exchange(loopback(), 400, IcmpEcho::SocketKind::Raw);
        silentElapsed = steadyMillis() - start;
        silentDatagram = IcmpEcho::exchange(loopback(), 400, IcmpEcho::SocketKind::Datagram);
        // A more specific route in the local table marks one loopback
        // address unreachable.
        if (std::system("/usr/sbin/ip route add unreachable 127.9.9.9/32 table local") != 0) {
            skip = "the unreachable route could not be added";
            return;
        }
        in_addr unreachable{};
        ::inet_pton(AF_INET, "127.9.9.9", &unreachable);
        unreachableRaw = IcmpEcho::exchange(unreachable, 2000, IcmpEcho::SocketKind::Raw);
        unreachableDatagram = IcmpEcho::exchange(unreachable, 2000, IcmpEcho::SocketKind::Datagram);
    });
    if (!failure.empty() || !skip.empty())
        GTEST_SKIP() << failure << skip;
    EXPECT_EQ(silentRaw.kind, IcmpEcho::OutcomeKind::Timeout);
    EXPECT_EQ(silentRaw.roundTripMs, -1);
    // The deadline is 400 ms: 50 ms of slack below it for clock rounding, and a wide margin above
    // for a busy machine.
    EXPECT_GE(silentElapsed, 350);
    EXPECT_LT(silentElapsed, 2000);
    EXPECT_EQ(silentDatagram.kind, IcmpEcho::OutcomeKind::Timeout);
    EXPECT_EQ(unreachableRaw.kind, IcmpEcho::OutcomeKind::Timeout);
    EXPECT_EQ(unreachableDatagram.kind, IcmpEcho::OutcomeKind::Timeout);
}

// Answers the first echo request it sees on loopback with a host-unreachable
// message that quotes it, as a router would.
void injectUnreachableFor(int sniffer)
{
    std::uint8_t packet[2048];
    // Gives up after 50 packets or 2 seconds without one, so the join in the test can't wait
    // forever when no echo request comes.
    for (int i = 0; i < 50; ++i) {
        pollfd entry{sniffer, POLLIN, 0};
        if (::poll(&entry, 1, 2000) <= 0)
            return;
        const ssize_t got = ::recv(sniffer, packet, sizeof packet, 0);
        // 28 is the smallest packet of use: a 20-byte IP header and 8 bytes of ICMP.
        if (got < 28)
            continue;
        // The low four bits count 32-bit words: 0x45 gives 5, so the ICMP message starts at offset
        // 20. The length is checked again below because IP options can make the header longer.
        const std::size_t ihl = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
        if (static_cast<std::size_t>(got) < ihl + 8 || packet[ihl] != 8)
            continue;
        Bytes message(8, 0);
        message[0] = 3;  // destination unreachable
        message[1] = 1;  // host unreachable
        // With a 20-byte IP header the message is 36 bytes: its own 8, the quoted header and the
        // first 8 bytes of the request. The kernel adds the outer IP header on sending.
        message.insert(message.end(), packet, packet + ihl + 8);
        const std::uint16_t checksum = internetChecksum(message.data(), message.size());
        std::memcpy(&message[2], &checksum, 2);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr = loopback();
        ::sendto(sniffer, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        return;
    }
}

// An ICMP error quoting the request ends the exchange at once with Error, on
// either kind of socket.
TEST(IcmpEchoTest, ErrorQuotingTheRequestIsError)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a network namespace of its own";
    std::string skip;
    IcmpEcho::Outcome outcomes[2];
    std::int64_t elapsed[2] = {0, 0};
    // Index k ties together the kind, its outcome and its elapsed time, here and in the checks at
    // the end.
    const IcmpEcho::SocketKind kinds[2] = {IcmpEcho::SocketKind::Raw, IcmpEcho::SocketKind::Datagram};
    const std::string failure = inPrivateNamespace([&] {
        // Echo requests are ignored so that the kernel's own reply can't arrive before the
        // injected error and end the exchange as Reply.
        if (!writeSetting("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1") ||
            !writeSetting("/proc/sys/net/ipv4/ping_group_range", "0 2147483647")) {
            skip = "namespace settings refused";
            return;
        }
        for (int k = 0; k < 2; ++k) {
            // Opened before the exchange starts, so the request is queued here even if the
            // injector thread runs late. A new socket for each kind keeps packets of the previous
            // round out.
            const int sniffer = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
            if (sniffer < 0) {
                skip = "no raw socket";
                return;
            }
            std::thread injector([sniffer] { injectUnreachableFor(sniffer); });
            const std::int64_t start = steadyMillis();
            outcomes[k] = IcmpEcho::exchange(loopback(), 3000, kinds[k]);
            elapsed[k] = steadyMillis() - start;
            // The injector still uses the descriptor, so it must finish before the close.
            injector.join();
            ::close(sniffer);
        }
    });
    if (!failure.empty() || !skip.empty())
        GTEST_SKIP() << failure << skip;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "raw" : "datagram");
        EXPECT_EQ(outcomes[k].kind, IcmpEcho::OutcomeKind::Error);
        EXPECT_EQ(outcomes[k].roundTripMs, -1);
        // The limit lies below the 3000 ms deadline, so an exchange that noticed the error only on
        // running out of time would fail here.
        EXPECT_LT(elapsed[k], 2500) << "ended by the error, not by the deadline";
    }
}

}  // namespace
