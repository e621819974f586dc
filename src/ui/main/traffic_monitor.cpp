/*
 * Feeds counter readings with their time to the sampler, then redraws the card from the sampler's
 * rates and histories. The timer repeats both steps in that order, so the card shows the newest
 * sample. Sampling doesn't depend on the card, which may be null or exchanged while the timer
 * runs.
 */
#include "ui/main/traffic_monitor.h"

#include <wx/intl.h>

#include <utility>
#include <vector>

#include "ui/main/chart_series.h"
#include "ui/main/metric_card.h"

namespace net {

namespace {

constexpr int kSampleIntervalMs = 1000;

InterfaceCounters systemCounters(const NetworkAdapter& adapter)
{
    return adapter.readCounters();
}

} // namespace

TrafficMonitor::TrafficMonitor(NetworkAdapter adapter, ui::MetricCard* card)
    : adapter(std::move(adapter)), card(card), counters(systemCounters),
      clock([] { return std::chrono::steady_clock::now(); })
{
}

TrafficMonitor::~TrafficMonitor()
{
    Stop();
}

void TrafficMonitor::Start()
{
    Sample();
    RefreshCard();
    // The qualified call is needed: a plain Start would name this class's own method.
    wxTimer::Start(kSampleIntervalMs, wxTIMER_CONTINUOUS);
}

void TrafficMonitor::Notify()
{
    Sample();
    RefreshCard();
}

void TrafficMonitor::Sample()
{
    sampler.sample(counters(adapter), clock());
}

void TrafficMonitor::RefreshCard()
{
    if (!card)
        return;
    // Two separate cases: no valid adapter to begin with, or a valid one that the sampler no
    // longer finds present.
    if (!adapter.valid || !sampler.present()) {
        card->SetUnavailable(adapter.valid ? adapterGoneText() : noAdapterText());
        return;
    }
    const double total = sampler.downloadRate() + sampler.uploadRate();
    wxString detail = adapter.name;
    // A link speed of 0 means there is nothing to relate the rate to, so the detail line is the
    // adapter's name alone.
    if (adapter.linkSpeed != 0) {
        const double utilisation = linkUtilisation(total, adapter.linkSpeed);
        detail += titleSeparator() + utilisationText(utilisation, adapter.linkSpeedText);
        card->SetProgress(utilisation, wxVERTICAL);
    } else if (card->IsProgressVisible()) {
        // The bar cannot be hidden; an empty one rather than the figure of
        // the adapter shown before.
        card->SetProgress(0, wxVERTICAL);
    }
    card->SetValue(formatRate(total), detail, 0);
    card->SetValueFormatter(rateAxisLabel);
    std::vector<ChartSeries> series;
    series.push_back({sampler.downloadHistory(), 0, _("Download"), kTrafficHistoryLength});
    series.push_back({sampler.uploadHistory(), 1, _("Upload"), kTrafficHistoryLength});
    card->SetSeries(std::move(series));
}

void TrafficMonitor::SetCard(ui::MetricCard* target)
{
    card = target;
    RefreshCard();
}

void TrafficMonitor::UpdateAdapter(const NetworkAdapter& record)
{
    if (record.luid != adapter.luid)
        return;
    adapter = record;
    RefreshCard();
}

void TrafficMonitor::SetCounterSource(CounterSource source)
{
    // An empty source restores the system counters, because calling an empty std::function throws.
    counters = source ? std::move(source) : CounterSource(systemCounters);
}

void TrafficMonitor::SetClock(Clock source)
{
    // Unlike the counter source, an empty clock is ignored and the present one stays.
    if (source)
        clock = std::move(source);
}

} // namespace net
