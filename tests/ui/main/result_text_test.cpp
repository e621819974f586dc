// Texts and chart values of the service and uptime cards, and the uptime
// throttle.
#include <chrono>
#include <cstdint>

#include <gtest/gtest.h>

#include "ui/main/chart_series.h"
#include "ui/main/result_text.h"

namespace {

// Host and service are fillers; the texts under test depend on status and latency alone.
ScanResult result(ScanStatus status, std::int64_t latency)
{
    ScanResult r;
    r.hostname = "h";
    r.svcName = "s";
    r.status = status;
    r.latencyMs = latency;
    return r;
}

TEST(ResultText, ValueAndChartValueOfEachOutcome)
{
    // A latency of -1 on an available service means it answered without a measured time: the text
    // is "up" and the chart gets 0, not the -1 that marks a failure. For the other statuses the
    // latency is ignored, so a timeout with 5000 still reads "timeout". The 9,000,000,000 row
    // would not fit in 32 bits.
    struct Case {
        ScanStatus status;
        std::int64_t latency;
        const char* text;
        double chart;
    } cases[] = {
        {ScanStatus::Available, 12, "12 ms", 12},
        {ScanStatus::Available, 0, "0 ms", 0},
        {ScanStatus::Available, -1, "up", 0},
        {ScanStatus::Available, 9'000'000'000LL, "9000000000 ms", 9e9},
        {ScanStatus::Timeout, -1, "timeout", -1},
        {ScanStatus::Timeout, 5000, "timeout", -1},
        {ScanStatus::Refused, 3, "refused", -1},
        {ScanStatus::Error, -1, "error", -1},
        {static_cast<ScanStatus>(9), 4, "--", -1},
    };
    for (const auto& c : cases) {
        const ScanResult r = result(c.status, c.latency);
        EXPECT_EQ(resultText(r), c.text) << c.text;
        EXPECT_EQ(chartLatency(r), c.chart) << c.text;
    }
}

TEST(ResultText, PercentAndMilliseconds)
{
    // Any negative value means no data, even -0.01, which rounding alone would turn into a zero.
    // One decimal is kept, so 99.95 already shows as 100.0% while 99.94 stays at 99.9%.
    struct Percent {
        double value;
        const char* text;
    } percents[] = {{-1, "--"}, {-0.01, "--"}, {0, "0.0%"}, {99.95, "100.0%"}, {99.94, "99.9%"}, {100, "100.0%"}};
    for (const auto& c : percents)
        EXPECT_EQ(formatPercent(c.value), c.text) << c.value;

    struct Millis {
        std::int64_t value;
        const char* text;
    } millis[] = {{-1, "--"}, {0, "0 ms"}, {1234, "1234 ms"}};
    for (const auto& c : millis)
        EXPECT_EQ(formatMilliseconds(c.value), c.text) << c.value;

    EXPECT_EQ(latencyAxisLabel(12.4), "12 ms");
    EXPECT_EQ(latencyAxisLabel(0), "0 ms");
}

TEST(ResultText, DetailLineNamesTheEndpoint)
{
    struct Case {
        // The umlaut host is written as two adjacent literals because a hex escape takes in every
        // hex digit that follows, and the "c" of "cher" is one.
        const char* host;
        Protocol protocol;
        std::uint16_t port;
        const char* endpoint;
    } cases[] = {
        {"example.org", Protocol::ICMP, 0, "ICMP"},
        {"example.org", Protocol::ICMP, 7, "ICMP"},  // the port means nothing to ICMP
        {"example.org", Protocol::TCP, 443, "TCP/443"},
        {"example.org", Protocol::UDP, 53, "UDP/53"},
        {"example.org", Protocol::HTTP, 8080, "HTTP/8080"},
        {"example.org", Protocol::HTTPS, 65535, "HTTPS/65535"},
        {"b\xC3\xBC" "cher.example", Protocol::TCP, 22, "TCP/22"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(endpointText(c.protocol, c.port), c.endpoint);
        EXPECT_EQ(serviceDetailLine(c.host, c.protocol, c.port),
                  wxString::FromUTF8(c.host) + titleSeparator() + c.endpoint);
    }
    // Compares lengths in characters: 14 for the host, 3 for the separator and 4 for ICMP make 21.
    // If the UTF-8 bytes were taken one by one, the umlaut would count twice and give 22.
    EXPECT_EQ(serviceDetailLine("b\xC3\xBC" "cher.example", Protocol::ICMP, 0).Length(),
              wxString(L"b\u00FCcher.example \u2022 ICMP").Length());
}

TEST(UptimeThrottle, OncePerMinuteOnTheSteadyClock)
{
    using std::chrono::seconds;
    const auto t0 = std::chrono::steady_clock::time_point() + seconds(5000);
    // The steps run in order on one throttle, and a true answer also records the time as the new
    // base. So 60 is due after 0, with exactly a minute being enough, and 61 is not. The forced
    // query at 62 moves the base, which makes 100 too early (38 s) and 122 due (60 s). Going back
    // to 10 is due and becomes the base for 11.
    struct Step {
        int at;  // seconds after t0
        bool force;
        bool due;
    } steps[] = {
        {0, false, true},    // never queried
        {1, false, false},
        {59, false, false},
        {60, false, true},
        {61, false, false},
        {62, true, true},    // forced
        {100, false, false}, // a minute counts from the forced query
        {122, false, true},
        {10, false, true},   // a time point before the last one does not freeze it
        {11, false, false},
    };
    UptimeThrottle throttle;
    for (const auto& step : steps)
        EXPECT_EQ(throttle.due(t0 + seconds(step.at), step.force), step.due) << step.at;
    throttle.reset();
    // Only 2 s after the base left at 10, so without the reset this would not be due.
    EXPECT_TRUE(throttle.due(t0 + seconds(12), false));
}

} // namespace
