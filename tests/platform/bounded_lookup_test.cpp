// Name lookups end with the probe's time-out even when the name server never
// answers. The silent server lives in a child process with a mount namespace
// of its own, whose /etc/resolv.conf names a loopback port that reads
// queries and never replies.
#include "platform/bounded_lookup.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/sensor_posix.h"
#include "platform/socket_handle.h"
#include "support/core/scratch_folder.h"

namespace {

constexpr int kTimeoutMs = 800;
constexpr int kSlackMs = 1500;  // far below the resolver's own 5 s per attempt
const char* const kName = "silent-resolver-test.example";

// Why the silent resolver could not be set up in this (child) process, or "".
std::string installSilentResolver(const std::string& folder, SocketHandle& server)
{
    server = SocketHandle::open(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!server.valid() || ::bind(server.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return "port 53 on loopback could not be bound";
    const std::string conf = folder + "/resolv.conf";
    std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n";
    if (::unshare(CLONE_NEWNS) != 0)
        return "no mount namespace of our own";
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
        return "resolv.conf could not be replaced";
    return "";
}

}  // namespace

TEST(BoundedLookupTest, ALiteralAddressIsAnsweredWithoutTheResolver)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    const AddressList list = lookUpBefore("127.0.0.1", "80", hints, monotonicMillis());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ai_family, AF_INET);
}

TEST(BoundedLookupTest, APassedDeadlineOrAnUnknownNameGivesNothing)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    EXPECT_FALSE(lookUpBefore("localhost", "80", hints, monotonicMillis() - 1));
    EXPECT_FALSE(lookUpBefore("no-such-host.invalid", "80", hints, monotonicMillis() + 2000));
    EXPECT_TRUE(lookUpBefore("localhost", "80", hints, monotonicMillis() + 5000));
}

// Every protocol's probe of a name that the silent server should answer ends
// at its time-out with the failed-resolution result, instead of the
// resolver's ten seconds.
TEST(BoundedLookupTest, ProbesOfEveryProtocolEndAtTheirTimeOutWhenTheNameServerIsSilent)
{
    testsupport::ScratchFolder folder;
    const std::string base = folder.file("");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SocketHandle server;
        const std::string why = installSilentResolver(base, server);
        if (!why.empty()) {
            std::fprintf(stderr, "skip: %s\n", why.c_str());
            ::_exit(77);
        }
        SensorPosix sensor;
        int failures = 0;
        const auto check = [&](const char* protocol, auto probe) {
            const std::int64_t start = monotonicMillis();
            const ProbeResult result = probe();
            const std::int64_t elapsed = monotonicMillis() - start;
            if (result.status != ScanStatus::Error || result.latencyMs != -1 || elapsed > kTimeoutMs + kSlackMs) {
                std::fprintf(stderr, "%s: status %d, latency %lld, %lld ms\n", protocol,
                             static_cast<int>(result.status), static_cast<long long>(result.latencyMs),
                             static_cast<long long>(elapsed));
                ++failures;
            }
        };
        check("ICMP", [&] { return sensor.probeIcmp(kName, kTimeoutMs); });
        check("TCP", [&] { return sensor.probeTcp(kName, 80, kTimeoutMs); });
        check("UDP", [&] { return sensor.probeUdp(kName, 53, kTimeoutMs); });
        check("HTTP", [&] { return sensor.probeHttp(kName, 80, 200, kTimeoutMs); });
        check("HTTPS", [&] { return sensor.probeHttps(kName, 443, 200, kTimeoutMs); });
        std::fflush(nullptr);
        ::_exit(failures == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no private mount namespace or port 53 here (see the child's output)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a probe outlived its time-out (see the child's output)";
}
