#include "platform/icmp_echo.h"

#include <linux/icmp.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

#include "core/logger.h"
#include "platform/socket_handle.h"
#include "scan/sensor.h"

namespace {

constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kDestinationUnreachable = 3;
constexpr std::uint8_t kSourceQuench = 4;
constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kTimeExceeded = 11;
constexpr std::uint8_t kParameterProblem = 12;
constexpr std::size_t kIcmpHeaderLength = 8;
constexpr std::uint8_t kProtocolIcmp = 1;

std::uint16_t readBigEndian16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

void writeBigEndian16(std::uint8_t* bytes, std::uint16_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value >> 8);
    bytes[1] = static_cast<std::uint8_t>(value & 0xFF);
}

// Skips a well-formed IPv4 header carrying ICMP; null when it is not one.
const std::uint8_t* skipIpHeader(const std::uint8_t* packet, std::size_t length, std::size_t& rest)
{
    if (length < 20 || (packet[0] >> 4) != 4)
        return nullptr;
    const std::size_t headerLength = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
    if (headerLength < 20 || headerLength > length || packet[9] != kProtocolIcmp)
        return nullptr;
    rest = length - headerLength;
    return packet + headerLength;
}

bool identifierMatches(const std::uint8_t* icmp, const IcmpEcho::Expectation& expected)
{
    return (!expected.matchIdentifier || readBigEndian16(icmp + 4) == expected.identifier) &&
           readBigEndian16(icmp + 6) == expected.sequence;
}

// A fresh identifier and sequence for every probe, so that concurrent probes
// (which all see every ICMP packet on raw sockets) never take each other's
// replies.
void nextIdentity(std::uint16_t& identifier, std::uint16_t& sequence)
{
    static std::atomic<std::uint32_t> counter{[] {
        std::random_device device;
        return static_cast<std::uint32_t>(device());
    }()};
    const std::uint32_t n = counter.fetch_add(1, std::memory_order_relaxed);
    identifier = static_cast<std::uint16_t>((n >> 16) ^ static_cast<std::uint32_t>(::getpid()));
    sequence = static_cast<std::uint16_t>(n & 0xFFFF);
}

}  // namespace

std::vector<std::uint8_t> IcmpEcho::buildRequest(std::uint16_t identifier, std::uint16_t sequence,
                                                 const std::uint8_t* data, std::size_t length)
{
    std::vector<std::uint8_t> packet(kIcmpHeaderLength + length, 0);
    packet[0] = kEchoRequest;
    packet[1] = 0;
    writeBigEndian16(&packet[4], identifier);
    writeBigEndian16(&packet[6], sequence);
    if (length > 0)
        std::memcpy(&packet[kIcmpHeaderLength], data, length);
    // The checksum is computed over words in host order and stored in host
    // order, which puts it right on the wire on either byte order.
    const std::uint16_t checksum = internetChecksum(packet.data(), packet.size());
    std::memcpy(&packet[2], &checksum, sizeof checksum);
    return packet;
}

IcmpEcho::Verdict IcmpEcho::judge(const std::uint8_t* packet, std::size_t length, bool includesIpHeader,
                                  const Expectation& expected, bool fromTarget)
{
    const std::uint8_t* icmp = packet;
    std::size_t icmpLength = length;
    if (includesIpHeader) {
        icmp = skipIpHeader(packet, length, icmpLength);
        if (icmp == nullptr)
            return Verdict::Unrelated;
    }
    if (icmp == nullptr || icmpLength < kIcmpHeaderLength)
        return Verdict::Unrelated;
    // The system checks what a datagram socket delivers; a raw socket hands
    // over whatever arrived.
    if (includesIpHeader && internetChecksum(icmp, icmpLength) != 0)
        return Verdict::Unrelated;

    const std::uint8_t type = icmp[0];
    if (type == kEchoReply) {
        if (icmp[1] != 0 || !fromTarget || !identifierMatches(icmp, expected))
            return Verdict::Unrelated;
        const std::size_t dataLength = icmpLength - kIcmpHeaderLength;
        if (dataLength != expected.dataLength ||
            (dataLength > 0 && std::memcmp(icmp + kIcmpHeaderLength, expected.data, dataLength) != 0))
            return Verdict::Unrelated;
        return Verdict::Reply;
    }

    if (type == kDestinationUnreachable || type == kSourceQuench || type == kTimeExceeded ||
        type == kParameterProblem) {
        // The error quotes the IPv4 header of our request and at least the
        // first 8 bytes of its ICMP message.
        std::size_t quotedLength = 0;
        const std::uint8_t* quoted =
            skipIpHeader(icmp + kIcmpHeaderLength, icmpLength - kIcmpHeaderLength, quotedLength);
        if (quoted == nullptr || quotedLength < kIcmpHeaderLength)
            return Verdict::Unrelated;
        if (quoted[0] != kEchoRequest || quoted[1] != 0 || !identifierMatches(quoted, expected))
            return Verdict::Unrelated;
        return Verdict::Failure;
    }
    return Verdict::Unrelated;
}

// Every ICMP probe fails alike when this user may open neither socket kind:
// say once why, and how to allow it.
static void warnThatEchoIsNotAllowed()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gLogger.log(LogLevels::Warn,
                    "ICMP echo is not allowed for this user: no ping socket (the user's group is outside "
                    "net.ipv4.ping_group_range) and no raw socket (no CAP_NET_RAW). Every ICMP probe reports an "
                    "error until ping sockets are allowed for the group (sysctl -w net.ipv4.ping_group_range=\"0 "
                    "2147483647\") or the program is given the capability (setcap cap_net_raw+ep tallowbrook).");
    });
}

// The outcome of a socket that could not be opened.
static IcmpEcho::Outcome ownLimitOutcome(int error)
{
    IcmpEcho::Outcome outcome;
    outcome.ownLimit = ownLimitOfErrno(error);
    return outcome;
}

IcmpEcho::Outcome IcmpEcho::exchange(in_addr target, int timeoutMs, SocketKind kind)
{
    if (kind == SocketKind::Automatic || kind == SocketKind::Datagram) {
        SocketHandle socket = SocketHandle::open(AF_INET, SOCK_DGRAM, IPPROTO_ICMP, true);
        if (socket.valid()) {
            // Without IP_RECVERR the system drops an ICMP error about our
            // request (host unreachable among them) on an unconnected
            // datagram socket; with it the next receive reports the error.
            const int on = 1;
            ::setsockopt(socket.get(), SOL_IP, IP_RECVERR, &on, sizeof on);
            return exchangeOn(socket.get(), false, target, timeoutMs);
        }
        if (kind == SocketKind::Datagram || ownLimitOfErrno(errno) != OwnLimit::None)
            return ownLimitOutcome(errno);
    }
    SocketHandle socket = SocketHandle::open(AF_INET, SOCK_RAW, IPPROTO_ICMP, true);
    if (!socket.valid()) {
        if (kind == SocketKind::Automatic && (errno == EPERM || errno == EACCES))
            warnThatEchoIsNotAllowed();
        return ownLimitOutcome(errno);
    }
    // Let only echo replies and the error messages through; everything else
    // (every echo request on loopback among them) is dropped by the system.
    icmp_filter filter{};
    filter.data = ~((1u << kEchoReply) | (1u << kDestinationUnreachable) | (1u << kSourceQuench) |
                    (1u << kTimeExceeded) | (1u << kParameterProblem));
    ::setsockopt(socket.get(), SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    return exchangeOn(socket.get(), true, target, timeoutMs);
}

IcmpEcho::Outcome IcmpEcho::exchangeOn(int fd, bool raw, in_addr target, int timeoutMs)
{
    Expectation expected;
    nextIdentity(expected.identifier, expected.sequence);
    expected.matchIdentifier = raw;
    expected.data = reinterpret_cast<const std::uint8_t*>(kPayload);
    expected.dataLength = kPayloadLength;
    const std::vector<std::uint8_t> request =
        buildRequest(expected.identifier, expected.sequence, expected.data, expected.dataLength);

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr = target;

    const std::int64_t start = monotonicMillis();
    const std::int64_t deadline = start + (timeoutMs > 0 ? timeoutMs : 1);
    ssize_t sent;
    do {
        sent = ::sendto(fd, request.data(), request.size(), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        if (errno == EHOSTUNREACH)
            return Outcome{OutcomeKind::Timeout, -1};
        return Outcome{};
    }

    std::uint8_t buffer[2048];
    for (;;) {
        const int ready = waitForSocket(fd, POLLIN, deadline);
        if (ready == 0)
            return Outcome{OutcomeKind::Timeout, -1};
        if (ready < 0)
            return Outcome{};
        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        const ssize_t received = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&source),
                                            &sourceLength);
        if (received < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            // A datagram socket reports an ICMP error about our request here.
            return Outcome{};
        }
        const bool fromTarget = source.sin_family == AF_INET && source.sin_addr.s_addr == target.s_addr;
        switch (judge(buffer, static_cast<std::size_t>(received), raw, expected, fromTarget)) {
        case Verdict::Reply:
            return Outcome{OutcomeKind::Reply, monotonicMillis() - start};
        case Verdict::Failure:
            return Outcome{};
        case Verdict::Unrelated:
            break;
        }
    }
}
