#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Milliseconds of the monotonic clock; only differences mean anything.
std::int64_t monotonicMillis();

// Owns one socket descriptor and closes it when destroyed. Sockets are always
// opened close-on-exec, so a child process never inherits a probe's socket.
class SocketHandle {
public:
    SocketHandle() = default;
    explicit SocketHandle(int fd) noexcept : fd_(fd) {}
    ~SocketHandle();
    SocketHandle(SocketHandle&& other) noexcept;
    SocketHandle& operator=(SocketHandle&& other) noexcept;
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    // A new close-on-exec socket; `nonBlocking` opens it in non-blocking
    // mode. Invalid on failure, with errno set by the system.
    static SocketHandle open(int domain, int type, int protocol, bool nonBlocking = false);

    bool valid() const noexcept { return fd_ >= 0; }
    int get() const noexcept { return fd_; }
    int release() noexcept;
    void close() noexcept;

    bool setNonBlocking(bool on) const;
    // SO_RCVTIMEO / SO_SNDTIMEO as a struct timeval. A count below 1 ms is
    // raised to 1 ms: zero would mean "wait for ever" to the system.
    bool setReceiveTimeout(int milliseconds) const;
    bool setSendTimeout(int milliseconds) const;
    // The pending error of the socket (SO_ERROR), or the errno of a failed
    // query.
    int pendingError() const;

private:
    int fd_ = -1;
};

// Ignores SIGPIPE for the whole process (once): a write to a peer that reset
// the connection must fail with EPIPE, never end the program. TLS writes go
// through the library's own socket calls, so MSG_NOSIGNAL alone is not enough.
void ignoreBrokenPipeSignal();

// One send(2) with MSG_NOSIGNAL, retried on EINTR.
ssize_t sendNoSignal(int fd, const void* data, std::size_t length);

// Waits with poll(2) until `fd` reports one of `events` (or an error or
// hang-up) or the monotonic deadline passes; EINTR is retried with the time
// left. Returns the reported events, 0 on time-out, -1 on failure (errno set).
int waitForSocket(int fd, short events, std::int64_t deadlineMs);

enum class ConnectOutcome {
    Connected,
    Refused,        // the peer refused (ECONNREFUSED), at once or after waiting
    AttemptFailed,  // the attempt failed after waiting with another error
    TimedOut,       // no answer before the deadline
    Failed,         // a local failure, or an immediate error other than a refusal
};

// Connects the non-blocking socket `fd`, waiting until the monotonic deadline.
// On Linux a refused attempt shows as writable with SO_ERROR = ECONNREFUSED,
// so the pending error is always read before success is reported. `error`
// receives the errno of a failure (0 when connected or timed out).
ConnectOutcome connectWithDeadline(int fd, const sockaddr* address, socklen_t addressLength,
                                   std::int64_t deadlineMs, int* error = nullptr);
