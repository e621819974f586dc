#include "platform/sensor_posix.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "core/logger.h"
#include "platform/bounded_lookup.h"
#include "platform/icmp_echo.h"
#include "platform/socket_handle.h"
#include "platform/tls_trust_store.h"
#include "scan/udp_payload_registry.h"

namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr std::size_t kUdpBufferLength = 512;

// A time-out below 1 ms would give a deadline that has already passed.
std::int64_t deadlineAfter(std::int64_t start, std::int32_t timeoutMs)
{
    return start + (timeoutMs > 0 ? timeoutMs : 1);
}

int remainingMillis(std::int64_t deadline)
{
    const std::int64_t left = deadline - monotonicMillis();
    return left <= 0 ? 0 : (left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left));
}

ProbeResult make(ScanStatus status, std::int64_t latencyMs = -1)
{
    ProbeResult result;
    result.status = status;
    result.latencyMs = latencyMs;
    return result;
}

// A probe that could not be made for want of this program's own resources;
// an ordinary Error when `limit` is None.
ProbeResult ownLimitFailure(OwnLimit limit)
{
    ProbeResult result = make(ScanStatus::Error);
    result.ownLimit = limit;
    return result;
}

// The result of a socket that could not be opened, with errno as socket(2)
// left it.
ProbeResult socketFailure()
{
    return ownLimitFailure(ownLimitOfErrno(errno));
}

// The first IPv4 address of `host` for sockets of `socketType`, with `port`,
// found before the probe's deadline. On failure `failure` holds the probe's
// result.
bool resolveEndpoint(const std::string& host, std::uint16_t port, int socketType, sockaddr_in& out,
                     std::int64_t deadline, ProbeResult& failure)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = socketType;
    hints.ai_flags = AI_NUMERICSERV;
    OwnLimit shortage = OwnLimit::None;
    const AddressList list = lookUpBefore(host, std::to_string(port), hints, deadline, &shortage);
    if (!list || list->ai_family != AF_INET || list->ai_addrlen < sizeof(sockaddr_in)) {
        failure = ownLimitFailure(shortage);
        return false;
    }
    std::memcpy(&out, list->ai_addr, sizeof out);
    return true;
}

std::string httpRequest(const std::string& host)
{
    return "GET / HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
}

// Whether the reply's first line is complete. A server that stalls in the
// middle of it has not answered yet: at the deadline that is a time-out, and
// only a reply that ended without a valid status line is an error.
bool holdsStatusLine(const std::string& reply)
{
    return reply.find('\n') != std::string::npos;
}

bool isIpv4Literal(const std::string& host)
{
    in_addr address{};
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1;
}

// Connects a new non-blocking TCP socket within the deadline. On failure
// `failure` holds the probe's result.
SocketHandle connectTcp(const sockaddr_in& address, std::int64_t deadline, bool attemptFailureIsRefusal,
                        ProbeResult& failure)
{
    SocketHandle socket = SocketHandle::open(AF_INET, SOCK_STREAM, IPPROTO_TCP, true);
    if (!socket.valid()) {
        failure = socketFailure();
        return socket;
    }
    switch (connectWithDeadline(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address,
                                deadline)) {
    case ConnectOutcome::Connected:
        return socket;
    case ConnectOutcome::Refused:
        failure = make(ScanStatus::Refused);
        break;
    case ConnectOutcome::AttemptFailed:
        failure = make(attemptFailureIsRefusal ? ScanStatus::Refused : ScanStatus::Error);
        break;
    case ConnectOutcome::TimedOut:
        failure = make(ScanStatus::Timeout);
        break;
    case ConnectOutcome::Failed:
        failure = make(ScanStatus::Error);
        break;
    }
    socket.close();
    return socket;
}

// The start of every TCP-based probe: the host resolved, the clock read and
// the connection made within the time-out. Without a socket `failure` holds
// the probe's result.
struct TcpStart {
    SocketHandle socket;
    std::int64_t startedAt = 0;
    std::int64_t deadline = 0;
    ProbeResult failure;
};

TcpStart startTcp(const std::string& host, std::uint16_t port, std::int32_t timeoutMs, bool attemptFailureIsRefusal)
{
    TcpStart start;
    // One deadline for the lookup and the whole exchange; the latency counts
    // from the connect.
    start.deadline = deadlineAfter(monotonicMillis(), timeoutMs);
    sockaddr_in address{};
    if (!resolveEndpoint(host, port, SOCK_STREAM, address, start.deadline, start.failure))
        return start;
    start.startedAt = monotonicMillis();
    start.socket = connectTcp(address, start.deadline, attemptFailureIsRefusal, start.failure);
    return start;
}

enum class Transfer { Done, TimedOut, Failed };

// Sends all of `data` on the non-blocking socket before the deadline.
Transfer sendAll(int fd, const std::string& data, std::int64_t deadline)
{
    std::size_t offset = 0;
    while (offset < data.size()) {
        const ssize_t sent = sendNoSignal(fd, data.data() + offset, data.size() - offset);
        if (sent > 0) {
            offset += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int ready = waitForSocket(fd, POLLOUT, deadline);
            if (ready == 0)
                return Transfer::TimedOut;
            if (ready < 0)
                return Transfer::Failed;
            continue;
        }
        return Transfer::Failed;
    }
    return Transfer::Done;
}

// Reads until the peer closes, a read fails, the deadline passes or the cap
// is reached. Returns TimedOut only when the deadline ended the reading.
Transfer readReply(int fd, std::string& reply, std::int64_t deadline)
{
    for (;;) {
        if (reply.size() >= SensorPosix::kMaxReplyBytes)
            return Transfer::Done;
        const std::size_t old = reply.size();
        const std::size_t chunk = std::min(kReadChunk, SensorPosix::kMaxReplyBytes - old);
        reply.resize(old + chunk);
        const ssize_t got = ::recv(fd, &reply[old], chunk, 0);
        reply.resize(old + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got > 0)
            continue;
        if (got == 0)
            return Transfer::Done;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Transfer::Failed;
        const int ready = waitForSocket(fd, POLLIN, deadline);
        if (ready == 0)
            return Transfer::TimedOut;
        if (ready < 0)
            return Transfer::Failed;
    }
}

// Runs one TLS operation on a non-blocking socket to its end, waiting for
// the socket as the library asks, until the deadline. Returns the operation's
// last result; `timedOut` tells whether the deadline stopped it.
template <typename Operation>
int runTls(SSL* ssl, int fd, std::int64_t deadline, bool& timedOut, int& lastError, Operation operation)
{
    timedOut = false;
    for (;;) {
        const int result = operation();
        if (result > 0) {
            lastError = SSL_ERROR_NONE;
            return result;
        }
        lastError = SSL_get_error(ssl, result);
        short events = 0;
        if (lastError == SSL_ERROR_WANT_READ)
            events = POLLIN;
        else if (lastError == SSL_ERROR_WANT_WRITE)
            events = POLLOUT;
        else
            return result;
        const int ready = waitForSocket(fd, events, deadline);
        if (ready == 0) {
            timedOut = true;
            return result;
        }
        if (ready < 0)
            return result;
    }
}

// Frees a TLS connection and leaves this thread's error queue empty.
struct TlsConnection {
    SSL* ssl = nullptr;
    ~TlsConnection()
    {
        if (ssl != nullptr)
            SSL_free(ssl);
        ERR_clear_error();
    }
};

}  // namespace

SensorPosix::SensorPosix()
{
    createContext();
    if (tlsContext != nullptr) {
        const int count = TlsTrustStore::addSystemRoots(tlsContext);
        if (count < 0) {
            gLogger.log(LogLevels::Warn, "TLS root certificates could not be read from %s; HTTPS probes will fail",
                        TlsTrustStore::systemBundlePath().c_str());
        }
    }
}

SensorPosix::SensorPosix(const std::string& trustedRootsPem)
{
    createContext();
    if (tlsContext != nullptr)
        TlsTrustStore::addPemRoots(tlsContext, trustedRootsPem);
}

SensorPosix::~SensorPosix()
{
    if (tlsContext != nullptr)
        SSL_CTX_free(tlsContext);
}

void SensorPosix::createContext()
{
    ignoreBrokenPipeSignal();
    tlsContext = SSL_CTX_new(TLS_client_method());
    if (tlsContext == nullptr) {
        ERR_clear_error();
        gLogger.log(LogLevels::Error, "TLS client context could not be created; HTTPS probes will fail");
        return;
    }
    SSL_CTX_set_verify(tlsContext, SSL_VERIFY_PEER, nullptr);
}

ProbeResult SensorPosix::judgeReply(const std::string& reply, std::int64_t latencyMs, std::int32_t expectedStatus)
{
    ProbeResult result = parseHttpStatusLine(reply, latencyMs);
    static constexpr char kPrefix[] = "HTTP:";
    constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
    if (result.details.size() <= kPrefixLength || result.details.compare(0, kPrefixLength, kPrefix) != 0)
        return result;
    std::int32_t code = 0;
    const char* first = result.details.data() + kPrefixLength;
    const char* last = result.details.data() + result.details.size();
    const auto parsed = std::from_chars(first, last, code);
    if (parsed.ec != std::errc() || parsed.ptr != last)
        return result;  // "HTTP:error"
    // A server error is a broken server; any other code answered, but not as
    // expected.
    if (code == expectedStatus)
        result.status = ScanStatus::Available;
    else if (code >= 500)
        result.status = ScanStatus::Error;
    else
        result.status = ScanStatus::Refused;
    return result;
}

ProbeResult SensorPosix::probeIcmp(const std::string& host, std::int32_t timeoutMs)
{
    const std::int64_t deadline = deadlineAfter(monotonicMillis(), timeoutMs);
    sockaddr_in endpoint{};
    ProbeResult failure;
    if (!resolveEndpoint(host, 0, SOCK_DGRAM, endpoint, deadline, failure))
        return failure;
    const int left = remainingMillis(deadline);
    if (left <= 0)
        return make(ScanStatus::Timeout);
    const IcmpEcho::Outcome outcome = IcmpEcho::exchange(endpoint.sin_addr, left);
    switch (outcome.kind) {
    case IcmpEcho::OutcomeKind::Reply:
        return make(ScanStatus::Available, outcome.roundTripMs);
    case IcmpEcho::OutcomeKind::Timeout:
        return make(ScanStatus::Timeout);
    case IcmpEcho::OutcomeKind::Error:
        break;
    }
    return ownLimitFailure(outcome.ownLimit);
}

ProbeResult SensorPosix::probeTcp(const std::string& host, std::uint16_t port, std::int32_t timeoutMs)
{
    const TcpStart start = startTcp(host, port, timeoutMs, true);
    if (!start.socket.valid())
        return start.failure;
    return make(ScanStatus::Available, monotonicMillis() - start.startedAt);
}

ProbeResult SensorPosix::probeUdp(const std::string& host, std::uint16_t port, std::int32_t timeoutMs)
{
    const std::int64_t lookupDeadline = deadlineAfter(monotonicMillis(), timeoutMs);
    sockaddr_in address{};
    ProbeResult failure;
    if (!resolveEndpoint(host, port, SOCK_DGRAM, address, lookupDeadline, failure))
        return failure;
    const std::vector<std::uint8_t> payload = UdpPayloadRegistry::instance().payloadFor(port);

    SocketHandle socket = SocketHandle::open(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (!socket.valid())
        return socketFailure();
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return make(ScanStatus::Error);

    const std::int64_t t0 = monotonicMillis();
    const std::int64_t deadline = lookupDeadline;
    socket.setReceiveTimeout(remainingMillis(deadline));
    sendNoSignal(socket.get(), payload.data(), payload.size());  // its result is not judged

    std::uint8_t buffer[kUdpBufferLength];
    for (;;) {
        const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (got >= 0)
            return make(ScanStatus::Available, monotonicMillis() - t0);
        const int error = errno;
        if (error == ECONNREFUSED)
            return make(ScanStatus::Refused);
        if (error == EINTR) {
            const int left = remainingMillis(deadline);
            if (left > 0 && socket.setReceiveTimeout(left))
                continue;
        }
        return make(ScanStatus::Timeout);
    }
}

ProbeResult SensorPosix::probeHttp(const std::string& host, std::uint16_t port, std::int32_t expectedStatus,
                                   std::int32_t timeoutMs)
{
    TcpStart start = startTcp(host, port, timeoutMs, true);
    if (!start.socket.valid())
        return start.failure;
    SocketHandle& socket = start.socket;
    const std::int64_t t0 = start.startedAt;
    const std::int64_t deadline = start.deadline;

    switch (sendAll(socket.get(), httpRequest(host), deadline)) {
    case Transfer::Done:
        break;
    case Transfer::TimedOut:
        return make(ScanStatus::Timeout);
    case Transfer::Failed:
        return make(ScanStatus::Error);
    }

    std::string reply;
    const Transfer read = readReply(socket.get(), reply, deadline);
    const std::int64_t t1 = monotonicMillis();
    socket.close();
    if (read == Transfer::TimedOut && !holdsStatusLine(reply))
        return make(ScanStatus::Timeout);
    return judgeReply(reply, t1 - t0, expectedStatus);
}

ProbeResult SensorPosix::probeHttps(const std::string& host, std::uint16_t port, std::int32_t expectedStatus,
                                    std::int32_t timeoutMs)
{
    TcpStart start = startTcp(host, port, timeoutMs, false);
    if (!start.socket.valid())
        return start.failure;
    const SocketHandle& socket = start.socket;
    const std::int64_t t0 = start.startedAt;
    const std::int64_t deadline = start.deadline;
    if (tlsContext == nullptr)
        return make(ScanStatus::Error);

    TlsConnection connection;
    connection.ssl = SSL_new(tlsContext);
    SSL* ssl = connection.ssl;
    if (ssl == nullptr || SSL_set_fd(ssl, socket.get()) != 1)
        return make(ScanStatus::Error);
    if (isIpv4Literal(host)) {
        // No server name for an address; the address itself must be in the
        // certificate.
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) != 1)
            return make(ScanStatus::Error);
    } else if (SSL_set_tlsext_host_name(ssl, host.c_str()) != 1 || SSL_set1_host(ssl, host.c_str()) != 1) {
        return make(ScanStatus::Error);
    }

    bool timedOut = false;
    int lastError = SSL_ERROR_NONE;
    if (runTls(ssl, socket.get(), deadline, timedOut, lastError, [ssl] { return SSL_connect(ssl); }) != 1)
        return make(timedOut ? ScanStatus::Timeout : ScanStatus::Error);

    const std::string request = httpRequest(host);
    const int written = runTls(ssl, socket.get(), deadline, timedOut, lastError, [ssl, &request] {
        return SSL_write(ssl, request.data(), static_cast<int>(request.size()));
    });
    if (written <= 0) {
        if (lastError != SSL_ERROR_SYSCALL && lastError != SSL_ERROR_SSL)
            SSL_shutdown(ssl);
        return make(timedOut ? ScanStatus::Timeout : ScanStatus::Error);
    }

    std::string reply;
    bool cleanEnd = true;
    for (;;) {
        if (reply.size() >= kMaxReplyBytes)
            break;
        const std::size_t old = reply.size();
        const std::size_t chunk = std::min(kReadChunk, kMaxReplyBytes - old);
        reply.resize(old + chunk);
        char* target = &reply[old];
        const int got = runTls(ssl, socket.get(), deadline, timedOut, lastError,
                               [ssl, target, chunk] { return SSL_read(ssl, target, static_cast<int>(chunk)); });
        reply.resize(old + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got <= 0) {
            cleanEnd = lastError == SSL_ERROR_ZERO_RETURN || timedOut;
            break;
        }
    }
    const std::int64_t t1 = monotonicMillis();
    if (cleanEnd || reply.size() >= kMaxReplyBytes)
        SSL_shutdown(ssl);  // one close alert; the reply is not awaited
    if (timedOut && !holdsStatusLine(reply))
        return make(ScanStatus::Timeout);
    return judgeReply(reply, t1 - t0, expectedStatus);
}
