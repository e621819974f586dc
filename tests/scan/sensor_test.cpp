// The prober's free functions: status-line judging, checksum, resolution.
#include "scan/sensor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "support/core/scratch_folder.h"
#include "support/core/silent_name_server.h"

namespace {

struct LineCase {
    const char* what;
    std::string reply;
    ScanStatus status;
    std::int64_t latency;
    const char* details;
};

TEST(ParseHttpStatusLineTest, Table)
{
    const std::int64_t measured = 42;
    const LineCase cases[] = {
        {"204", "HTTP/1.1 204 No Content\r\n\r\n", ScanStatus::Available, measured, "HTTP:204"},
        {"301", "HTTP/1.1 301 Moved\r\nLocation: /x\r\n\r\n", ScanStatus::Available, measured, "HTTP:301"},
        {"200 bare line feeds", "HTTP/1.0 200 OK\nServer: x\n\n", ScanStatus::Available, measured, "HTTP:200"},
        {"1xx", "HTTP/1.1 100 Continue\r\n", ScanStatus::Available, measured, "HTTP:100"},
        {"below 100", "HTTP/1.1 42 Odd\r\n", ScanStatus::Available, measured, "HTTP:42"},
        {"399", "HTTP/1.1 399 X\r\n", ScanStatus::Available, measured, "HTTP:399"},
        {"400", "HTTP/1.1 400 Bad Request\r\n", ScanStatus::Refused, measured, "HTTP:400"},
        {"404", "HTTP/1.1 404 Not Found\r\n", ScanStatus::Refused, measured, "HTTP:404"},
        {"499", "HTTP/1.1 499 X\r\n", ScanStatus::Refused, measured, "HTTP:499"},
        {"503 without reason", "HTTP/1.1 503\r\n", ScanStatus::Error, measured, "HTTP:503"},
        {"500", "HTTP/1.1 500 Oops\r\n", ScanStatus::Error, measured, "HTTP:500"},
        {"trailing characters ignored", "HTTP/1.1 200OK\r\n", ScanStatus::Available, measured, "HTTP:200"},
        {"leading tab skipped", "HTTP/1.1 \t404 x\r\n", ScanStatus::Refused, measured, "HTTP:404"},
        {"sign", "HTTP/1.1 +201 x\r\n", ScanStatus::Available, measured, "HTTP:201"},
        {"negative", "HTTP/1.1 -5 x\r\n", ScanStatus::Available, measured, "HTTP:-5"},
        {"largest int", "HTTP/1.1 2147483647\r\n", ScanStatus::Error, measured, "HTTP:2147483647"},
        {"reason phrase first", "HTTP/1.1 OK 200\r\n", ScanStatus::Error, -1, "HTTP:error"},
        {"two spaces", "HTTP/1.1  200 OK\r\n", ScanStatus::Error, -1, "HTTP:error"},
        {"beyond int", "HTTP/1.1 2147483648 x\r\n", ScanStatus::Error, -1, "HTTP:error"},
        {"far beyond int", "HTTP/1.1 99999999999999999999999 x\r\n", ScanStatus::Error, -1, "HTTP:error"},
        {"empty reply", "", ScanStatus::Error, -1, ""},
        {"no line end", "HTTP/1.1 200 OK", ScanStatus::Error, -1, ""},
        {"no space", "HTTP/1.1\r\n", ScanStatus::Error, -1, ""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ProbeResult result = parseHttpStatusLine(c.reply, measured);
        EXPECT_EQ(static_cast<int>(result.status), static_cast<int>(c.status));
        EXPECT_EQ(result.latencyMs, c.latency);
        EXPECT_EQ(result.details, c.details);
    }
}

TEST(InternetChecksumTest, KnownValues)
{
    // RFC 1071's example words 0001 f203 f4f5 f6f7: the sum is ddf2 in network
    // order; its complement, stored as it comes out, reads 220d on the wire.
    const std::uint8_t example[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    const std::uint16_t checksum = internetChecksum(example, sizeof example);
    std::uint8_t wire[2];
    std::memcpy(wire, &checksum, 2);
    EXPECT_EQ(wire[0], 0x22);
    EXPECT_EQ(wire[1], 0x0d);

    EXPECT_EQ(internetChecksum(nullptr, 0), 0xFFFF);
    // A trailing odd byte is added as its value.
    const std::uint8_t odd[] = {0x01};
    EXPECT_EQ(internetChecksum(odd, 1), static_cast<std::uint16_t>(~0x0001));
    // Carries are folded back: 0xFFFF + 0x0001 folds to 0x0001.
    std::uint16_t words[2] = {0xFFFF, 0x0001};
    EXPECT_EQ(internetChecksum(reinterpret_cast<const std::uint8_t*>(words), 4), static_cast<std::uint16_t>(~0x0001));
}

TEST(ResolveTest, AddressesNamesAndFailures)
{
    std::string out = "untouched";
    EXPECT_TRUE(resolveIPv4("127.0.0.1", out));
    EXPECT_EQ(out, "127.0.0.1");
    out = "untouched";
    EXPECT_TRUE(resolveIPv4("localhost", out));
    EXPECT_EQ(out.rfind("127.", 0), 0u) << out;

    out = "untouched";
    EXPECT_TRUE(resolveAddress("::1", out));
    EXPECT_EQ(out, "::1");
    out = "untouched";
    EXPECT_TRUE(resolveAddress("127.0.0.2", out));
    EXPECT_EQ(out, "127.0.0.2");

    out = "untouched";
    EXPECT_FALSE(resolveIPv4("no-such-host.invalid", out));
    EXPECT_FALSE(resolveAddress("no-such-host.invalid", out));
    EXPECT_FALSE(resolveIPv4("", out));
    EXPECT_EQ(out, "untouched");
}

// The add-target dialog resolves a typed name while the user waits: with a
// name server that never answers, both lookups fail after a few seconds
// instead of the resolver's own ten.
TEST(ResolveTest, ASilentNameServerEndsTheLookupWithinAFewSeconds)
{
    constexpr std::int64_t kBoundMs = 5000 + 1500;
    testsupport::ScratchFolder folder;
    const auto run = testsupport::runWithSilentNameServer(folder.file(""), [] {
        int faults = 0;
        const struct {
            const char* what;
            bool (*resolve)(const std::string&, std::string&);
        } lookups[] = {{"resolveIPv4", resolveIPv4}, {"resolveAddress", resolveAddress}};
        // Side by side, so the test waits for one bound, not two.
        std::vector<std::future<int>> checks;
        for (const auto& lookup : lookups)
            checks.push_back(std::async(std::launch::async, [lookup] {
                std::string out = "untouched";
                const std::int64_t start = steadyMillis();
                const bool found = lookup.resolve(testsupport::kSilentlyResolvedName, out);
                const std::int64_t elapsed = steadyMillis() - start;
                if (!found && out == "untouched" && elapsed <= kBoundMs)
                    return 0;
                std::fprintf(stderr, "%s: found %d, out %s, %lld ms\n", lookup.what, found, out.c_str(),
                             static_cast<long long>(elapsed));
                return 1;
            }));
        for (auto& check : checks)
            faults += check.get();
        return faults;
    });
    if (run == testsupport::SilentNameServerRun::Skipped)
        GTEST_SKIP() << "no private mount namespace or port 53 here (see the child's output)";
    EXPECT_EQ(run, testsupport::SilentNameServerRun::Passed) << "see the child's output";
}

TEST(SteadyMillisTest, NeverGoesBack)
{
    const std::int64_t a = steadyMillis();
    const std::int64_t b = steadyMillis();
    EXPECT_LE(a, b);
}

}  // namespace
