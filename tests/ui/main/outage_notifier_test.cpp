/*
 * Feeds hand-built scan results to an OutageNotifier and checks what comes out: the alarm sound,
 * one warning line per due service, and the desktop notification. The fixture gives each notifier
 * a fake announcer that writes to a shared log, and a clock that reads a plain member, so nothing
 * sounds and time moves only when a test moves it. Warning lines arrive by a separate route, a
 * capture outside the fixture that is emptied before each test. A test typically sets the config,
 * builds a notifier, passes it batches and then compares the log. The last test puts the real
 * desktop announcer over a counting output instead.
 */
#include "ui/main/outage_notifier.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/taskbar.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app_config.h"
#include "core/languages.h"
#include "core/logger.h"
#include "support/core/outage_test_data.h"
#include "support/core/scratch_folder.h"
#include "ui/main/desktop_announcer.h"

namespace {

// Kept apart from the fake announcer because the notifier owns and destroys that one. The fixture
// holds its own shared pointer to this record, so calls made during the notifier's destruction can
// still be read afterwards.
struct Announced {
    int sounds = 0;
    struct Notification {
        wxString title, message;
        wxWindow* parent;
    };
    std::vector<Notification> notifications;
    // Holds one entry per call, null pointers included, so detaching an icon is visible as well as
    // setting it.
    std::vector<wxTaskBarIcon*> trayIcons;
};

class FakeAnnouncer : public OutageAnnouncer {
public:
    explicit FakeAnnouncer(std::shared_ptr<Announced> log) : log(std::move(log)) {}
    void playAlarmSound() override { ++log->sounds; }
    void showNotification(const wxString& title, const wxString& message, wxWindow* parent) override
    {
        log->notifications.push_back({title, message, parent});
    }
    void setTrayIcon(wxTaskBarIcon* icon) override { log->trayIcons.push_back(icon); }

private:
    std::shared_ptr<Announced> log;
};

using testsupport::scanResult;
using testsupport::watchedTarget;

testsupport::WarnLines& warnings()
{
    return testsupport::loggedWarnings();
}

class OutageNotifierTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The captured lines live outside the fixture, so without this the exact comparisons would
        // also see lines logged by earlier tests.
        warnings().lines.clear();
        config = std::make_unique<AppConfig>(wxString::FromUTF8(scratch.file("tallowbrook.conf")));
        config->load();
        // In mode 0 a single timeout is due at once, so one batch is enough to raise an alarm. It
        // is set after load() so that loading cannot replace it.
        config->setAlarmMode(0);
        frame = new wxFrame(nullptr, wxID_ANY, "notifier test");
    }
    void TearDown() override
    {
        // The notifier goes first because the tests pass it the frame as notification parent. The
        // frame is a top-level wx window, so it is released with Destroy() and not with delete.
        notifier.reset();
        frame->Destroy();
        // The language is global state, and the text test ends on whichever catalogue came last.
        // Later tests compare English sentences.
        applyLanguage("en");
    }

    // Replaces the fixture's notifier, so a reference from an earlier call is dead afterwards. The
    // log pointer is copied at this moment: a test that wants fresh counts must assign a new log
    // before calling. The clock lambda reads the member on each call, so changing it later takes
    // effect in the existing notifier.
    OutageNotifier& make(AppConfig* settings)
    {
        notifier = std::make_unique<OutageNotifier>(settings, std::make_unique<FakeAnnouncer>(announced),
                                                    [this] { return now; });
        return *notifier;
    }
    OutageNotifier& make() { return make(config.get()); }

    testsupport::ScratchFolder scratch;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<Announced> announced = std::make_shared<Announced>();
    std::unique_ptr<OutageNotifier> notifier;
    std::int64_t now = 5000;
    wxFrame* frame = nullptr;
    // Results for a host missing here, such as gamma, are expected to be ignored. The order
    // matters to the prune test, which reaches SSH as services[1] of the first target.
    const std::vector<Target> targets = {watchedTarget("alpha", {"HTTP", "SSH"}), watchedTarget("beta", {"DNS"})};
};

} // namespace

TEST_F(OutageNotifierTest, NotificationTextNamesOneOutageOrCountsThem)
{
    struct Case {
        const char* language;
        std::vector<OutageKey> due;
        const char* text;
    };
    // The count is of entries, not of distinct services: beta/DNS listed twice plus alpha/SSH
    // reads as 3.
    const std::vector<Case> cases = {
        {"en", {{"alpha", "HTTP"}}, "alpha is not answering on HTTP."},
        {"en", {{"h\xC3\xB6st.example", "D\xC3\x9CNS"}}, "h\xC3\xB6st.example is not answering on D\xC3\x9CNS."},
        {"en", {{"alpha", "HTTP"}, {"beta", "DNS"}}, "2 services are not answering."},
        {"en", {{"beta", "DNS"}, {"beta", "DNS"}, {"alpha", "SSH"}}, "3 services are not answering."},
        {"de", {{"alpha", "HTTP"}}, "alpha antwortet nicht auf HTTP."},
        {"de", {{"alpha", "HTTP"}, {"beta", "DNS"}}, "2 Dienste antworten nicht."},
        {"uk", {{"alpha", "HTTP"}, {"beta", "DNS"}}, "Кількість служб, що не відповідають: 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.text);
        // Stops here if another language came into effect, since the text would then be compared
        // against the wrong catalogue.
        ASSERT_EQ(applyLanguage(c.language), c.language);
        EXPECT_EQ(OutageNotifier::notificationText(c.due).utf8_string(), c.text);
    }
    // Every catalogue's texts take the same arguments (a broken one asserts).
    for (const LanguageInfo& language : supportedLanguages()) {
        SCOPED_TRACE(language.code.utf8_string());
        ASSERT_EQ(applyLanguage(language.code), language.code);
        // Find() returns a position, and position 0 is a valid match, so the result has to be
        // compared with wxNOT_FOUND rather than tested for truth.
        EXPECT_NE(OutageNotifier::notificationText({{"alpha.example", "HTTPS"}}).Find("alpha.example"), wxNOT_FOUND);
        EXPECT_NE(OutageNotifier::notificationText({{"alpha.example", "HTTPS"}}).Find("HTTPS"), wxNOT_FOUND);
        EXPECT_NE(OutageNotifier::notificationText(std::vector<OutageKey>(17, {"a", "b"})).Find("17"), wxNOT_FOUND);
    }
}

TEST_F(OutageNotifierTest, BatchAnnouncesSoundWarnLinesAndOneNotification)
{
    auto& n = make();
    // Four results leave two due: alpha/HTTP answered and gamma is not a target. The warning lines
    // must follow the order of the batch, beta before alpha, although the targets list alpha
    // first.
    n.onScanResults({scanResult("beta", "DNS", ScanStatus::Timeout), scanResult("alpha", "HTTP", ScanStatus::Available),
                     scanResult("alpha", "SSH", ScanStatus::Timeout), scanResult("gamma", "HTTP", ScanStatus::Timeout)},
                    targets, frame);
    EXPECT_EQ(announced->sounds, 1);
    const std::vector<std::string> expected = {"outage: beta / DNS", "outage: alpha / SSH"};
    EXPECT_EQ(warnings().lines, expected);
    ASSERT_EQ(announced->notifications.size(), 1u);
    EXPECT_EQ(announced->notifications[0].title, "Tallowbrook");
    EXPECT_EQ(announced->notifications[0].message, "2 services are not answering.");
    EXPECT_EQ(announced->notifications[0].parent, frame);
    EXPECT_TRUE(n.hasOutage());
    EXPECT_TRUE(n.hadResults());
}

TEST_F(OutageNotifierTest, WhatABatchAnnounces)
{
    struct Case {
        const char* name;
        int mode;
        bool osNotifications;
        std::vector<ScanResult> batch;
        int sounds;
        std::size_t warnLines;
        std::size_t notifications;
    };
    // Refused and Error count as answers here; of the statuses used, only Timeout raises an
    // outage. Switching notifications off leaves the sound and the warning lines untouched.
    const std::vector<Case> cases = {
        {"notifications off: sound and log lines only", 0, false,
         {scanResult("alpha", "HTTP", ScanStatus::Timeout), scanResult("beta", "DNS", ScanStatus::Timeout)}, 1, 2, 0},
        {"nothing due: nothing announced", 2, true, {scanResult("alpha", "HTTP", ScanStatus::Timeout)}, 0, 0, 0},
        {"only answers: nothing announced", 0, true,
         {scanResult("alpha", "HTTP", ScanStatus::Refused), scanResult("beta", "DNS", ScanStatus::Error)}, 0, 0, 0},
        {"ignored hosts: nothing announced", 0, true, {scanResult("gamma", "HTTP", ScanStatus::Timeout)}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings().lines.clear();
        // Must precede make(), which hands the current log to the new announcer. The old notifier
        // keeps writing to its own log, even while being destroyed.
        announced = std::make_shared<Announced>();
        config->setAlarmMode(c.mode);
        config->setOsNotifications(c.osNotifications);
        make().onScanResults(c.batch, targets, frame);
        EXPECT_EQ(announced->sounds, c.sounds);
        EXPECT_EQ(warnings().lines.size(), c.warnLines);
        EXPECT_EQ(announced->notifications.size(), c.notifications);
        // Holds for every row: a batch with nothing due, or only with unwatched hosts, still
        // counts as having had results.
        EXPECT_TRUE(notifier->hadResults());
    }
}

TEST_F(OutageNotifierTest, EmptyBatchOrNoSettingsChangesNothing)
{
    {
        SCOPED_TRACE("empty batch");
        auto& n = make();
        n.onScanResults({}, targets, frame);
        EXPECT_FALSE(n.hadResults());
        EXPECT_FALSE(n.hasOutage());
    }
    {
        SCOPED_TRACE("no settings");
        // Without settings the whole batch is dropped: the timeout sets neither the outage nor the
        // had-results flag.
        auto& n = make(nullptr);
        n.onScanResults({scanResult("alpha", "HTTP", ScanStatus::Timeout)}, targets, frame);
        EXPECT_FALSE(n.hadResults());
        EXPECT_FALSE(n.hasOutage());
    }
    // Both blocks share one log, so these checks cover the two notifiers together.
    EXPECT_EQ(announced->sounds, 0);
    EXPECT_TRUE(announced->notifications.empty());
    EXPECT_TRUE(warnings().lines.empty());
}

// Elapsed outage time comes from the notifier's steady clock, never from the
// results' wall-clock scan times, which jump when the clock is set.
TEST_F(OutageNotifierTest, AfterThreeTimeoutsCountsOnTheSteadyClock)
{
    config->setAlarmMode(2);
    auto& n = make();
    const std::vector<std::int64_t> wallClock = {1'700'000'000, 1'600'000'000, 1'900'000'000, 1'700'000'060,
                                                 1'000};
    // The clock reads 5000, 5060, 5120, 5180 and 5240 on the five passes. The third timeout, 120 s
    // in, is still silent; the fourth, at 180 s, gives the first sound, and the fifth sounds
    // again. By the scan times the third pass would seem 200,000,000 s after the first and would
    // alarm too early.
    const std::vector<int> soundsAfter = {0, 0, 0, 1, 2};
    for (std::size_t i = 0; i < wallClock.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        n.onScanResults({scanResult("alpha", "HTTP", ScanStatus::Timeout, wallClock[i])}, targets, frame);
        EXPECT_EQ(announced->sounds, soundsAfter[i]);
        now += 60;
    }
}

TEST_F(OutageNotifierTest, PruneAfterATargetEditClearsTheOutage)
{
    auto& n = make();
    n.onScanResults({scanResult("alpha", "SSH", ScanStatus::Timeout)}, targets, frame);
    ASSERT_TRUE(n.hasOutage());
    std::vector<Target> edited = targets;
    // An outage is held under host and service name, so after the rename no target matches
    // alpha/SSH and pruning drops it. The had-results flag is not affected.
    edited[0].services[1].name = "SSH (admin)";
    n.pruneOutages(edited);
    EXPECT_FALSE(n.hasOutage());
    EXPECT_TRUE(n.hadResults());
}

// Hundreds of services down in batch after batch: one sound request and one
// notification per batch, whatever the batch holds.
TEST_F(OutageNotifierTest, AlarmStormAnnouncesOncePerBatch)
{
    std::vector<Target> many;
    std::vector<ScanResult> batch;
    for (int i = 0; i < 300; ++i) {
        const std::string host = "host-" + std::to_string(i);
        many.push_back(watchedTarget(host, {"HTTP", "SSH", "DNS"}));
        for (const char* service : {"HTTP", "SSH", "DNS"})
            batch.push_back(scanResult(host, service, ScanStatus::Timeout));
    }
    auto& n = make();
    // The clock stands still over all five passes, so a repeated announcement does not depend on
    // time having passed.
    for (int pass = 1; pass <= 5; ++pass) {
        n.onScanResults(batch, many, frame);
        EXPECT_EQ(announced->sounds, pass);
        ASSERT_EQ(announced->notifications.size(), static_cast<std::size_t>(pass));
    }
    EXPECT_EQ(announced->notifications.back().message, "900 services are not answering.");
    // Log lines are not merged the way sound and notification are: 300 hosts with 3 services give
    // 900 lines per batch, 4500 in all.
    EXPECT_EQ(warnings().lines.size(), 5u * 900u);
}

TEST_F(OutageNotifierTest, TrayIconIsHandedOnAndDetachedOnDestruction)
{
    wxTaskBarIcon icon;
    auto& n = make();
    n.setTrayIcon(&icon);
    EXPECT_EQ(n.getTrayIcon(), &icon);
    // Reset here and not left to TearDown(), which runs after the local icon is gone. The
    // destructor must pass on a null pointer, the second expected entry.
    notifier.reset();
    const std::vector<wxTaskBarIcon*> expected = {&icon, nullptr};
    EXPECT_EQ(announced->trayIcons, expected);
}

// The desktop announcer under a storm: one player program at a time.
TEST_F(OutageNotifierTest, DesktopAnnouncerStartsOnePlayerAtATime)
{
    // Imitates a player that starts and never finishes: start() returns a made-up process id and
    // drops the end callback, and after() drops the time limit. The counters are pointers because
    // the announcer owns this object and the test cannot reach it later.
    struct CountingOutput : platform::AlarmOutput {
        explicit CountingOutput(int* starts, int* beeps) : starts(starts), beeps(beeps) {}
        wxString findPlayer() override { return "/usr/bin/paplay"; }
        long start(const std::vector<wxString>&, std::function<void(int)>) override
        {
            ++*starts;  // never ends during the test
            return 4242;
        }
        void sendSignal(long, int) override {}
        bool waitForEnd(long, std::chrono::milliseconds) override { return true; }
        void after(std::chrono::milliseconds, std::function<void()>) override {}  // the limit never comes
        void beep() override { ++*beeps; }
        int* starts;
        int* beeps;
    };
    int starts = 0;
    int beeps = 0;
    // The announcer is the real one here, so notifications are switched off to keep them from the
    // desktop.
    config->setOsNotifications(false);
    // Declared after the two counters, so it is destroyed before them and the output's pointers
    // stay valid throughout.
    OutageNotifier n(config.get(), std::make_unique<DesktopAnnouncer>(std::make_unique<CountingOutput>(&starts, &beeps)),
                     [this] { return now; });
    ASSERT_FALSE(OutageNotifier::alarmSoundPath().empty()) << "the build generates the alarm sound";
    for (int pass = 0; pass < 20; ++pass)
        n.onScanResults({scanResult("alpha", "HTTP", ScanStatus::Timeout), scanResult("beta", "DNS", ScanStatus::Timeout)},
                        targets, frame);
    // Twenty batches each ask for a sound, but the first player still counts as running, so the
    // other nineteen start nothing. They must not fall back to a beep either.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(beeps, 0);
}
