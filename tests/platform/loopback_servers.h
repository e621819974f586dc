#pragma once

// Servers that the prober tests start themselves, on loopback and ephemeral
// ports. Header-only: each test binary includes what it uses.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace probetest {

inline sockaddr_in loopbackAddress(const char* address, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

inline std::uint16_t boundPort(int fd)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    return ntohs(a.sin_port);
}

// One accepted connection as a handler sees it.
class Connection {
public:
    Connection(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}
    int fd() const { return fd_; }

    // Waits until the socket is readable or the server stops; false on stop
    // or time-out.
    bool waitReadable(int timeoutMs) const
    {
        pollfd entries[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        const int ready = ::poll(entries, 2, timeoutMs);
        return ready > 0 && (entries[1].revents & POLLIN) == 0 && entries[0].revents != 0;
    }

    bool stopping() const
    {
        pollfd entry{stopFd_, POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0;
    }

    // Sleeps, cut short when the server stops; false when it stopped.
    bool pause(int milliseconds) const
    {
        pollfd entry{stopFd_, POLLIN, 0};
        return ::poll(&entry, 1, milliseconds) == 0;
    }

    // Reads up to the end of an HTTP request head (or until the peer stops
    // sending for a while).
    std::string readRequestHead(int timeoutMs = 3000) const
    {
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos && waitReadable(timeoutMs)) {
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        return head;
    }

    void sendText(const std::string& text) const
    {
        std::size_t offset = 0;
        while (offset < text.size()) {
            const ssize_t sent = ::send(fd_, text.data() + offset, text.size() - offset, MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            offset += static_cast<std::size_t>(sent);
        }
    }

    // Holds the connection open, saying nothing, until the peer closes or the
    // server stops.
    void holdSilently() const
    {
        char buffer[512];
        while (waitReadable(-1)) {
            if (::recv(fd_, buffer, sizeof buffer, 0) <= 0)
                return;
        }
    }

private:
    int fd_;
    int stopFd_;
};

// A TCP listener on a loopback address; every accepted connection runs the
// handler on a thread of its own. Without a handler nothing is accepted.
class TcpServer {
public:
    using Handler = std::function<void(const Connection&)>;

    explicit TcpServer(Handler handler, int backlog = 64, const char* address = "127.0.0.1")
        : handler_(std::move(handler))
    {
        stopFd_ = ::eventfd(0, EFD_CLOEXEC);
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        const sockaddr_in a = loopbackAddress(address, 0);
        if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listenFd_, backlog) != 0)
            throw std::runtime_error(std::string("test server: ") + std::strerror(errno));
        port_ = boundPort(listenFd_);
        if (handler_)
            acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~TcpServer()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = ::write(stopFd_, &one, sizeof one);
        if (acceptor_.joinable())
            acceptor_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& worker : workers_)
            worker.join();
        ::close(listenFd_);
        ::close(stopFd_);
    }

    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    std::uint16_t port() const { return port_; }
    int listenFd() const { return listenFd_; }
    int accepted() const { return accepted_.load(); }

private:
    void acceptLoop()
    {
        for (;;) {
            pollfd entries[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
            if (::poll(entries, 2, -1) < 0 && errno != EINTR)
                return;
            if (entries[1].revents & POLLIN)
                return;
            if ((entries[0].revents & POLLIN) == 0)
                continue;
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++accepted_;
            std::lock_guard<std::mutex> lock(mutex_);
            workers_.emplace_back([this, fd] {
                handler_(Connection(fd, stopFd_));
                ::close(fd);
            });
        }
    }

    Handler handler_;
    int stopFd_ = -1;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::list<std::thread> workers_;
};

// A listener whose accept queue is full: further connects stay unanswered.
class UnansweredTcpServer {
public:
    UnansweredTcpServer() : server_(nullptr, 0)
    {
        // Fill the queue of a backlog-0 listener until a connect no longer
        // completes.
        const sockaddr_in a = loopbackAddress("127.0.0.1", server_.port());
        for (int i = 0; i < 8; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
            pollfd entry{fd, POLLOUT, 0};
            const bool completed = ::poll(&entry, 1, 300) > 0;
            fillers_.push_back(fd);
            if (!completed)
                return;
        }
    }
    ~UnansweredTcpServer()
    {
        for (int fd : fillers_)
            ::close(fd);
    }
    std::uint16_t port() const { return server_.port(); }

private:
    TcpServer server_;
    std::vector<int> fillers_;
};

// A UDP socket on a loopback address that records every datagram and answers
// each with `reply` (no answer when `answer` is false).
class UdpServer {
public:
    UdpServer(const char* address, std::uint16_t port, bool answer, std::string reply = "pong")
        : answer_(answer), reply_(std::move(reply))
    {
        stopFd_ = ::eventfd(0, EFD_CLOEXEC);
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = loopbackAddress(address, port);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            bindError_ = errno;
            return;
        }
        port_ = boundPort(fd_);
        thread_ = std::thread([this] { loop(); });
    }
    ~UdpServer()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = ::write(stopFd_, &one, sizeof one);
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
        ::close(stopFd_);
    }
    UdpServer(const UdpServer&) = delete;
    UdpServer& operator=(const UdpServer&) = delete;

    bool bound() const { return bindError_ == 0; }
    int bindError() const { return bindError_; }
    std::uint16_t port() const { return port_; }
    std::vector<std::vector<std::uint8_t>> received() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    void loop()
    {
        std::uint8_t buffer[65536];
        for (;;) {
            pollfd entries[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
            if (::poll(entries, 2, -1) < 0 && errno != EINTR)
                return;
            if (entries[1].revents & POLLIN)
                return;
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            const ssize_t got =
                ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &length);
            if (got < 0)
                continue;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.emplace_back(buffer, buffer + got);
            }
            if (answer_)
                ::sendto(fd_, reply_.data(), reply_.size(), 0, reinterpret_cast<sockaddr*>(&peer), length);
        }
    }

    bool answer_;
    std::string reply_;
    int stopFd_ = -1;
    int fd_ = -1;
    int bindError_ = 0;
    std::uint16_t port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> received_;
};

// A loopback port on which nothing listens (TCP and UDP alike, for the
// moment of the test): bound once to learn a free number, then released.
inline std::uint16_t closedPort(int type = SOCK_STREAM)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    const sockaddr_in a = loopbackAddress("127.0.0.1", 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    const std::uint16_t port = boundPort(fd);
    ::close(fd);
    return port;
}

inline std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace probetest
