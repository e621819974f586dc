/*
 * Turns successive readings of an interface's octet counters into download and upload rates, and
 * rates into link utilisation and display text. RateSampler keeps the last good reading as a base;
 * each later good one is compared with it through octetRate, and the results go into histories
 * that pushHistory trims. Rates are in kilobytes of 1000 bytes throughout.
 */
#include "core/traffic_rate.h"

#include <wx/intl.h>

#include <algorithm>

namespace {

constexpr double kBytesPerKilobyte = 1000;
// A full-size Ethernet frame and the line time it takes with preamble,
// start delimiter and inter-frame gap.
constexpr double kFrameBytes = 1518;
constexpr double kFrameLineBytes = 1538;

}  // namespace

// The oldest values go first: with length 3, pushing 4 onto 1, 2, 3 leaves 2, 3, 4.
void pushHistory(std::vector<double>& history, double value, std::size_t length)
{
    history.push_back(value);
    if (history.size() > length)
        history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(length));
}

double octetRate(std::uint64_t previous, std::uint64_t current, double seconds)
{
    // A counter that went backwards gives 0, since the unsigned subtraction would wrap to a huge
    // value. Otherwise 2,000,000 octets in 2 seconds give 1000. The negated test also catches NaN.
    if (!(seconds > 0) || current < previous)
        return 0;
    return static_cast<double>(current - previous) / seconds / kBytesPerKilobyte;
}

double linkUtilisation(double kilobytesPerSecond, std::uint64_t bitsPerSecond)
{
    if (bitsPerSecond == 0 || !(kilobytesPerSecond > 0))
        return 0;
    // A link of 100,000,000 bits per second carries 12500 KB/s, of which 1518/1538 is frame data,
    // about 12337. A rate of 6168.7 is therefore about 0.5, and the result is capped at 1.
    const double capacity =
        static_cast<double>(bitsPerSecond) / 8 / kBytesPerKilobyte * kFrameBytes / kFrameLineBytes;
    return std::min(1.0, kilobytesPerSecond / capacity);
}

wxString formatRate(double kilobytesPerSecond)
{
    // Precision falls as numbers grow: 3.14 gives "3.1 KB/s", 42.4 "42 KB/s", 2500 "2.5 MB/s" and
    // 12345 "12 MB/s".
    if (kilobytesPerSecond >= 10000)
        return wxString::Format("%.0f MB/s", kilobytesPerSecond / 1000);
    if (kilobytesPerSecond >= 1000)
        return wxString::Format("%.1f MB/s", kilobytesPerSecond / 1000);
    if (kilobytesPerSecond >= 10)
        return wxString::Format("%.0f KB/s", kilobytesPerSecond);
    return wxString::Format("%.1f KB/s", kilobytesPerSecond);
}

wxString rateAxisLabel(double kilobytesPerSecond)
{
    if (kilobytesPerSecond <= 0)
        return "0";
    return formatRate(kilobytesPerSecond);
}

wxString utilisationText(double utilisation, const wxString& linkSpeedText)
{
    return wxString::Format(_("%.1f%% of %s"), utilisation * 100, linkSpeedText);
}

void RateSampler::sample(const InterfaceCounters& counters, TimePoint now)
{
    present_ = counters.ok;
    if (!counters.ok)
        return;  // the last good reading stays the base
    // The first good reading only sets the base. After failed readings, elapsed spans the whole
    // gap, so the rate is an average over it.
    if (hasSample_) {
        const double elapsed = std::chrono::duration<double>(now - lastSampleAt).count();
        if (elapsed > 0) {
            downloadRate_ = octetRate(lastReceived, counters.receivedOctets, elapsed);
            uploadRate_ = octetRate(lastSent, counters.sentOctets, elapsed);
            pushHistory(downloadHistory_, downloadRate_);
            pushHistory(uploadHistory_, uploadRate_);
        }
    }
    // The base moves even after a counter restart, so the next reading is compared with the new,
    // lower count.
    lastReceived = counters.receivedOctets;
    lastSent = counters.sentOctets;
    lastSampleAt = now;
    hasSample_ = true;
}
