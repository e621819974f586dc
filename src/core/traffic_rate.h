#pragma once

#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/network_interfaces.h"

// Rates of an interface's octet counters, in kilobytes per second
// (1 KB = 1000 bytes), and their history for the traffic chart.

// Samples a traffic history keeps: one per second over the chart's span.
inline constexpr std::size_t kTrafficHistoryLength = 145;

// Appends `value`, dropping the oldest so that at most `length` remain.
void pushHistory(std::vector<double>& history, double value, std::size_t length = kTrafficHistoryLength);

// KB/s of the octets counted between two readings `seconds` apart; 0 when
// the count went down (a reset) or no time passed.
double octetRate(std::uint64_t previous, std::uint64_t current, double seconds);

// The share of the link that `kilobytesPerSecond` fills, 0 to 1, counting a
// full-size Ethernet frame (1518 bytes) as 1538 bytes of line time; 0
// without a link speed.
double linkUtilisation(double kilobytesPerSecond, std::uint64_t bitsPerSecond);

// "9.9 KB/s", "10 KB/s", "1.2 MB/s", "12 MB/s".
wxString formatRate(double kilobytesPerSecond);
// The chart axis: "0" for no traffic, else formatRate.
wxString rateAxisLabel(double kilobytesPerSecond);
// "50.0% of 1.0 Gbps", translated.
wxString utilisationText(double utilisation, const wxString& linkSpeedText);

// Turns counter readings into rates. The first good reading only sets the
// base; each later one gives the rates since the previous good one, so a
// failed read in between is averaged over.
class RateSampler {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    void sample(const InterfaceCounters& counters, TimePoint now);

    // The last reading succeeded (true before any reading).
    bool present() const { return present_; }
    bool hasSample() const { return hasSample_; }
    double downloadRate() const { return downloadRate_; }
    double uploadRate() const { return uploadRate_; }
    const std::vector<double>& downloadHistory() const { return downloadHistory_; }
    const std::vector<double>& uploadHistory() const { return uploadHistory_; }

private:
    std::uint64_t lastReceived = 0;
    std::uint64_t lastSent = 0;
    TimePoint lastSampleAt{};
    bool hasSample_ = false;
    bool present_ = true;
    std::vector<double> downloadHistory_;
    std::vector<double> uploadHistory_;
    double downloadRate_ = 0;
    double uploadRate_ = 0;
};
