// The traffic monitor's drawing on its card, with scripted counters and a
// scripted clock.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>

#include <gtest/gtest.h>

#include "support/gui/gui_environment.h"
#include "ui/controls/control_test_support.h"
#include "ui/main/metric_card.h"
#include "ui/main/traffic_monitor.h"

namespace {

using net::TrafficMonitor;
using std::chrono::seconds;

// A speed of 0 stands for an unknown link speed, for which the card shows no utilisation.
NetworkAdapter adapter(std::uint64_t luid, const wxString& name, std::uint64_t speed)
{
    NetworkAdapter record;
    record.name = name;
    record.luid = luid;
    record.linkSpeed = speed;
    record.linkSpeedText = formatLinkSpeed(speed);
    record.ipv4Address = "192.0.2.5";
    record.valid = true;
    return record;
}

// Counter readings handed out in order, the clock one second further at
// every reading.
struct Script {
    std::deque<InterfaceCounters> readings;
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point() + seconds(1000);

    // Both callbacks capture this script, so it has to stay alive and in place for as long as the
    // monitor may sample.
    void attach(TrafficMonitor& monitor)
    {
        monitor.SetCounterSource([this](const NetworkAdapter&) {
            // Once the queue is empty the monitor gets the same record that failed() queues, so a
            // test that samples too often sees an unreadable adapter and not a repeated value.
            InterfaceCounters next{};
            if (!readings.empty()) {
                next = readings.front();
                readings.pop_front();
            }
            return next;
        });
        // Time moves on each call, so the expected rates hold only while the monitor asks the
        // clock once per sample, failed samples included.
        monitor.SetClock([this] { return now += seconds(1); });
    }
    void good(std::uint64_t received, std::uint64_t sent) { readings.push_back({received, sent, true}); }
    void failed() { readings.push_back({}); }
};

class TrafficMonitorTest : public controltest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        // Built after the base fixture's setup because it needs the panel. The panel, as wx
        // parent, owns the card, so the pointer is never deleted here.
        card = new ui::MetricCard(panel, "NETWORK INTERFACE", 0);
        card->SetSize(0, 0, 420, 250);
    }

    ui::MetricCard* card = nullptr;
    Script script;
};

TEST_F(TrafficMonitorTest, RatesUtilisationAndTwoSeries)
{
    TrafficMonitor monitor(adapter(3, "eth0", 1'000'000'000ULL), card);
    script.attach(monitor);
    script.good(1'000'000, 500'000);
    // One second later: 41,687,000 bytes in and 20,000,000 out, together 61,687,000 B/s, shown as
    // 62 MB/s. Utilisation counts both directions. The plain ratio, 61,687,000 × 8 /
    // 1,000,000,000, is 0.4935 and outside the tolerance below, so the monitor's 50% does not come
    // from that formula.
    script.good(1'000'000 + 41'687'000, 500'000 + 20'000'000);

    monitor.Start();  // the first reading only sets the base
    EXPECT_TRUE(monitor.IsRunning());
    EXPECT_EQ(card->GetValue(), "0.0 KB/s");
    EXPECT_EQ(card->GetDetail(), "eth0" + titleSeparator() + "0.0% of 1.0 Gbps");
    EXPECT_TRUE(card->IsProgressVisible());
    EXPECT_EQ(card->GetProgressOrientation(), wxVERTICAL);

    // Takes one sample directly, so the test need not wait for a timer.
    monitor.Notify();
    EXPECT_EQ(card->GetValue(), "62 MB/s");
    EXPECT_EQ(card->GetDetail(), "eth0" + titleSeparator() + "50.0% of 1.0 Gbps");
    EXPECT_NEAR(card->GetProgress(), 0.5, 1e-4);
    EXPECT_EQ(card->GetFailing(), 0);
    const auto& series = card->GetSeries();
    ASSERT_EQ(series.size(), 2u);
    // A single point, because the first reading has no predecessor and gives no rate. The values
    // are in units of 1000 bytes per second.
    EXPECT_EQ(series[0].values, std::vector<double>{41'687});
    EXPECT_EQ(series[1].values, std::vector<double>{20'000});
    EXPECT_EQ(series[0].label, "Download");
    EXPECT_EQ(series[1].label, "Upload");
    EXPECT_EQ(series[0].colourKind, 0);
    EXPECT_EQ(series[1].colourKind, 1);
    EXPECT_EQ(series[0].window, 145u);
    EXPECT_EQ(series[1].window, 145u);
    testsupport::pumpEvents();
}

TEST_F(TrafficMonitorTest, UnreadableCountersSayTheAdapterIsGoneUntilTheyReadAgain)
{
    TrafficMonitor monitor(adapter(3, "eth0", 0), card);
    script.attach(monitor);
    script.good(0, 0);
    script.good(2000, 0);
    script.failed();
    script.good(8000, 0);
    monitor.Start();
    monitor.Notify();
    EXPECT_EQ(card->GetValue(), "2.0 KB/s");
    EXPECT_EQ(card->GetDetail(), "eth0");  // no link speed, no utilisation
    EXPECT_FALSE(card->IsProgressVisible());

    monitor.Notify();
    EXPECT_EQ(card->GetValue(), "Unavailable");
    EXPECT_EQ(card->GetDetail(), adapterGoneText());

    monitor.Notify();  // 6000 bytes over the two seconds since the last good reading
    EXPECT_EQ(card->GetValue(), "3.0 KB/s");
    // The failed reading leaves no point in the history, neither a zero nor a gap.
    EXPECT_EQ(card->GetSeries()[0].values, (std::vector<double>{2, 3}));
}

TEST_F(TrafficMonitorTest, NoAdapterRecord)
{
    // With a default-constructed record, Start() itself must draw the message, and it is a
    // different text from the one for an adapter that stopped reading.
    TrafficMonitor monitor(NetworkAdapter(), card);
    script.attach(monitor);
    monitor.Start();
    EXPECT_EQ(card->GetValue(), "Unavailable");
    EXPECT_EQ(card->GetDetail(), noAdapterText());
}

TEST_F(TrafficMonitorTest, CardComesAndGoesWhileSamplingGoesOn)
{
    TrafficMonitor monitor(adapter(3, "eth0", 0), nullptr);
    script.attach(monitor);
    // Readings of 0, 1000, 2000 and so on give a steady 1.0 KB/s from the second sample onwards.
    for (std::uint64_t i = 0; i < 5; ++i)
        script.good(i * 1000, 0);
    monitor.Start();
    monitor.Notify();
    monitor.Notify();
    EXPECT_EQ(card->GetValue(), "");  // never drawn on

    monitor.SetCard(card);  // drawn at once, from the history so far
    EXPECT_EQ(monitor.GetCard(), card);
    EXPECT_EQ(card->GetValue(), "1.0 KB/s");
    EXPECT_EQ(card->GetSeries()[0].values, (std::vector<double>{1, 1}));

    monitor.SetCard(nullptr);
    // Stands in for another monitor drawing on the card; the detached one must leave this text
    // alone.
    card->SetValue("other", "adapter", 0);
    monitor.Notify();
    EXPECT_EQ(card->GetValue(), "other");
    // Sampling went on without a card: four readings taken, hence three rates.
    EXPECT_EQ(monitor.GetSampler().downloadHistory().size(), 3u);
}

TEST_F(TrafficMonitorTest, UpdateTakesOnlyTheSameAdapter)
{
    TrafficMonitor monitor(adapter(3, "eth0", 0), card);
    script.attach(monitor);
    script.good(0, 0);
    script.good(1000, 0);
    monitor.Start();
    monitor.Notify();

    // The luid decides whether it is the same adapter. Number 4 is ignored, while the record below
    // keeps 3 and is accepted despite its new name and speed.
    monitor.UpdateAdapter(adapter(4, "eth1", 0));
    EXPECT_EQ(monitor.GetAdapter().name, "eth0");

    NetworkAdapter renamed = adapter(3, "lan0", 100'000'000ULL);
    monitor.UpdateAdapter(renamed);
    EXPECT_EQ(monitor.GetAdapter(), renamed);
    // Redrawn by the update itself, with no sample in between. 1000 B/s on a 100 Mbps link is far
    // below 0.1%, hence 0.0%.
    EXPECT_EQ(card->GetDetail(), "lan0" + titleSeparator() + "0.0% of 100 Mbps");
    EXPECT_EQ(card->GetSeries()[0].values, std::vector<double>{1});  // the history stays
}

TEST_F(TrafficMonitorTest, AdapterWithoutSpeedShowsNoOtherAdaptersUtilisation)
{
    TrafficMonitor fast(adapter(3, "eth0", 100'000'000ULL), nullptr);
    TrafficMonitor unknown(adapter(4, "wlan0", 0), nullptr);
    // Each monitor needs its own script; with a shared one they would take each other's readings
    // and advance each other's clock.
    Script other;
    script.attach(fast);
    other.attach(unknown);
    script.good(0, 0);
    script.good(6'168'700, 0);
    other.good(0, 0);
    fast.Start();
    unknown.Start();
    fast.Notify();
    fast.SetCard(card);
    EXPECT_NEAR(card->GetProgress(), 0.5, 1e-3);

    fast.SetCard(nullptr);
    unknown.SetCard(card);
    EXPECT_EQ(card->GetDetail(), "wlan0");
    // The card still held about 0.5 from the fast adapter, so a monitor without a link speed has
    // to clear the progress and not merely leave it unset.
    EXPECT_EQ(card->GetProgress(), 0);
}

TEST_F(TrafficMonitorTest, DestroyedWhileRunning)
{
    auto monitor = std::make_unique<TrafficMonitor>(adapter(3, "eth0", 0), card);
    script.attach(*monitor);
    monitor->Start();
    EXPECT_TRUE(monitor->IsRunning());
    monitor.reset();
    // Gives events still queued from the running monitor a chance to arrive after its destruction.
    testsupport::pumpEvents();
}

} // namespace

namespace {

TEST_F(TrafficMonitorTest, ScreenshotsOnDarkAndLight)
{
    TrafficMonitor monitor(adapter(3, "enp3s0", 1'000'000'000ULL), card);
    script.attach(monitor);
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    for (int i = 0; i < 90; ++i) {
        // The counters are running totals, so each step adds one second's traffic: 20 to 35
        // million bytes in and 4 to 7 million out. The remainders jump about instead of rising,
        // which gives a jagged curve; for i = 1 the step is 30,500,000 in and 6,500,000 out.
        received += static_cast<std::uint64_t>(20'000'000 + 15'000'000 * ((i * 7) % 11) / 10);
        sent += static_cast<std::uint64_t>(4'000'000 + 3'000'000 * ((i * 5) % 7) / 6);
        script.good(received, sent);
    }
    monitor.Start();
    // Starts at 1 because Start() has already used the first of the 90 readings. The 89 rates fit
    // into the 145-point window.
    for (int i = 1; i < 90; ++i)
        monitor.Notify();
    for (int theme : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(theme);
        // Lets the card repaint in the new theme before it is captured. The check below only asks
        // that a screenshot was saved, not what it shows.
        testsupport::pumpEvents();
        EXPECT_FALSE(testsupport::saveScreenshot(frame, theme == controltest::kDarkTheme ? "traffic_card_dark"
                                                                                         : "traffic_card_light")
                         .empty());
    }
}

} // namespace
