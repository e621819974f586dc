#include "platform/socket_handle.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>

std::int64_t monotonicMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SocketHandle::~SocketHandle()
{
    close();
}

SocketHandle::SocketHandle(SocketHandle&& other) noexcept : fd_(other.release()) {}

SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

SocketHandle SocketHandle::open(int domain, int type, int protocol, bool nonBlocking)
{
    int flags = SOCK_CLOEXEC;
    if (nonBlocking)
        flags |= SOCK_NONBLOCK;
    return SocketHandle(::socket(domain, type | flags, protocol));
}

int SocketHandle::release() noexcept
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void SocketHandle::close() noexcept
{
    if (fd_ >= 0) {
        // The descriptor is gone after close(2) even when it reports EINTR:
        // never retry, another thread may already own the number.
        ::close(fd_);
        fd_ = -1;
    }
}

bool SocketHandle::setNonBlocking(bool on) const
{
    const int flags = ::fcntl(fd_, F_GETFL, 0);
    if (flags < 0)
        return false;
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return wanted == flags || ::fcntl(fd_, F_SETFL, wanted) == 0;
}

namespace {

bool setTimeout(int fd, int option, int milliseconds)
{
    if (milliseconds < 1)
        milliseconds = 1;
    timeval tv{};
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
    return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

}  // namespace

bool SocketHandle::setReceiveTimeout(int milliseconds) const
{
    return setTimeout(fd_, SO_RCVTIMEO, milliseconds);
}

bool SocketHandle::setSendTimeout(int milliseconds) const
{
    return setTimeout(fd_, SO_SNDTIMEO, milliseconds);
}

int SocketHandle::pendingError() const
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno != 0 ? errno : EINVAL;
    return error;
}

void ignoreBrokenPipeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGPIPE, &action, nullptr);
    });
}

ssize_t sendNoSignal(int fd, const void* data, std::size_t length)
{
    for (;;) {
        const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
        if (sent >= 0 || errno != EINTR)
            return sent;
    }
}

int waitForSocket(int fd, short events, std::int64_t deadlineMs)
{
    for (;;) {
        const std::int64_t left = deadlineMs - monotonicMillis();
        if (left <= 0)
            return 0;
        pollfd entry{};
        entry.fd = fd;
        entry.events = events;
        const int wait = left > 1000000000 ? 1000000000 : static_cast<int>(left);
        const int ready = ::poll(&entry, 1, wait);
        if (ready > 0)
            return entry.revents != 0 ? entry.revents : events;
        if (ready == 0) {
            // poll rounds its time-out; go round again for a remainder.
            continue;
        }
        if (errno != EINTR)
            return -1;
    }
}

ConnectOutcome connectWithDeadline(int fd, const sockaddr* address, socklen_t addressLength,
                                   std::int64_t deadlineMs, int* error)
{
    int dummy = 0;
    int& err = error != nullptr ? *error : dummy;
    err = 0;

    int result = ::connect(fd, address, addressLength);
    if (result != 0 && errno == EINTR) {
        // The attempt goes on in the background; wait for it like EINPROGRESS.
        errno = EINPROGRESS;
    }
    if (result == 0)
        return ConnectOutcome::Connected;
    if (errno != EINPROGRESS) {
        err = errno;
        return err == ECONNREFUSED ? ConnectOutcome::Refused : ConnectOutcome::Failed;
    }

    const int ready = waitForSocket(fd, POLLOUT, deadlineMs);
    if (ready == 0)
        return ConnectOutcome::TimedOut;
    if (ready < 0) {
        err = errno;
        return ConnectOutcome::Failed;
    }
    err = 0;
    socklen_t length = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0) {
        err = errno;
        return ConnectOutcome::Failed;
    }
    if (err == ECONNREFUSED)
        return ConnectOutcome::Refused;
    if (err != 0)
        return ConnectOutcome::AttemptFailed;
    if ((ready & POLLOUT) == 0) {
        // Error or hang-up without a pending error: the attempt still failed.
        err = ECONNRESET;
        return ConnectOutcome::AttemptFailed;
    }
    return ConnectOutcome::Connected;
}
