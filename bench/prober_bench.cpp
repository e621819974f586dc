// Probes per second on loopback for TCP, HTTP and HTTPS, each beside a
// minimal hand-written loop of the same system calls (the floor). Run it in
// the loopback-only namespace: bash scripts/in-netns.sh bench_prober
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/platform/test_certificates.h"
#include "platform/sensor_posix.h"

namespace {

// Compares the sensor's probes with bare socket and OpenSSL loops against servers in the same
// process. The main function builds a throwaway CA, a leaf certificate, the sensor and three
// servers, and publishes them through one global pointer that the benchmark threads only read.
// Each benchmark passes a probe and its floor to runPaired, which times them in turns and stores
// rates and a ratio as counters; RatioReporter collects these for the table printed at the end.
// The pointer must be set before the benchmarks run, and the servers must stop before their TLS
// context is freed.
constexpr int kServerThreads = 16;
constexpr int kTimeoutMs = 5000;
// The request of the HTTP and HTTPS floor loops, as the probe sends it.
const std::string kFloorRequest = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
// An array rather than a pointer, so that sizeof gives its length; the senders take off 1 for the
// closing zero. Content-Length 2 is the body "ok".
const char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";

enum class Kind { Tcp, Http, Https };

// A pool of threads accepting on one loopback listener.
class Server {
public:
    Server(Kind kind, SSL_CTX* tls) : kind_(kind), tls_(tls)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so the kernel picks a free one; getsockname below reads back which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4096);
        socklen_t length = sizeof address_;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &length);
        // Threads start last, when the socket is listening and the members they read are set.
        for (int i = 0; i < kServerThreads; ++i)
            threads_.emplace_back([this] { run(); });
    }
    ~Server()
    {
        // The order matters: the flag is set first so that a thread woken by the shutdown sees it
        // and leaves. The socket is closed only after the joins, since its number could otherwise
        // be reused while a thread still accepts on it.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        for (auto& thread : threads_)
            thread.join();
        ::close(fd_);
    }
    const sockaddr_in& address() const { return address_; }
    std::uint16_t port() const { return ntohs(address_.sin_port); }

private:
    void run()
    {
        char buffer[2048];
        while (!stop_) {
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                // A failed accept ends the thread only when the server is stopping; after any
                // other error it tries again.
                if (stop_)
                    break;
                continue;
            }
            // A Kind::Tcp connection matches neither branch and is closed as soon as it is
            // accepted.
            if (kind_ == Kind::Http) {
                std::string head;
                // The request may arrive in pieces, so reading goes on until the blank line that
                // ends the head. If the client closes early, only this inner loop ends.
                while (head.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t got = ::recv(c, buffer, sizeof buffer, 0);
                    if (got <= 0)
                        break;
                    head.append(buffer, static_cast<std::size_t>(got));
                }
                ::send(c, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
            } else if (kind_ == Kind::Https) {
                // Each connection has its own SSL object made from the shared context. SSL_set_fd
                // does not hand over the socket, which is why it is closed separately below.
                SSL* ssl = SSL_new(tls_);
                SSL_set_fd(ssl, c);
                if (SSL_accept(ssl) == 1) {
                    std::string head;
                    while (head.find("\r\n\r\n") == std::string::npos) {
                        const int got = SSL_read(ssl, buffer, sizeof buffer);
                        if (got <= 0)
                            break;
                        head.append(buffer, static_cast<std::size_t>(got));
                    }
                    SSL_write(ssl, kReply, sizeof kReply - 1);
                    SSL_shutdown(ssl);
                }
                SSL_free(ssl);
                // OpenSSL's error queue belongs to the thread, so errors of a failed handshake
                // would otherwise linger into the next connection.
                ERR_clear_error();
            }
            ::close(c);
        }
        // Frees what OpenSSL keeps for this thread before the thread ends.
        OPENSSL_thread_stop();
    }

    Kind kind_;
    // Not owned; null for the TCP and HTTP servers. It must outlive the threads.
    SSL_CTX* tls_;
    int fd_ = -1;
    sockaddr_in address_{};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// Everything the benchmarks share. The two SSL_CTX pointers are plain ones that main frees by
// hand, and main's braced initialiser follows the order of these members.
struct Fixture {
    probetest::Credential ca;
    probetest::Credential leaf;
    SSL_CTX* serverTls = nullptr;
    SSL_CTX* floorTls = nullptr;
    std::unique_ptr<SensorPosix> sensor;
    std::unique_ptr<Server> tcp, http, https;
};
Fixture* fixture = nullptr;

// ---------------------------------------------------------------- floors

// Connect as the probe does: non-blocking socket, connect, poll, SO_ERROR.
int floorConnect(const sockaddr_in& address)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A non-blocking connect normally returns -1 while the handshake is still under way. The
    // socket turns writable when it ends, and SO_ERROR then tells success (0) from failure.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        pollfd entry{fd, POLLOUT, 0};
        ::poll(&entry, 1, kTimeoutMs);
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

bool floorTcp()
{
    const int fd = floorConnect(fixture->tcp->address());
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool floorHttp()
{
    char buffer[4096];
    const int fd = floorConnect(fixture->http->address());
    if (fd < 0)
        return false;
    ::send(fd, kFloorRequest.data(), kFloorRequest.size(), MSG_NOSIGNAL);
    std::string reply;
    // The request asks for "Connection: close", so the reply ends when the server closes and recv
    // returns 0. EAGAIN only means that nothing has arrived yet on the non-blocking socket.
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            reply.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EAGAIN) {
            pollfd entry{fd, POLLIN, 0};
            ::poll(&entry, 1, kTimeoutMs);
            continue;
        }
        break;
    }
    ::close(fd);
    benchmark::DoNotOptimize(reply);
    // Compares just the first 12 characters; a shorter or empty reply counts as a failure.
    return reply.compare(0, 12, "HTTP/1.1 200") == 0;
}

bool floorHttps()
{
    char buffer[4096];
    const int fd = floorConnect(fixture->https->address());
    if (fd < 0)
        return false;
    // Blocking TLS is the simplest loop; the probe itself waits with poll.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    SSL* ssl = SSL_new(fixture->floorTls);
    SSL_set_fd(ssl, fd);
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
    bool ok = false;
    if (SSL_connect(ssl) == 1) {
        SSL_write(ssl, kFloorRequest.data(), static_cast<int>(kFloorRequest.size()));
        std::string reply;
        int got;
        while ((got = SSL_read(ssl, buffer, sizeof buffer)) > 0)
            reply.append(buffer, static_cast<std::size_t>(got));
        SSL_shutdown(ssl);
        ok = reply.compare(0, 12, "HTTP/1.1 200") == 0;
    }
    SSL_free(ssl);
    ERR_clear_error();
    ::close(fd);
    return ok;
}

bool probeTcp()
{
    // Any status other than Available counts as a failed probe and ends up as an error of the run.
    return fixture->sensor->probeTcp("127.0.0.1", fixture->tcp->port(), kTimeoutMs).status == ScanStatus::Available;
}

bool probeHttp()
{
    return fixture->sensor->probeHttp("127.0.0.1", fixture->http->port(), 200, kTimeoutMs).status ==
           ScanStatus::Available;
}

bool probeHttps()
{
    return fixture->sensor->probeHttps("127.0.0.1", fixture->https->port(), 200, kTimeoutMs).status ==
           ScanStatus::Available;
}

// Probe and floor run in turns within one loop (the order swapping every
// time), so that both meet the same load on a busy machine; each is timed on
// its own.
void runPaired(benchmark::State& state, bool (*probe)(), bool (*floor)())
{
    using Clock = std::chrono::steady_clock;
    Clock::duration probeTime{}, floorTime{};
    // Even threads begin with the probe and odd ones with the floor, so of 16 threads 8 start with
    // each.
    bool probeFirst = state.thread_index() % 2 == 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            // With probeFirst true, turn 0 is the probe and turn 1 the floor; with false, turn 0
            // gives false (floor) and turn 1 gives true (probe). Either way both run once per
            // pass.
            const bool isProbe = (turn == 0) == probeFirst;
            const Clock::time_point start = Clock::now();
            const bool ok = isProbe ? probe() : floor();
            (isProbe ? probeTime : floorTime) += Clock::now() - start;
            if (!ok) {
                state.SkipWithError(isProbe ? "probe failed" : "floor failed");
                break;
            }
        }
        probeFirst = !probeFirst;
    }
    const double probeSeconds = std::chrono::duration<double>(probeTime).count();
    const double floorSeconds = std::chrono::duration<double>(floorTime).count();
    const double n = static_cast<double>(state.iterations());
    if (probeSeconds <= 0 || floorSeconds <= 0)
        return;
    // Per-thread rates add up to the rate of all threads together.
    state.counters["probe/s"] = benchmark::Counter(n / probeSeconds);
    state.counters["floor/s"] = benchmark::Counter(n / floorSeconds);
    // Above 1 the probe is slower: 0.6 s against 0.5 s gives 1.2. Unlike the rates, ratios must be
    // averaged over the threads, as 16 of them at 1.2 would add up to 19.2.
    state.counters["ratio"] = benchmark::Counter(probeSeconds / floorSeconds, benchmark::Counter::kAvgThreads);
}

void BM_Tcp(benchmark::State& state)
{
    runPaired(state, probeTcp, floorTcp);
}

void BM_Http(benchmark::State& state)
{
    runPaired(state, probeHttp, floorHttp);
}

void BM_Https(benchmark::State& state)
{
    runPaired(state, probeHttps, floorHttps);
    // The benchmark threads use OpenSSL too, so they release its per-thread data as the server
    // threads do.
    OPENSSL_thread_stop();
}

// Much of a probe is spent waiting in poll, which uses no CPU time, so wall time has to decide how
// many iterations fill the 2 s.
#define PROBER_BENCH(fn) BENCHMARK(fn)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0)
PROBER_BENCH(BM_Tcp);
PROBER_BENCH(BM_Http);
PROBER_BENCH(BM_Https);

// Keeps the counters of every run so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double probe = 0, floor = 0, ratio = 0;
    };
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The usual console output comes first; the override only adds the collecting.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A run that failed or has no ratio is passed over, as at() throws on a missing
            // counter.
            if (run.error_occurred || run.counters.count("ratio") == 0)
                continue;
            figures.emplace_back(run.benchmark_name(), Figures{run.counters.at("probe/s").value,
                                                               run.counters.at("floor/s").value,
                                                               run.counters.at("ratio").value});
        }
    }
    std::vector<std::pair<std::string, Figures>> figures;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Fixture f{probetest::makeCertificate("Bench CA", "", true, nullptr, 1), {}, nullptr, nullptr, nullptr, {}, {}, {}};
    // The leaf is signed with the CA, so f.ca must exist first. It names both the address and
    // localhost.
    f.leaf = probetest::makeCertificate("localhost", "IP:127.0.0.1,DNS:localhost", false, &f.ca, 2);
    f.serverTls = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(f.serverTls, f.leaf.cert.get());
    SSL_CTX_use_PrivateKey(f.serverTls, f.leaf.key.get());
    const std::string caPem = probetest::toPem(f.ca.cert.get());
    f.floorTls = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_verify(f.floorTls, SSL_VERIFY_PEER, nullptr);
    // The floor trusts the same CA that the sensor gets as PEM, so both verify the server against
    // one root. The store takes its own reference, and f.ca keeps its certificate.
    X509_STORE_add_cert(SSL_CTX_get_cert_store(f.floorTls), f.ca.cert.get());
    f.sensor = std::make_unique<SensorPosix>(caPem);  // also ignores SIGPIPE
    f.tcp = std::make_unique<Server>(Kind::Tcp, nullptr);
    f.http = std::make_unique<Server>(Kind::Http, nullptr);
    f.https = std::make_unique<Server>(Kind::Https, f.serverTls);
    // Published once every part is in place, as the benchmark functions use it without a null
    // check.
    fixture = &f;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nprobe time / floor time (1.00 = no overhead; TCP and HTTP must stay within 1.30)\n");
    for (const auto& [name, figures] : reporter.figures) {
        std::printf("%-45s probe %9.0f/s  floor %9.0f/s  ratio %.2f\n", name.c_str(), figures.probe,
                    figures.floor, figures.ratio);
    }
    fixture = nullptr;
    // Each reset joins that server's threads. The HTTPS server has to be gone before serverTls is
    // freed, because its threads make new SSL objects from it.
    f.tcp.reset();
    f.http.reset();
    f.https.reset();
    SSL_CTX_free(f.serverTls);
    SSL_CTX_free(f.floorTls);
    benchmark::Shutdown();
    return 0;
}
