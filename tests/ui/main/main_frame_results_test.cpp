// The main frame's cards for the selected target and its handling of result
// batches: a scheduler that never probes hands canned batches over, and the
// history comes from a database in a scratch folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/weakref.h>

#include "appearance/app_icon.h"
#include "appearance/theme_registry.h"
#include "core/app_config.h"
#include "core/database_manager.h"
#include "core/scan_result.h"
#include "core/service.h"
#include "core/target.h"
#include "core/target_store.h"
#include "scan/scan_scheduler.h"
#include "support/core/scratch_folder.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "ui/controls/message_dialog.h"
#include "ui/main/card_page_view.h"
#include "ui/main/chart_series.h"
#include "ui/main/main_frame.h"
#include "ui/main/metric_card.h"

namespace {

using std::chrono::seconds;

// Each test follows the same path: targets go into the process-wide store, and history, where it
// matters, into the database. makeFrame then builds the window, and the checks read its cards and
// tray status. Those inputs come first because the frame picks its target and loads that target's
// history while it is being built. After that there are two separate ways in: store writes a row
// to the database without telling the window, while deliver hands results to the window without
// writing a row. Uptime figures come from the rows and are throttled on a clock the test moves by
// hand, so a test of them usually needs both calls.
const Service kPing("ICMP", Protocol::ICMP, 0, true);
const Service kWeb("HTTPS", Protocol::HTTPS, 443, true);
const Service kSsh("SSH", Protocol::TCP, 22, false);

// Targets built here share one address, so tests with two targets tell them apart by host name,
// which is also the key the results carry.
Target watched(const std::string& host, std::vector<Service> services)
{
    Target target;
    target.hostname = host;
    target.ipAddress = "10.0.0.1";
    target.services = std::move(services);
    return target;
}

// Builds a result without storing or posting it; the caller picks the route. An `at` of 0 stands
// for the current wall-clock time, so the epoch itself cannot be asked for. Tests pass a latency
// of -1 when there is no measured time.
ScanResult result(const std::string& host, const Service& service, ScanStatus status, std::int64_t latency,
                  std::int64_t at = 0)
{
    ScanResult r;
    r.hostname = host;
    r.svcName = service.name;
    r.protocol = service.protocol;
    r.port = service.port;
    r.status = status;
    r.latencyMs = latency;
    r.scannedAt = at ? at : static_cast<std::int64_t>(std::time(nullptr));
    return r;
}

// The store is a singleton that outlives each test, so targets left in it would show up in the
// next test's frame. Removing index 0 until the count is zero works for a store of whatever size,
// including an empty one.
void emptyStore()
{
    TargetStore& store = TargetStore::instance();
    while (store.targetCount() > 0)
        store.removeTarget(0);
}

// GoogleTest builds a new fixture for each test, so the scratch folder, configuration and database
// start fresh. The target store does not, which is why it is emptied by hand both before and
// after.
class MainFrameResultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        emptyStore();
        config = std::make_shared<AppConfig>(wxString::FromUTF8(scratch.file("tallowbrook.conf")));
        config->setOsNotifications(false);
        // The database must be open and initialised before a test stores history or builds a
        // frame. A failed assertion here is fatal, so the test body is not run.
        ASSERT_TRUE(database->open(scratch.file("tallowbrook.db")));
        ASSERT_TRUE(database->initialize());
    }

    // The order matters: the frame was handed a raw pointer to the scheduler, so the frame has to
    // go before the scheduler is reset. The weak reference is null if no frame was made or if it
    // has already been deleted, hence the check.
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        // wxWidgets only queues a top-level window for deletion in Destroy(); running the event
        // loop is what lets the deletion happen.
        testsupport::pumpEvents();
        scheduler.reset();
        emptyStore();
    }

    // The database passed here is the frame's alone and may be null; the scheduler gets the
    // fixture's database either way. The fixture keeps just a weak reference to the frame, whose
    // lifetime ends through Destroy() or Close().
    MainFrame* makeFrame(std::shared_ptr<DatabaseManager> db)
    {
        frame = new MainFrame(config.get(), std::move(db));
        // The lambda reads steadyNow at each call, so a test moves time on by adding to that
        // field. It captures the fixture, which outlives the frame because TearDown destroys the
        // window first.
        frame->SetUptimeClock([this] { return steadyNow; });
        // The construction queried on the system's clock; from now on the test's.
        frame->RefreshUptimeCard(true);
        // The window is shown and its first events handled before the scheduler exists, so
        // start-up events cannot be mixed up with a delivered batch.
        frame->Show();
        testsupport::pumpEvents();
        scheduler = std::make_unique<ScanScheduler>(config, database, frame.get());
        // With automatic ticks off, the results that reach the window are the ones a test posts
        // itself.
        scheduler->setAutomaticTicks(false);
        frame->SetScheduler(scheduler.get());
        return frame;
    }
    MainFrame* makeFrame() { return makeFrame(database); }

    // A fatal assertion inside a helper leaves the helper, not the test that called it: the test
    // is marked as failed but runs on. The same holds for store below.
    void add(const Target& target) { ASSERT_TRUE(TargetStore::instance().addTarget(target)); }

    // Writes the row and nothing else. The cards show it only after the next load of history or
    // the next uptime query.
    void store(const ScanResult& r) { ASSERT_TRUE(database->saveScanResult(r)); }

    // Plays the part of the scheduler's hand-over on the test's own thread. No row is written, so
    // uptime percentages do not change through this call alone.
    void deliver(const std::vector<ScanResult>& batch)
    {
        // The whole batch is posted before events are pumped, so the window finds the results
        // waiting together.
        for (const ScanResult& r : batch)
            scheduler->postResult(r);
        testsupport::pumpEvents();
        // Every event takes the whole pending list.
        EXPECT_TRUE(scheduler->takeResults().empty());
    }

    // Counts service cards only: index 0 is the first service, not the uptime card. An index past
    // the end throws instead of reading a wrong card.
    ui::MetricCard* card(std::size_t index) const { return frame->GetServiceCards().at(index); }
    // Returns a reference into the card's first series, so it must not be kept across a selection
    // that rebuilds the cards. In these values -1 marks a failed scan and 0 an answer without a
    // measured latency.
    static const std::vector<double>& chart(const ui::MetricCard* card) { return card->GetSeries().at(0).values; }

    // Declared first and therefore destroyed last, after the fixture has let go of the
    // configuration and database whose files lie in this folder.
    testsupport::ScratchFolder scratch;
    std::shared_ptr<AppConfig> config;
    std::shared_ptr<DatabaseManager> database = std::make_shared<DatabaseManager>();
    std::unique_ptr<ScanScheduler> scheduler;
    // Becomes null by itself when the window is deleted, so TearDown does not destroy a frame
    // twice.
    wxWeakRef<MainFrame> frame;
    // Stands still unless a test adds to it, which makes throttle limits exact to the second
    // however slowly the test runs.
    std::chrono::steady_clock::time_point steadyNow = std::chrono::steady_clock::time_point() + seconds(100000);
};

} // namespace

TEST_F(MainFrameResultsTest, UptimeCardThenOneCardPerServiceInOrderAndColour)
{
    add(watched("alpha.example", {kPing, kWeb, kSsh}));
    makeFrame();
    ASSERT_EQ(frame->GetServiceCards().size(), 3u);
    const auto& cards = frame->GetCardPages()->GetCards();
    ASSERT_EQ(cards.size(), 4u);
    // The page view holds the uptime card as well, so service k sits at position k + 1 and three
    // services make four cards.
    EXPECT_EQ(cards[0], frame->GetUptimeCard());
    EXPECT_EQ(frame->GetUptimeCard()->GetTitle(), "UPTIME");
    EXPECT_EQ(frame->GetUptimeCard()->GetColourKind(), 2);
    const char* titles[] = {"ICMP", "HTTPS", "SSH"};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(cards[k + 1], card(k));
        EXPECT_EQ(card(k)->GetTitle(), titles[k]);
        // A service's colour follows its position in the target's list: 0, 1, 2. The uptime card's
        // kind 2 is therefore also that of the third service.
        EXPECT_EQ(card(k)->GetColourKind(), static_cast<int>(k));
        EXPECT_EQ(frame->GetServiceColourKind(k), static_cast<int>(k));
    }
    // Index 3 is one past the last of the three services and is still answered, with 0.
    EXPECT_EQ(frame->GetServiceColourKind(3), 0);
    // No host was chosen beforehand: building the frame selects the first target and writes its
    // host to the configuration.
    EXPECT_EQ(config->getSelectedHost(), "alpha.example");
}

TEST_F(MainFrameResultsTest, CardsStartFromTheStoredHistory)
{
    add(watched("alpha.example", {kPing, kWeb, kSsh}));
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    // Three scans in time order, a failure in the middle. The chart keeps the failure as -1,
    // giving 10, -1, 30, while the value and the failing mark follow the newest scan alone: "30
    // ms" and 0.
    store(result("alpha.example", kPing, ScanStatus::Available, 10, now - 120));
    store(result("alpha.example", kPing, ScanStatus::Timeout, -1, now - 60));
    store(result("alpha.example", kPing, ScanStatus::Available, 30, now));
    store(result("alpha.example", kWeb, ScanStatus::Available, 15, now - 60));
    store(result("alpha.example", kWeb, ScanStatus::Refused, -1, now));
    store(result("other.example", kSsh, ScanStatus::Available, 5, now));  // another host's history
    makeFrame();

    // The endpoint is made of protocol and port, not the service's name: SSH appears as TCP/22,
    // and ICMP, whose port is 0, appears without one.
    struct Expected {
        const char* value;
        int failing;
        std::vector<double> chart;
        const char* endpoint;
    } expected[] = {
        {"30 ms", 0, {10, -1, 30}, "ICMP"},
        {"refused", 1, {15, -1}, "HTTPS/443"},
        {"--", 0, {}, "TCP/22"},  // nothing stored: no value, no chart, not failing
    };
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(card(k)->GetValue(), expected[k].value) << k;
        EXPECT_EQ(card(k)->GetFailing(), expected[k].failing) << k;
        EXPECT_EQ(chart(card(k)), expected[k].chart) << k;
        EXPECT_EQ(card(k)->GetDetail(), "alpha.example" + titleSeparator() + expected[k].endpoint) << k;
        const ChartSeries& series = card(k)->GetSeries().at(0);
        // The window stays at 145 whether the series holds three values, two or none, so a short
        // history does not change the chart's span.
        EXPECT_EQ(series.window, 145u);
        EXPECT_EQ(series.colourKind, static_cast<int>(k));
        EXPECT_TRUE(series.label.empty());
    }
}

TEST_F(MainFrameResultsTest, LiveResultsUpdateTheSelectedTargetsCards)
{
    add(watched("alpha.example", {kPing, kWeb}));
    add(watched("beta.example", {kPing}));
    makeFrame();

    // An available result with latency -1 reads "up" and is charted as 0, which keeps it apart
    // from a failure's -1. The failing figure stays at 1 after a second failure in a row, so it
    // does not count consecutive failures.
    struct Step {
        ScanResult result;
        std::size_t cardIndex;
        const char* value;
        int failing;
        double chartValue;
    } steps[] = {
        {result("alpha.example", kPing, ScanStatus::Available, 12), 0, "12 ms", 0, 12},
        {result("alpha.example", kPing, ScanStatus::Available, -1), 0, "up", 0, 0},
        {result("alpha.example", kWeb, ScanStatus::Timeout, -1), 1, "timeout", 1, -1},
        {result("alpha.example", kWeb, ScanStatus::Error, -1), 1, "error", 1, -1},
    };
    // The expected charts grow with the steps, one per card. They end as {12, 0} and {-1, -1}, so
    // a result charted on the wrong card or charted twice shows up at once.
    std::vector<double> charts[2];
    for (const auto& step : steps) {
        deliver({step.result});
        charts[step.cardIndex].push_back(step.chartValue);
        EXPECT_EQ(card(step.cardIndex)->GetValue(), step.value);
        EXPECT_EQ(card(step.cardIndex)->GetFailing(), step.failing);
        EXPECT_EQ(chart(card(step.cardIndex)), charts[step.cardIndex]);
    }

    // Another host's results and a service the target does not watch change no card.
    const wxString before = card(0)->GetValue();
    deliver({result("beta.example", kPing, ScanStatus::Timeout, -1), result("alpha.example", kSsh, ScanStatus::Available, 3)});
    EXPECT_EQ(card(0)->GetValue(), before);
    EXPECT_EQ(chart(card(0)), charts[0]);
    EXPECT_EQ(chart(card(1)), charts[1]);
    // ... but still reach the notifier: beta is in an outage.
    EXPECT_EQ(frame->GetTrayStatus(), ui::Outage);
}

TEST_F(MainFrameResultsTest, HistoryKeepsTheNewest145)
{
    add(watched("alpha.example", {kPing}));
    // The latency doubles as a row number: row i holds 1000 + i and is one second newer than the
    // row before. Of rows 0 to 149 the newest 145 are 5 to 149, hence 1005 at the front and 1149
    // at the back.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    for (int i = 0; i < 150; ++i)
        store(result("alpha.example", kPing, ScanStatus::Available, 1000 + i, now - 150 + i));
    makeFrame();
    ASSERT_EQ(chart(card(0)).size(), 145u);
    EXPECT_EQ(chart(card(0)).front(), 1005);  // the newest 145 of 150
    EXPECT_EQ(chart(card(0)).back(), 1149);

    // A live result on a full chart pushes out the oldest value: 1005 goes, 1006 becomes the
    // front, 7 joins at the back, and the size stays at 145.
    deliver({result("alpha.example", kPing, ScanStatus::Available, 7)});
    ASSERT_EQ(chart(card(0)).size(), 145u);
    EXPECT_EQ(chart(card(0)).front(), 1006);
    EXPECT_EQ(chart(card(0)).back(), 7);
}

// A worker records a result first and queues it for the window after; a
// selection made while that batch waits loads the result from the database,
// and the batch must not chart it a second time. Newer results still count.
TEST_F(MainFrameResultsTest, AResultTheSelectionLoadedIsChartedOnceWhenItsBatchArrives)
{
    add(watched("alpha.example", {kPing}));
    add(watched("beta.example", {kPing, kWeb}));
    makeFrame();  // alpha selected
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    store(result("beta.example", kPing, ScanStatus::Available, 5, now - 60));
    const ScanResult recorded = result("beta.example", kPing, ScanStatus::Available, 7, now);
    store(recorded);
    // Posting before SelectTarget, with no events pumped between them, is what sets up the
    // overlap: the selection reads 5 and 7 from the database while the same 7 still waits in the
    // queue.
    scheduler->postResult(recorded);  // its event not handled yet
    frame->SelectTarget(1);
    testsupport::pumpEvents();
    EXPECT_TRUE(scheduler->takeResults().empty());
    EXPECT_EQ(chart(card(0)), (std::vector<double>{5, 7}));
    EXPECT_EQ(card(0)->GetValue(), "7 ms");

    // What counts as already loaded is decided per service. The ping is a minute newer than the
    // last loaded one and is charted. The HTTPS result is ten minutes old, older than both loaded
    // pings, but no HTTPS row was loaded, so it is charted too.
    deliver({result("beta.example", kPing, ScanStatus::Timeout, -1, now + 60),
             result("beta.example", kWeb, ScanStatus::Available, 30, now - 600)});
    EXPECT_EQ(chart(card(0)), (std::vector<double>{5, 7, -1}));
    EXPECT_EQ(chart(card(1)), (std::vector<double>{30})) << "nothing loaded for this service, nothing skipped";
}

TEST_F(MainFrameResultsTest, BatchesAreTakenWithoutASelectionToo)
{
    makeFrame();  // no targets at all
    EXPECT_EQ(frame->GetTrayStatus(), ui::NoResults);
    // Each batch re-arms the event (deliver checks the pending list is empty),
    // so every later one arrives too; the notifier sees them all.
    for (int i = 0; i < 3; ++i)
        deliver({result("alpha.example", kPing, ScanStatus::Available, 1)});
    // The store holds no targets here, yet a success from a host outside it is enough to move the
    // tray from NoResults to AllAnswering.
    EXPECT_EQ(frame->GetTrayStatus(), ui::AllAnswering);
    EXPECT_TRUE(frame->GetServiceCards().empty());
}

TEST_F(MainFrameResultsTest, UptimeFiguresAndTheirThrottleOnTheSteadyClock)
{
    add(watched("alpha.example", {kPing}));
    // Two clocks are at work: the wall clock dates the stored scans, while steadyNow alone decides
    // when the figures may be queried again.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    store(result("alpha.example", kPing, ScanStatus::Available, 10, now - 30));
    makeFrame();
    ui::MetricCard* uptime = frame->GetUptimeCard();
    EXPECT_EQ(uptime->GetValue(), "100.0%");
    EXPECT_EQ(uptime->GetDetail(), "alpha.example" + titleSeparator() + "all time");
    ASSERT_EQ(uptime->GetRows().size(), 2u);
    EXPECT_EQ(uptime->GetRows()[0], ui::MetricCard::Row("Last 24 hours", "100.0%"));
    EXPECT_EQ(uptime->GetRows()[1], ui::MetricCard::Row("Last 7 days", "100.0%"));
    EXPECT_TRUE(uptime->IsProgressVisible());
    EXPECT_DOUBLE_EQ(uptime->GetProgress(), 1.0);
    EXPECT_EQ(uptime->GetProgressOrientation(), wxHORIZONTAL);

    // Two batches within the minute: the figures are queried once.
    store(result("alpha.example", kPing, ScanStatus::Timeout, -1, now - 20));
    steadyNow += seconds(10);
    deliver({result("alpha.example", kPing, ScanStatus::Timeout, -1)});
    // 10 + 49 = 59 seconds since the forced refresh in makeFrame, one second short of the limit. A
    // query now would find one success and one timeout and show 50.0%, so the unchanged 100.0%
    // proves that none was made.
    steadyNow += seconds(49);
    deliver({result("alpha.example", kPing, ScanStatus::Timeout, -1)});
    EXPECT_EQ(uptime->GetValue(), "100.0%");
    // A minute after the last query on the steady clock, whatever the wall clock did.
    steadyNow += seconds(1);
    // At exactly 60 seconds the query runs. The three delivered timeouts wrote no rows, so the
    // database holds one success and one timeout: 50.0%.
    deliver({result("alpha.example", kPing, ScanStatus::Timeout, -1)});
    EXPECT_EQ(uptime->GetValue(), "50.0%");
    EXPECT_DOUBLE_EQ(uptime->GetProgress(), 0.5);
    // A forced refresh does not wait.
    store(result("alpha.example", kPing, ScanStatus::Available, 10, now - 10));
    // The steady clock has not moved since the last query, yet the new row is counted: two
    // successes in three scans give 66.7%.
    frame->RefreshUptimeCard(true);
    EXPECT_EQ(uptime->GetValue(), "66.7%");
}

TEST_F(MainFrameResultsTest, UptimeWithoutScansOrWithoutADatabase)
{
    add(watched("alpha.example", {kPing}));
    makeFrame();
    EXPECT_EQ(frame->GetUptimeCard()->GetValue(), "Unavailable");
    EXPECT_EQ(frame->GetUptimeCard()->GetDetail(), "no scans recorded yet");
    EXPECT_TRUE(frame->GetUptimeCard()->GetRows().empty());
    // The first frame has to be gone before the second is made, since the fixture can track just
    // one.
    frame->Destroy();
    testsupport::pumpEvents();

    // Without a database the text differs from that of an empty one, so the user can tell missing
    // history from a target not yet scanned.
    makeFrame(nullptr);
    EXPECT_EQ(frame->GetUptimeCard()->GetDetail(), "no scan history available");
    EXPECT_EQ(card(0)->GetValue(), "--");  // no history without a database
    EXPECT_TRUE(chart(card(0)).empty());
}

// A target without history: the refresh forced at the selection finds no
// scans, so the first results of that target are counted at once, not a
// minute later; from those figures on the minute's throttle holds.
TEST_F(MainFrameResultsTest, UptimeWithoutFiguresTakesTheFirstResultsAtOnce)
{
    add(watched("alpha.example", {kPing}));
    add(watched("beta.example", {kPing}));
    makeFrame();
    ui::MetricCard* uptime = frame->GetUptimeCard();
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    struct Step {
        int afterSeconds;
        const char* host;
        ScanStatus status;
        const char* value;
    };
    // The waits add up to 5, 10, 20, 60 and 70 seconds. The first figures come at 10, so the
    // minute runs to 70. At 60 a minute has passed since the selection's refresh but only 50
    // seconds since those figures, so the value holds. At 70 one success and three timeouts give
    // 25.0%; beta's row is not counted.
    const Step steps[] = {
        {5, "beta.example", ScanStatus::Available, "Unavailable"},  // another host's result
        {5, "alpha.example", ScanStatus::Available, "100.0%"},      // within the minute, yet at once
        {10, "alpha.example", ScanStatus::Timeout, "100.0%"},       // the throttle from the figures on
        {40, "alpha.example", ScanStatus::Timeout, "100.0%"},
        {10, "alpha.example", ScanStatus::Timeout, "25.0%"},        // a minute after the first figures
    };
    EXPECT_EQ(uptime->GetDetail(), "no scans recorded yet");
    int at = 0;
    for (const Step& step : steps) {
        at += step.afterSeconds;
        SCOPED_TRACE(std::string(step.host) + " at " + std::to_string(at) + " s");
        steadyNow += seconds(step.afterSeconds);
        // Adding `at` keeps the scan times rising from step to step, and taking off 100 keeps them
        // in the past: the last lies 30 seconds before now.
        const ScanResult r = result(step.host, kPing, step.status, step.status == ScanStatus::Available ? 3 : -1,
                                    now - 100 + at);
        // Stored before it is delivered, because the batch only prompts the uptime query; the
        // figures themselves are read from the database.
        store(r);
        deliver({r});
        EXPECT_EQ(uptime->GetValue(), step.value);
    }
}

TEST_F(MainFrameResultsTest, SelectingChangesTheCardsAndOutOfRangeChangesNothing)
{
    add(watched("alpha.example", {kPing, kWeb}));
    add(watched("beta.example", {kSsh}));
    makeFrame();
    frame->SelectTarget(1);
    ASSERT_EQ(frame->GetServiceCards().size(), 1u);
    EXPECT_EQ(card(0)->GetTitle(), "SSH");
    EXPECT_EQ(config->getSelectedHost(), "beta.example");
    deliver({result("alpha.example", kPing, ScanStatus::Available, 4)});  // no longer selected
    EXPECT_EQ(card(0)->GetValue(), "--");

    // Pointers are compared, not contents: a bad index must leave the very same cards in place,
    // not build equal new ones.
    const std::vector<ui::MetricCard*> before = frame->GetServiceCards();
    ui::MetricCard* uptimeBefore = frame->GetUptimeCard();
    // With two targets, 2 is the first index out of range. The cast of -1 gives the largest
    // std::size_t, which would slip past a bounds check that adds one to the index.
    for (std::size_t index : {std::size_t(2), std::size_t(99), static_cast<std::size_t>(-1)})
        frame->SelectTarget(index);
    EXPECT_EQ(frame->GetServiceCards(), before);
    EXPECT_EQ(frame->GetUptimeCard(), uptimeBefore);
    EXPECT_EQ(config->getSelectedHost(), "beta.example");
    deliver({result("beta.example", kSsh, ScanStatus::Available, 4)});
    EXPECT_EQ(card(0)->GetValue(), "4 ms");
}

TEST_F(MainFrameResultsTest, ScreenshotsOnALightAndADarkTheme)
{
    add(watched("alpha.example", {kPing, kWeb, kSsh}));
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    // 145 scans a minute apart fill the chart's window. Timeouts fall at i = 5, 42, 79 and 116, so
    // failures are spread across the picture; ping latencies run from 12 to 20 and HTTPS ones from
    // 80 to 119.
    for (int i = 0; i < 145; ++i) {
        store(result("alpha.example", kPing, i % 37 == 5 ? ScanStatus::Timeout : ScanStatus::Available,
                     12 + (i * 7) % 9, now - 145 * 60 + i * 60));
        store(result("alpha.example", kWeb, ScanStatus::Available, 80 + (i * 13) % 40, now - 145 * 60 + i * 60));
    }
    makeFrame();
    deliver({result("alpha.example", kSsh, ScanStatus::Refused, -1)});
    for (int theme : {0, 1}) {
        appearance::selectTheme(theme);
        frame->ApplyTheme();
        testsupport::pumpEvents(10);
        EXPECT_FALSE(testsupport::saveScreenshot(frame, theme ? "main_frame_results_dark" : "main_frame_results_light")
                         .empty());
    }
    // The selected theme belongs to the whole process, not to the frame, so it is put back for the
    // tests that follow.
    appearance::selectTheme(0);
}

TEST_F(MainFrameResultsTest, OutagesOfTargetsThatLeaveTheListEndAtOnce)
{
    add(watched("alpha.example", {kPing}));
    add(watched("beta.example", {kPing}));
    makeFrame();
    deliver({result("alpha.example", kPing, ScanStatus::Timeout, -1),
             result("beta.example", kPing, ScanStatus::Available, 3)});
    ASSERT_EQ(frame->GetTrayStatus(), ui::Outage);

    // Disabled: no enabled target watches it any more.
    Target disabled = watched("alpha.example", {kPing});
    // A fresh target with the same host name replaces the stored one. The tray changes once
    // RefreshTargets has told the frame; alpha's outage then ends without a new result, and beta's
    // last answer was a success.
    disabled.enabled = false;
    ASSERT_TRUE(TargetStore::instance().updateTarget(disabled));
    frame->RefreshTargets(0);
    EXPECT_EQ(frame->GetTrayStatus(), ui::AllAnswering);

    // Deleted, and the list left empty.
    deliver({result("beta.example", kPing, ScanStatus::Timeout, -1)});
    ASSERT_EQ(frame->GetTrayStatus(), ui::Outage);
    // Index 0 no longer exists when the refresh below runs on the empty list. The tray then shows
    // AllAnswering, not a return to NoResults.
    emptyStore();
    frame->RefreshTargets(0);
    EXPECT_EQ(frame->GetTrayStatus(), ui::AllAnswering);
    EXPECT_TRUE(frame->GetServiceCards().empty());
}

// The database file went away while a worker recorded: the window says so
// once, in the themed error box, and never from inside another dialog's
// loop: a box opened there waits until that dialog has closed.
TEST_F(MainFrameResultsTest, ADatabaseFileMovedAwayIsToldOnceAndNotOverAnotherDialog)
{
    const wxString title = "Database file moved";
    const wxString text =
        "The database file was moved or replaced while Tallowbrook was running. Restart Tallowbrook to use it.";
    auto& script = testsupport::modalDialogs();
    script.clear();
    makeFrame();
    // The file is removed while the database still has it open, which Unix-like systems allow; the
    // loss is noticed at the next save.
    ASSERT_EQ(std::remove(scratch.file("tallowbrook.db").c_str()), 0);
    // Found by a probe worker, as it is in the program.
    std::thread worker(
        [this] { EXPECT_FALSE(database->saveScanResult(result("alpha", kPing, ScanStatus::Available, 1))); });
    // Once the worker is joined the news is already out, but the box can appear only when this
    // thread runs its event loop, so the wait for it comes afterwards.
    worker.join();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !script.dialogs().empty(); }));
    ASSERT_EQ(script.dialogs().size(), 1u);
    EXPECT_EQ(script.dialogs()[0].title, title);
    EXPECT_EQ(script.dialogs()[0].text, text);

    // Later refusals say nothing more.
    EXPECT_FALSE(database->saveScanResult(result("alpha", kPing, ScanStatus::Available, 1)));
    // Gives a second box time to appear; checking the count straight after the refused save would
    // prove nothing.
    testsupport::pumpEvents(20);
    EXPECT_EQ(script.dialogs().size(), 1u);
}

TEST_F(MainFrameResultsTest, ADatabaseFileFoundMovedWhileADialogIsOpenIsToldAfterItCloses)
{
    auto& script = testsupport::modalDialogs();
    script.clear();
    makeFrame();
    // Set inside the handler below, which runs while ShowInfo is still blocking, so the captured
    // reference stays valid. Starting at 0, it also fails the check for 1 if the handler never
    // ran.
    std::size_t shownInside = 0;
    script.interact([&](wxDialog& dialog) {
        EXPECT_EQ(std::remove(scratch.file("tallowbrook.db").c_str()), 0);
        EXPECT_FALSE(database->saveScanResult(result("alpha", kPing, ScanStatus::Available, 1)));
        testsupport::pumpEvents(40);  // the news and two retries come while it is open
        // The count includes the open dialog itself, so 1 means that nothing was opened on top of
        // it.
        shownInside = script.dialogs().size();
        dialog.EndModal(wxID_OK);
    });
    ui::MessageDialog::ShowInfo(frame, "Export complete", "Done.");
    EXPECT_EQ(shownInside, 1u) << "a box was opened over the open one";
    // The held-back box appears only after ShowInfo has returned, so events must be pumped again.
    // It is the second entry, after the export message.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return script.dialogs().size() == 2; }));
    EXPECT_EQ(script.dialogs()[1].title, "Database file moved");
    testsupport::pumpEvents(20);
    EXPECT_EQ(script.dialogs().size(), 2u);
}
