#pragma once

#include <wx/string.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/protocol.h"
#include "core/scan_result.h"

// Texts and chart values of the main window's service and uptime cards.

// "12 ms", "up" (available without a latency), "timeout", "refused",
// "error"; "--" for a status of no known value.
wxString resultText(const ScanResult& result);
// "99.5%"; "--" when negative (no data).
wxString formatPercent(double percent);
// "12 ms"; "--" when negative (none measured).
wxString formatMilliseconds(std::int64_t milliseconds);
// The chart value of a result: the latency when available (0 without one),
// else -1, a gap.
double chartLatency(const ScanResult& result);
// "ICMP" alone, else the protocol, "/" and the port: "TCP/443".
wxString endpointText(Protocol protocol, std::uint16_t port);
// The detail line of a service card: host name, separator, endpoint.
wxString serviceDetailLine(const std::string& hostname, Protocol protocol, std::uint16_t port);
// The service cards' chart labels: "12 ms", below 10 with a decimal where a
// whole number would mislead ("0.5 ms").
wxString latencyAxisLabel(double milliseconds);

// Lets the uptime figures be queried at most once a minute, measured on the
// steady clock so that a wall clock set back cannot freeze them.
class UptimeThrottle {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    static constexpr std::chrono::seconds kInterval{60};

    // Whether to query now; when so, `now` becomes the last query.
    bool due(TimePoint now, bool force);
    // As if never queried.
    void reset() { last.reset(); }

private:
    std::optional<TimePoint> last;
};
