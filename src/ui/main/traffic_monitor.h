#pragma once

#include <wx/timer.h>

#include <chrono>
#include <functional>

#include "core/network_adapter.h"
#include "core/traffic_rate.h"

namespace ui {
class MetricCard;
}

namespace net {

// Samples one adapter's octet counters every second and, while it has the
// traffic card, draws the rates, their chart and the link utilisation on
// it. It keeps sampling without the card, so switching adapters shows a
// chart that is already filled.
class TrafficMonitor : public wxTimer {
public:
    using CounterSource = std::function<InterfaceCounters(const NetworkAdapter&)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `card` is not owned and may be null; the timer is not started.
    TrafficMonitor(NetworkAdapter adapter, ui::MetricCard* card);
    ~TrafficMonitor() override;
    TrafficMonitor(const TrafficMonitor&) = delete;
    TrafficMonitor& operator=(const TrafficMonitor&) = delete;

    // Samples, draws, then samples every 1000 ms.
    void Start();
    void Notify() override;
    void Sample();
    void RefreshCard();
    // Null detaches; redraws at once.
    void SetCard(ui::MetricCard* card);
    // Takes the record when it is the same adapter (same identity) and
    // redraws; the history and the last sample stay.
    void UpdateAdapter(const NetworkAdapter& record);
    const NetworkAdapter& GetAdapter() const { return adapter; }
    ui::MetricCard* GetCard() const { return card; }
    const RateSampler& GetSampler() const { return sampler; }

    // Seams, the system's counters and the steady clock by default.
    void SetCounterSource(CounterSource source);
    void SetClock(Clock source);

private:
    NetworkAdapter adapter;
    ui::MetricCard* card;
    RateSampler sampler;
    CounterSource counters;
    Clock clock;
};

} // namespace net
