// Rates, utilisation and the traffic history.
#include "core/traffic_rate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The true marks a successful read; without it the sampler would ignore both counters.
InterfaceCounters good(std::uint64_t received, std::uint64_t sent)
{
    return {received, sent, true};
}

const InterfaceCounters kFailed{};

}  // namespace

TEST(TrafficText, RateBoundaries)
{
    // Rates are in KB/s with steps of 1000. Values below 10 of a unit get one decimal, larger ones
    // none, and the choice is made before rounding: 9.96 prints as "10.0 KB/s" but 10 as "10
    // KB/s". MB/s is the largest unit, so 1234567 gives 1235 MB/s.
    struct Case {
        double rate;
        const char* text;
    } cases[] = {
        {0, "0.0 KB/s"},        {0.04, "0.0 KB/s"},      {9.94, "9.9 KB/s"},     {9.96, "10.0 KB/s"},
        {10, "10 KB/s"},        {999.4, "999 KB/s"},     {1000, "1.0 MB/s"},     {1234, "1.2 MB/s"},
        {9949, "9.9 MB/s"},     {10000, "10 MB/s"},      {12345, "12 MB/s"},     {1234567, "1235 MB/s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatRate(c.rate), c.text) << c.rate;
}

TEST(TrafficText, AxisLabel)
{
    // Zero and negative rates share a bare "0" without a unit, while a tiny positive rate such as
    // 0.01 still goes through the normal format.
    struct Case {
        double rate;
        const char* text;
    } cases[] = {{0, "0"}, {-3, "0"}, {0.01, "0.0 KB/s"}, {25, "25 KB/s"}, {12345, "12 MB/s"}};
    for (const auto& c : cases)
        EXPECT_EQ(rateAxisLabel(c.rate), c.text) << c.rate;
}

TEST(TrafficText, UtilisationAndItsDetail)
{
    // A gigabit is 125000 KB/s in raw bits, but full load is reached earlier, at about 123374.5,
    // because framing takes its share. Half of that, 61687, reads as 50.0%, and rates above it are
    // capped at 1.0.
    constexpr std::uint64_t kGigabit = 1'000'000'000ULL;
    struct Case {
        double rate;
        std::uint64_t speed;
        const char* detail;  // nullptr: not compared
        double utilisation;
    } cases[] = {
        {61687, kGigabit, "50.0% of 1.0 Gbps", 0.5},
        {0, kGigabit, "0.0% of 1.0 Gbps", 0},
        {123374.5, kGigabit, "100.0% of 1.0 Gbps", 1.0},   // the framed line rate
        {125000, kGigabit, "100.0% of 1.0 Gbps", 1.0},     // the raw bit rate is more than the line carries
        {1e12, kGigabit, "100.0% of 1.0 Gbps", 1.0},
        {6168.7, 100'000'000ULL, "50.0% of 100 Mbps", 0.5},
        {1e6, 0, nullptr, 0},   // no link speed, nothing divided by it
        {-5, kGigabit, nullptr, 0},
        {1, 1, nullptr, 1.0},   // a link of one bit per second
    };
    for (const auto& c : cases) {
        const double utilisation = linkUtilisation(c.rate, c.speed);
        EXPECT_NEAR(utilisation, c.utilisation, 1e-4) << c.rate << " on " << c.speed;
        // The tolerance above would let a value slightly over 1 pass, so the cap is checked
        // exactly.
        EXPECT_LE(utilisation, 1.0);
        if (c.detail) {
            EXPECT_EQ(utilisationText(utilisation, c.speed >= kGigabit ? "1.0 Gbps" : "100 Mbps"), c.detail)
                << c.rate;
        }
    }
}

TEST(TrafficHistory, KeepsTheNewest145)
{
    // The history is filled with 0, 1, 2 and so on, so the front value tells how many entries were
    // dropped. Starting from 200, the push makes 201, and cutting to 145 removes 56, leaving 56 in
    // front.
    struct Case {
        std::size_t before;
        std::size_t after;
        double oldest;
    } cases[] = {{0, 1, 0}, {143, 144, 0}, {144, 145, 0}, {145, 145, 1}, {200, 145, 56}};
    for (const auto& c : cases) {
        std::vector<double> history;
        for (std::size_t i = 0; i < c.before; ++i)
            history.push_back(static_cast<double>(i));
        pushHistory(history, -7);
        ASSERT_EQ(history.size(), c.after) << c.before;
        // When the history starts empty, the pushed -7 is the front as well as the back.
        EXPECT_EQ(history.front(), c.after == 1 ? -7 : c.oldest) << c.before;
        EXPECT_EQ(history.back(), -7);
    }
}

TEST(OctetRate, CountsDifferencesPerSecond)
{
    // Near 2^64 a double can only step by 2048, so the counters must be subtracted as integers
    // first; converting them before would lose the exact 5000 bytes.
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    // Rates are bytes / 1000 / seconds, so 10000 bytes over two seconds give 5. A counter that
    // went down yields 0 in every case: the last row would be 31 bytes by modular subtraction, but
    // a wrap is treated like a reset. Elapsed time of zero or less also gives 0, which avoids the
    // division.
    struct Case {
        const char* what;
        std::uint64_t previous;
        std::uint64_t current;
        double seconds;
        double rate;
    } cases[] = {
        {"plain", 1000, 6000, 1, 5},
        {"over two seconds", 0, 10000, 2, 5},
        {"unchanged", 42, 42, 1, 0},
        {"reset", 9000, 100, 1, 0},
        {"no time passed", 0, 5000, 0, 0},
        {"time went back", 0, 5000, -1, 0},
        {"near 2^64", kMax - 5000, kMax, 1, 5},
        {"the whole range", 0, kMax, 1, static_cast<double>(kMax) / 1000},
        {"wrapped past 2^64", kMax - 10, 20, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(octetRate(c.previous, c.current, c.seconds), c.rate) << c.what;
}

TEST(RateSampler, FirstSampleOnlySetsTheBase)
{
    RateSampler sampler;
    // An interface counts as present until a read fails, even before the first sample.
    EXPECT_TRUE(sampler.present());
    EXPECT_FALSE(sampler.hasSample());
    // Time is passed in with each sample, so the tests step through seconds without waiting.
    const auto t0 = Clock::now();
    sampler.sample(good(1'000'000, 2'000'000), t0);
    EXPECT_TRUE(sampler.hasSample());
    EXPECT_TRUE(sampler.downloadHistory().empty());
    EXPECT_EQ(sampler.downloadRate(), 0);

    sampler.sample(good(1'005'000, 2'001'000), t0 + seconds(1));
    EXPECT_DOUBLE_EQ(sampler.downloadRate(), 5);
    EXPECT_DOUBLE_EQ(sampler.uploadRate(), 1);
    // Two samples give one entry, because a rate needs a pair.
    EXPECT_EQ(sampler.downloadHistory(), std::vector<double>{5});
    EXPECT_EQ(sampler.uploadHistory(), std::vector<double>{1});
}

TEST(RateSampler, ResetCountsAsNoTrafficAndBecomesTheNewBase)
{
    RateSampler sampler;
    const auto t0 = Clock::now();
    sampler.sample(good(50'000, 50'000), t0);
    sampler.sample(good(10, 60'000), t0 + seconds(1));  // the receive counter was reset
    EXPECT_EQ(sampler.downloadRate(), 0);
    // The directions are judged separately: the upload still gets its 10000 bytes in one second
    // although the download was reset.
    EXPECT_DOUBLE_EQ(sampler.uploadRate(), 10);
    // Measured from the new base of 10, these are 2000 bytes. Against the old 50000 the rate would
    // be 0 again.
    sampler.sample(good(2010, 60'000), t0 + seconds(2));
    EXPECT_DOUBLE_EQ(sampler.downloadRate(), 2);
    EXPECT_EQ(sampler.downloadHistory(), (std::vector<double>{0, 2}));
}

TEST(RateSampler, NoElapsedTimePushesNothing)
{
    RateSampler sampler;
    const auto t0 = Clock::now();
    sampler.sample(good(0, 0), t0);
    // With the same time as the base no rate can be computed, so the history gets no entry at all,
    // not even a 0.
    sampler.sample(good(1000, 1000), t0);
    EXPECT_TRUE(sampler.downloadHistory().empty());
    EXPECT_TRUE(sampler.uploadHistory().empty());
    EXPECT_EQ(sampler.downloadRate(), 0);
}

TEST(RateSampler, FailedReadThenSuccessAveragesOverTheGap)
{
    RateSampler sampler;
    const auto t0 = Clock::now();
    sampler.sample(good(0, 0), t0);
    sampler.sample(good(4000, 0), t0 + seconds(1));
    sampler.sample(kFailed, t0 + seconds(2));
    EXPECT_FALSE(sampler.present());
    EXPECT_DOUBLE_EQ(sampler.downloadRate(), 4);  // the last rate stays
    // The failed read adds nothing, so the history has no false zero for that second.
    EXPECT_EQ(sampler.downloadHistory().size(), 1u);

    // The base is still the good sample from second 1, with both its counters and its time.
    sampler.sample(good(10'000, 3000), t0 + seconds(3));
    EXPECT_TRUE(sampler.present());
    EXPECT_DOUBLE_EQ(sampler.downloadRate(), 3);  // 6000 bytes over two seconds
    EXPECT_DOUBLE_EQ(sampler.uploadRate(), 1.5);
    EXPECT_EQ(sampler.downloadHistory(), (std::vector<double>{4, 3}));
}

TEST(RateSampler, FailedFirstReadSetsNoBase)
{
    RateSampler sampler;
    const auto t0 = Clock::now();
    sampler.sample(kFailed, t0);
    EXPECT_FALSE(sampler.hasSample());
    // The first good read after a failure only sets the base, as it would have at the start.
    sampler.sample(good(9000, 9000), t0 + seconds(1));
    EXPECT_TRUE(sampler.downloadHistory().empty());
    // Fractions of a second count: 500 bytes in half a second make 1 KB/s.
    sampler.sample(good(9500, 9000), t0 + milliseconds(1500));
    EXPECT_DOUBLE_EQ(sampler.downloadRate(), 1);
}

TEST(RateSampler, CountersNearTwoToTheSixtyFourth)
{
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    RateSampler sampler;
    const auto t0 = Clock::now();
    sampler.sample(good(kMax - 3000, kMax - 1), t0);
    sampler.sample(good(kMax, kMax), t0 + seconds(1));
    EXPECT_DOUBLE_EQ(sampler.downloadRate(), 3);
    // A single byte must survive the subtraction, even this close to the top of the range.
    EXPECT_DOUBLE_EQ(sampler.uploadRate(), 0.001);
    sampler.sample(good(5, 5), t0 + seconds(2));  // wrapped
    EXPECT_EQ(sampler.downloadRate(), 0);
    EXPECT_EQ(sampler.uploadRate(), 0);
}

TEST(RateSampler, HistoryStaysAt145)
{
    RateSampler sampler;
    const auto t0 = Clock::now();
    // Runs 201 samples, which give 200 rates. The total after second i is i * i * 1000 bytes, so
    // each rate is different and shows which second it came from.
    for (int i = 0; i <= 200; ++i)
        sampler.sample(good(static_cast<std::uint64_t>(i) * 1000 * i, 0), t0 + seconds(i));
    EXPECT_EQ(sampler.downloadHistory().size(), kTrafficHistoryLength);
    // The upload counter never moves, yet its zero rates are stored too, keeping both histories
    // equally long.
    EXPECT_EQ(sampler.uploadHistory().size(), kTrafficHistoryLength);
    // The rate of second i is (i^2 - (i-1)^2) KB/s = 2i - 1; the newest is i = 200.
    EXPECT_DOUBLE_EQ(sampler.downloadHistory().back(), 399);
    // Of seconds 1 to 200 the last 145 remain, so the oldest is 200 - 145 + 1 = 56, with a rate of
    // 111.
    EXPECT_DOUBLE_EQ(sampler.downloadHistory().front(), 2 * 56 - 1);
}
