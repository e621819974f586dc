// Name lookups end with the probe's time-out even when the name server never
// answers (see silent_name_server.h).
#include "platform/bounded_lookup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/sensor_posix.h"
#include "platform/socket_handle.h"
#include "support/core/scratch_folder.h"
#include "support/core/silent_name_server.h"

namespace {

constexpr int kTimeoutMs = 800;
constexpr int kSlackMs = 1500;  // far below the resolver's own 5 s per attempt
const char* const kName = testsupport::kSilentlyResolvedName;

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
    const auto run = testsupport::runWithSilentNameServer(folder.file(""), [] {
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
        return failures;
    });
    if (run == testsupport::SilentNameServerRun::Skipped)
        GTEST_SKIP() << "no private mount namespace or port 53 here (see the child's output)";
    EXPECT_EQ(run, testsupport::SilentNameServerRun::Passed) << "a probe outlived its time-out (see the child's output)";
}
