/*
 * Turns scan results and uptime figures into the cards' short texts and chart values. Negative
 * numbers mean "no value" throughout, while zero is a real reading.
 */
#include "ui/main/result_text.h"

#include <wx/intl.h>

#include "ui/main/chart_scale.h"
#include "ui/main/chart_series.h"

wxString resultText(const ScanResult& result)
{
    switch (result.status) {
    case ScanStatus::Available:
        // A latency of -1 gives "up", while 0 is a measurement and gives "0 ms".
        if (result.latencyMs < 0)
            return _("up");
        return wxString::Format("%lld ms", static_cast<long long>(result.latencyMs));
    case ScanStatus::Timeout:
        return _("timeout");
    case ScanStatus::Refused:
        return _("refused");
    case ScanStatus::Error:
        return _("error");
    }
    // Reached only when the status matches none of the four cases.
    return "--";
}

wxString formatPercent(double percent)
{
    if (percent < 0)
        return "--";
    return wxString::Format("%.1f%%", percent);
}

wxString formatMilliseconds(std::int64_t milliseconds)
{
    if (milliseconds < 0)
        return "--";
    return wxString::Format("%lld ms", static_cast<long long>(milliseconds));
}

double chartLatency(const ScanResult& result)
{
    // The failure value must differ from 0, which stands for an available service without a
    // latency.
    if (!result.isAvailable())
        return -1;
    return result.latencyMs < 0 ? 0 : static_cast<double>(result.latencyMs);
}

wxString endpointText(Protocol protocol, std::uint16_t port)
{
    const wxString name = wxString::FromUTF8(protocolToString(protocol));
    if (protocol == Protocol::ICMP)
        return name;
    return name + "/" + wxString::Format("%u", static_cast<unsigned>(port));
}

wxString serviceDetailLine(const std::string& hostname, Protocol protocol, std::uint16_t port)
{
    return wxString::FromUTF8(hostname) + titleSeparator() + endpointText(protocol, port);
}

wxString latencyAxisLabel(double milliseconds)
{
    return ui::chartAxisNumber(milliseconds) + " ms";
}

bool UptimeThrottle::due(TimePoint now, bool force)
{
    // A steady clock never goes back, but a time point handed in by a test
    // may: treat that like a fresh minute rather than waiting for it.
    if (!force && last && now >= *last && now - *last < kInterval)
        return false;
    last = now;
    return true;
}
