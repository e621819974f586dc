// End-to-end probes against servers the tests start on loopback.
#include "platform/sensor_posix.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_test_servers.h"
#include "platform/loopback_servers.h"
#include "platform/tls_trust_store.h"
#include "platform/test_certificates.h"

using namespace probetest;

namespace {

const char* statusName(ScanStatus status)
{
    switch (status) {
    case ScanStatus::Available:
        return "Available";
    case ScanStatus::Timeout:
        return "Timeout";
    case ScanStatus::Refused:
        return "Refused";
    case ScanStatus::Error:
        return "Error";
    }
    return "?";
}

}  // namespace

// Shown by gtest in failure messages.
void PrintTo(ScanStatus status, std::ostream* out)
{
    *out << statusName(status);
}

namespace {

// Elapsed time of a probe must stay near its time-out; generous upper slack
// for loaded machines and sanitizer builds.
constexpr int kSlackMs = 1500;

struct TimedProbe {
    ProbeResult result;
    std::int64_t elapsedMs = 0;
};

template <typename Probe>
TimedProbe timed(Probe probe)
{
    const std::int64_t start = nowMs();
    TimedProbe out{probe(), 0};
    out.elapsedMs = nowMs() - start;
    return out;
}

// A probe that ran to its deadline ended no more than 50 ms before it.
void expectEndedAtTheTimeOut(std::int64_t elapsedMs, int timeoutMs)
{
    EXPECT_GE(elapsedMs, timeoutMs - 50);
    EXPECT_LT(elapsedMs, timeoutMs + kSlackMs);
}

void expectTimedOut(const TimedProbe& probe, int timeoutMs)
{
    EXPECT_EQ(probe.result.status, ScanStatus::Timeout);
    EXPECT_EQ(probe.result.latencyMs, -1);
    expectEndedAtTheTimeOut(probe.elapsedMs, timeoutMs);
}

class SensorPosixTest : public ::testing::Test {
protected:
    SensorPosix sensor;
};

// ---------------------------------------------------------------- TCP

TEST_F(SensorPosixTest, TcpOpenClosedAndUnanswered)
{
    TcpServer open([](const Connection&) {});
    const ProbeResult available = sensor.probeTcp("127.0.0.1", open.port(), 2000);
    EXPECT_EQ(available.status, ScanStatus::Available);
    EXPECT_GE(available.latencyMs, 0);
    EXPECT_TRUE(available.details.empty());

    const ProbeResult refused = sensor.probeTcp("127.0.0.1", closedPort(), 2000);
    EXPECT_EQ(refused.status, ScanStatus::Refused);
    EXPECT_EQ(refused.latencyMs, -1);

    UnansweredTcpServer silent;
    expectTimedOut(timed([&] { return sensor.probeTcp("127.0.0.1", silent.port(), 600); }), 600);
}

TEST_F(SensorPosixTest, TcpByNameResolvesLocalhost)
{
    TcpServer open([](const Connection&) {});
    EXPECT_EQ(sensor.probeTcp("localhost", open.port(), 2000).status, ScanStatus::Available);
}

// ---------------------------------------------------------------- UDP

TEST_F(SensorPosixTest, UdpReplyEmptyReplyClosedAndSilence)
{
    {
        UdpServer echo("127.0.0.1", 0, true, "pong");
        ASSERT_TRUE(echo.bound());
        const ProbeResult result = sensor.probeUdp("127.0.0.1", echo.port(), 2000);
        EXPECT_EQ(result.status, ScanStatus::Available);
        EXPECT_GE(result.latencyMs, 0);
    }
    {
        UdpServer empty("127.0.0.1", 0, true, "");
        ASSERT_TRUE(empty.bound());
        EXPECT_EQ(sensor.probeUdp("127.0.0.1", empty.port(), 2000).status, ScanStatus::Available);
    }
    {
        const ProbeResult result = sensor.probeUdp("127.0.0.1", closedPort(SOCK_DGRAM), 2000);
        EXPECT_EQ(result.status, ScanStatus::Refused);
        EXPECT_EQ(result.latencyMs, -1);
    }
    {
        UdpServer quiet("127.0.0.1", 0, false);
        ASSERT_TRUE(quiet.bound());
        expectTimedOut(timed([&] { return sensor.probeUdp("127.0.0.1", quiet.port(), 500); }), 500);
    }
}

// The datagram each well-known port receives, checked byte for byte where the
// request is fixed. Each port is bound on an address of its own.
TEST_F(SensorPosixTest, UdpSendsThePortsRequest)
{
    using Bytes = std::vector<std::uint8_t>;
    Bytes ntp(48, 0);
    ntp[0] = 0x1B;
    const Bytes snmp = {0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 'p',  'u',  'b',  'l',  'i',  'c',  0xA0,
                        0x19, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
                        0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x05, 0x00};
    struct Case {
        std::uint16_t port;
        Bytes exact;  // empty: checked by `ike` below
    };
    const std::vector<Case> cases = {
        {53, {0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01}},
        {123, ntp},
        {161, snmp},
        {162, snmp},
        {1194, {0x38, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 1}},
        {5353, {0x00}},
        {500, {}},
        {4500, {}},
    };
    int probed = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string address = "127.0.0." + std::to_string(10 + i);
        UdpServer server(address.c_str(), c.port, true);
        if (!server.bound()) {
            std::printf("skipped port %u: bind refused (%s)\n", c.port, std::strerror(server.bindError()));
            continue;
        }
        ++probed;
        SCOPED_TRACE("port " + std::to_string(c.port));
        EXPECT_EQ(sensor.probeUdp(address, c.port, 2000).status, ScanStatus::Available);
        const auto received = server.received();
        ASSERT_EQ(received.size(), 1u);
        const Bytes& got = received[0];
        if (!c.exact.empty()) {
            EXPECT_EQ(got, c.exact);
            continue;
        }
        // IKEv2 IKE_SA_INIT, behind four zero bytes on the NAT-T port.
        const std::size_t offset = c.port == 4500 ? 4 : 0;
        ASSERT_EQ(got.size(), 232 + offset);
        for (std::size_t k = 0; k < offset; ++k)
            EXPECT_EQ(got[k], 0);
        const std::uint8_t* ike = got.data() + offset;
        EXPECT_EQ(ike[0] & 1, 1) << "initiator SPI is never zero";
        for (int k = 8; k < 16; ++k)
            EXPECT_EQ(ike[k], 0) << "responder SPI byte " << k;
        EXPECT_EQ(ike[16], 33);
        EXPECT_EQ(ike[17], 0x20);
        EXPECT_EQ(ike[18], 34);
        EXPECT_EQ(ike[19], 0x08);
        EXPECT_EQ((ike[24] << 24) | (ike[25] << 16) | (ike[26] << 8) | ike[27], 232);
    }
    if (probed == 0)
        GTEST_SKIP() << "no well-known UDP port could be bound here";
}

// ---------------------------------------------------------------- HTTP

TEST_F(SensorPosixTest, HttpSendsTheExactRequest)
{
    HttpServer server(statusLineReply("HTTP/1.1 200 OK"));
    EXPECT_EQ(sensor.probeHttp("127.0.0.1", server.port(), 200, 2000).status, ScanStatus::Available);
    EXPECT_EQ(server.lastRequest(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(sensor.probeHttp("localhost", server.port(), 200, 2000).status, ScanStatus::Available);
    EXPECT_EQ(server.lastRequest(), "GET / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
}

struct StatusCase {
    const char* reply;
    std::int32_t expected;
    ScanStatus status;
    const char* details;
    bool latency;  // a measured latency, else -1
};

const StatusCase kStatusCases[] = {
    {"HTTP/1.1 200 OK", 200, ScanStatus::Available, "HTTP:200", true},
    {"HTTP/1.1 204 No Content", 204, ScanStatus::Available, "HTTP:204", true},
    {"HTTP/1.1 301 Moved Permanently", 301, ScanStatus::Available, "HTTP:301", true},
    // Answered, but not as expected: refused; only a server error is an error.
    {"HTTP/1.1 301 Moved Permanently", 200, ScanStatus::Refused, "HTTP:301", true},
    {"HTTP/1.1 204 No Content", 200, ScanStatus::Refused, "HTTP:204", true},
    {"HTTP/1.1 200 OK", 204, ScanStatus::Refused, "HTTP:200", true},
    {"HTTP/1.1 500 Internal Server Error", 200, ScanStatus::Error, "HTTP:500", true},
    {"HTTP/1.1 404 Not Found", 200, ScanStatus::Refused, "HTTP:404", true},
    {"HTTP/1.1 404 Not Found", 404, ScanStatus::Available, "HTTP:404", true},
    {"HTTP/1.1 503", 200, ScanStatus::Error, "HTTP:503", true},
    {"HTTP/1.1 OK", 200, ScanStatus::Error, "HTTP:error", false},
    {"HTTP/1.1", 200, ScanStatus::Error, "", false},
};

TEST_F(SensorPosixTest, HttpStatusTable)
{
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(std::string(c.reply) + " expecting " + std::to_string(c.expected));
        HttpServer server(statusLineReply(c.reply));
        const ProbeResult result = sensor.probeHttp("127.0.0.1", server.port(), c.expected, 2000);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.details, c.details);
        if (c.latency)
            EXPECT_GE(result.latencyMs, 0);
        else
            EXPECT_EQ(result.latencyMs, -1);
    }
}

TEST_F(SensorPosixTest, HttpClosedAtOnceIsErrorAndRefusedPortIsRefused)
{
    TcpServer closing([](const Connection&) {});
    const ProbeResult closed = sensor.probeHttp("127.0.0.1", closing.port(), 200, 2000);
    EXPECT_EQ(closed.status, ScanStatus::Error);
    EXPECT_EQ(closed.latencyMs, -1);
    EXPECT_EQ(closed.details, "");

    const ProbeResult refused = sensor.probeHttp("127.0.0.1", closedPort(), 200, 2000);
    EXPECT_EQ(refused.status, ScanStatus::Refused);
    EXPECT_EQ(refused.latencyMs, -1);

    UnansweredTcpServer unanswered;
    EXPECT_EQ(sensor.probeHttp("127.0.0.1", unanswered.port(), 200, 500).status, ScanStatus::Timeout);
}

TEST_F(SensorPosixTest, HttpSlowServerWithinTheTimeOutIsJudged)
{
    TcpServer slow([](const Connection& c) {
        c.readRequestHead();
        if (c.pause(300))
            c.sendText(statusLineReply("HTTP/1.1 200 OK"));
    });
    const ProbeResult result = sensor.probeHttp("127.0.0.1", slow.port(), 200, 3000);
    EXPECT_EQ(result.status, ScanStatus::Available);
    EXPECT_EQ(result.details, "HTTP:200");
    EXPECT_GE(result.latencyMs, 250);
}

TEST_F(SensorPosixTest, HttpSilentServerTimesOutWithinTheTimeOut)
{
    TcpServer silent([](const Connection& c) { c.holdSilently(); });
    const TimedProbe probe = timed([&] { return sensor.probeHttp("127.0.0.1", silent.port(), 200, 600); });
    expectTimedOut(probe, 600);
    EXPECT_EQ(probe.result.details, "");
}

// A server that stalls in the middle of its status line has not answered:
// at the deadline that is a time-out (an outage), not an error.
TEST_F(SensorPosixTest, HttpStatusLineStalledMidwayTimesOut)
{
    for (const char* partial : {"HTTP/1.1 20", "H"}) {
        SCOPED_TRACE(partial);
        TcpServer stalling([partial](const Connection& c) {
            c.readRequestHead();
            c.sendText(partial);
            c.holdSilently();
        });
        const TimedProbe probe = timed([&] { return sensor.probeHttp("127.0.0.1", stalling.port(), 200, 600); });
        expectTimedOut(probe, 600);
    }
}

// A server that never stops sending: fast, the kept bytes are capped and the
// probe ends at once; trickling, the probe ends at its deadline. Both are
// judged by the status line they sent first.
TEST_F(SensorPosixTest, HttpEndlessServersAreCutOff)
{
    TcpServer flood([](const Connection& c) {
        c.readRequestHead();
        c.sendText("HTTP/1.1 200 OK\r\n\r\n");
        const std::string block(16384, 'x');
        while (!c.stopping()) {
            if (::send(c.fd(), block.data(), block.size(), MSG_NOSIGNAL) <= 0)
                return;
        }
    });
    const TimedProbe flooded = timed([&] { return sensor.probeHttp("127.0.0.1", flood.port(), 200, 4000); });
    EXPECT_EQ(flooded.result.status, ScanStatus::Available);
    EXPECT_EQ(flooded.result.details, "HTTP:200");
    EXPECT_LT(flooded.elapsedMs, 2000) << "the reply is capped, not read to the deadline";

    TcpServer trickle([](const Connection& c) {
        c.readRequestHead();
        c.sendText("HTTP/1.1 200 OK\r\n");
        while (c.pause(50)) {
            if (::send(c.fd(), "x", 1, MSG_NOSIGNAL) <= 0)
                return;
        }
    });
    const TimedProbe trickled = timed([&] { return sensor.probeHttp("127.0.0.1", trickle.port(), 200, 700); });
    EXPECT_EQ(trickled.result.status, ScanStatus::Available);
    EXPECT_EQ(trickled.result.details, "HTTP:200");
    expectEndedAtTheTimeOut(trickled.elapsedMs, 700);
}

// ---------------------------------------------------------------- HTTPS

class HttpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ca = new Credential(makeCertificate("Tallowbrook Test CA", "", true, nullptr, 1));
        leaf = new Credential(makeCertificate("localhost", "IP:127.0.0.1,DNS:localhost", false, ca, 2));
        wrongName = new Credential(makeCertificate("elsewhere", "DNS:elsewhere.invalid", false, ca, 3));
        selfSigned = new Credential(makeCertificate("localhost", "IP:127.0.0.1,DNS:localhost", false, nullptr, 4));
    }
    static void TearDownTestSuite()
    {
        delete ca;
        delete leaf;
        delete wrongName;
        delete selfSigned;
    }

    static Credential* ca;
    static Credential* leaf;
    static Credential* wrongName;
    static Credential* selfSigned;

    SensorPosix sensor{toPem(ca->cert.get())};
};

Credential* HttpsTest::ca = nullptr;
Credential* HttpsTest::leaf = nullptr;
Credential* HttpsTest::wrongName = nullptr;
Credential* HttpsTest::selfSigned = nullptr;

TEST_F(HttpsTest, TrustedLeafByAddressSendsNoServerName)
{
    ASSERT_TRUE(sensor.hasTlsContext());
    TlsServer server(*leaf, statusLineReply("HTTP/1.1 200 OK"));
    const ProbeResult result = sensor.probeHttps("127.0.0.1", server.port(), 200, 3000);
    EXPECT_EQ(result.status, ScanStatus::Available);
    EXPECT_EQ(result.details, "HTTP:200");
    EXPECT_GE(result.latencyMs, 0);
    EXPECT_EQ(server.lastServerName(), "");
    EXPECT_EQ(server.lastRequest(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

TEST_F(HttpsTest, TrustedLeafByNameSendsTheName)
{
    TlsServer server(*leaf, statusLineReply("HTTP/1.1 200 OK"));
    const ProbeResult result = sensor.probeHttps("localhost", server.port(), 200, 3000);
    EXPECT_EQ(result.status, ScanStatus::Available);
    EXPECT_EQ(server.lastServerName(), "localhost");
    EXPECT_EQ(server.lastRequest(), "GET / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
}

TEST_F(HttpsTest, StatusIsHeldAgainstTheExpectedOne)
{
    TlsServer notFound(*leaf, statusLineReply("HTTP/1.1 404 Not Found"));
    ProbeResult result = sensor.probeHttps("127.0.0.1", notFound.port(), 200, 3000);
    EXPECT_EQ(result.status, ScanStatus::Refused);
    EXPECT_EQ(result.details, "HTTP:404");
    EXPECT_GE(result.latencyMs, 0);
    result = sensor.probeHttps("127.0.0.1", notFound.port(), 404, 3000);
    EXPECT_EQ(result.status, ScanStatus::Available);
}

TEST_F(HttpsTest, UntrustedOrMismatchedCertificatesAreErrors)
{
    struct Case {
        const char* what;
        const Credential* credential;
        const char* host;
    };
    const Case cases[] = {
        {"name not in the certificate", wrongName, "localhost"},
        {"address not in the certificate", wrongName, "127.0.0.1"},
        {"self-signed", selfSigned, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TlsServer server(*c.credential, statusLineReply("HTTP/1.1 200 OK"));
        const ProbeResult result = sensor.probeHttps(c.host, server.port(), 200, 3000);
        EXPECT_EQ(result.status, ScanStatus::Error);
        EXPECT_EQ(result.latencyMs, -1);
        EXPECT_EQ(result.details, "");
    }
}

// The production prober trusts the distribution's bundle only: neither the
// test CA nor what SSL_CERT_FILE / SSL_CERT_DIR point at.
TEST_F(HttpsTest, ProductionProberDoesNotTrustTheTestCa)
{
    const std::string caFile = ::testing::TempDir() + "tallowbrook_test_ca.pem";
    {
        std::ofstream out(caFile);
        out << toPem(ca->cert.get());
    }
    ::setenv("SSL_CERT_FILE", caFile.c_str(), 1);
    ::setenv("SSL_CERT_DIR", ::testing::TempDir().c_str(), 1);
    const std::unique_ptr<Sensor> production = createSensor();
    ::unsetenv("SSL_CERT_FILE");
    ::unsetenv("SSL_CERT_DIR");
    std::remove(caFile.c_str());

    TlsServer server(*leaf, statusLineReply("HTTP/1.1 200 OK"));
    const ProbeResult result = production->probeHttps("127.0.0.1", server.port(), 200, 3000);
    EXPECT_EQ(result.status, ScanStatus::Error);
    EXPECT_EQ(server.handshakes(), 0);
}

TEST(TlsTrustStoreTest, SystemBundleIsTheCompiledInPath)
{
    EXPECT_EQ(TlsTrustStore::systemBundlePath(), std::string(X509_get_default_cert_file()));
    if (::access(TlsTrustStore::systemBundlePath().c_str(), R_OK) != 0)
        GTEST_SKIP() << "no CA bundle on this machine";
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    ASSERT_NE(context, nullptr);
    EXPECT_GT(TlsTrustStore::addSystemRoots(context), 0);
    EXPECT_EQ(TlsTrustStore::addPemRoots(context, "not a certificate"), -1);
    SSL_CTX_free(context);
}

// A damaged entry in a bundle (bad DER, bad base64) is skipped; the roots
// after it are still trusted.
TEST_F(HttpsTest, RootsAfterADamagedBundleEntryAreStillTrusted)
{
    const std::string badDer = "-----BEGIN CERTIFICATE-----\nMAMCAQ==\n-----END CERTIFICATE-----\n";
    const std::string badBase64 = "-----BEGIN CERTIFICATE-----\n!!!!not base64!!!!\n-----END CERTIFICATE-----\n";
    const std::string bundle = badDer + badBase64 + toPem(ca->cert.get());

    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(TlsTrustStore::addPemRoots(context, bundle), 1);
    EXPECT_EQ(TlsTrustStore::addPemRoots(context, badDer + badBase64), -1);
    SSL_CTX_free(context);
    EXPECT_EQ(ERR_peek_error(), 0u) << "the error queue is left empty";

    SensorPosix trusting(bundle);
    TlsServer server(*leaf, statusLineReply("HTTP/1.1 200 OK"));
    EXPECT_EQ(trusting.probeHttps("127.0.0.1", server.port(), 200, 3000).status, ScanStatus::Available);
}

TEST_F(HttpsTest, ConnectAndHandshakeAreBoundedByTheTimeOut)
{
    EXPECT_EQ(sensor.probeHttps("127.0.0.1", closedPort(), 200, 2000).status, ScanStatus::Refused);

    UnansweredTcpServer unanswered;
    const TimedProbe connect = timed([&] { return sensor.probeHttps("127.0.0.1", unanswered.port(), 200, 600); });
    EXPECT_EQ(connect.result.status, ScanStatus::Timeout);
    EXPECT_LT(connect.elapsedMs, 600 + kSlackMs);

    TcpServer silent([](const Connection& c) { c.holdSilently(); });
    expectTimedOut(timed([&] { return sensor.probeHttps("127.0.0.1", silent.port(), 200, 600); }), 600);

    TcpServer closing([](const Connection&) {});
    EXPECT_EQ(sensor.probeHttps("127.0.0.1", closing.port(), 200, 2000).status, ScanStatus::Error);
}

// ---------------------------------------------------------------- ICMP and names

TEST_F(SensorPosixTest, IcmpEchoToLoopback)
{
    const ProbeResult result = sensor.probeIcmp("127.0.0.1", 2000);
    if (result.status == ScanStatus::Error && ::geteuid() != 0)
        GTEST_SKIP() << "no ICMP socket allowed for this user";
    EXPECT_EQ(result.status, ScanStatus::Available);
    EXPECT_GE(result.latencyMs, 0);
    EXPECT_TRUE(result.details.empty());
}

TEST_F(SensorPosixTest, UnresolvableNameIsErrorForEveryProtocol)
{
    const std::string host = "no-such-host.invalid";
    const ProbeResult results[] = {
        sensor.probeIcmp(host, 1000),           sensor.probeTcp(host, 80, 1000),
        sensor.probeUdp(host, 53, 1000),        sensor.probeHttp(host, 80, 200, 1000),
        sensor.probeHttps(host, 443, 200, 1000),
    };
    for (const ProbeResult& result : results) {
        EXPECT_EQ(result.status, ScanStatus::Error);
        EXPECT_EQ(result.latencyMs, -1);
        EXPECT_EQ(result.details, "");
    }
}

// With every descriptor the open-file limit allows in use, socket(2) fails
// with EMFILE: each probe says that this program's limit was reached, never
// that the host failed.
TEST_F(SensorPosixTest, ProbesWithoutADescriptorNameTheOpenFileLimit)
{
    TcpServer open([](const Connection&) {});
    const auto probeAll = [&] {
        return std::vector<ProbeResult>{
            sensor.probeIcmp("127.0.0.1", 500),
            sensor.probeTcp("127.0.0.1", open.port(), 500),
            sensor.probeUdp("127.0.0.1", 53, 500),
            sensor.probeHttp("127.0.0.1", open.port(), 200, 500),
            sensor.probeHttps("127.0.0.1", open.port(), 200, 500),
        };
    };
    // Once with descriptors, so that the sanitizers' type checks, which need a
    // pipe of their own, have seen every call site before there is none.
    probeAll();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit full = saved;
    full.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &full), 0);
    const std::vector<ProbeResult> results = probeAll();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    const char* const protocols[] = {"ICMP", "TCP", "UDP", "HTTP", "HTTPS"};
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].status, ScanStatus::Error) << protocols[i];
        EXPECT_EQ(results[i].ownLimit, OwnLimit::OpenFiles) << protocols[i];
    }
    // With descriptors to be had again, the same probe is an ordinary one.
    const ProbeResult again = sensor.probeTcp("127.0.0.1", open.port(), 1000);
    EXPECT_EQ(again.status, ScanStatus::Available);
    EXPECT_EQ(again.ownLimit, OwnLimit::None);
}

// One prober shared by many threads, as the scan workers use it.
TEST_F(SensorPosixTest, ConcurrentProbesOnOneProber)
{
    TcpServer tcp([](const Connection&) {});
    HttpServer http(statusLineReply("HTTP/1.1 200 OK"));
    UdpServer udp("127.0.0.1", 0, true);
    ASSERT_TRUE(udp.bound());
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                if (sensor.probeTcp("127.0.0.1", tcp.port(), 3000).status != ScanStatus::Available)
                    ++failures;
                if (sensor.probeHttp("127.0.0.1", http.port(), 200, 3000).status != ScanStatus::Available)
                    ++failures;
                if (sensor.probeUdp("127.0.0.1", udp.port(), 3000).status != ScanStatus::Available)
                    ++failures;
            }
            OPENSSL_thread_stop();
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
