#include "core/outage_tracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/core/outage_test_data.h"

namespace {

using testsupport::watchedTarget;

ScanResult result(const std::string& host, const std::string& service, ScanStatus status)
{
    return testsupport::scanResult(host, service, status);
}

constexpr ScanStatus T = ScanStatus::Timeout;
constexpr ScanStatus A = ScanStatus::Available;
constexpr ScanStatus R = ScanStatus::Refused;
constexpr ScanStatus E = ScanStatus::Error;

struct Step {
    std::int64_t at;  // steady seconds
    ScanStatus status;
    bool alarms;
};

struct SequenceCase {
    const char* name;
    int globalMode;
    int globalPeriod;
    int targetOverride;
    int targetPeriod;
    std::vector<Step> steps;
};

} // namespace

// One service of one target, one result per batch: which batches alarm.
TEST(OutageTracker, AlarmsFollowTheModeInForce)
{
    const std::vector<SequenceCase> cases = {
        {"every pass alarms on each timeout", 0, 60, -1, 0, {{0, T, true}, {60, T, true}, {120, T, true}}},
        {"every pass: refused ends the outage", 0, 60, -1, 0, {{0, T, true}, {60, R, false}, {120, T, true}}},
        {"once per outage alarms once", 1, 60, -1, 0, {{0, T, true}, {60, T, false}, {120, T, false}}},
        {"once per outage re-arms after available", 1, 60, -1, 0,
         {{0, T, true}, {60, T, false}, {120, A, false}, {180, T, true}, {240, T, false}}},
        {"once per outage re-arms after refused", 1, 60, -1, 0, {{0, T, true}, {60, R, false}, {120, T, true}}},
        {"once per outage re-arms after error", 1, 60, -1, 0, {{0, T, true}, {60, E, false}, {120, T, true}}},
        {"after three timeouts at a 60 s period", 2, 60, -1, 0,
         {{0, T, false}, {60, T, false}, {120, T, false}, {180, T, true}, {240, T, true}, {300, T, true}}},
        {"after three timeouts counts whole intervals", 2, 60, -1, 0,
         {{1000, T, false}, {1179, T, false}, {1180, T, true}}},
        {"after three timeouts restarts after available", 2, 60, -1, 0,
         {{0, T, false}, {60, T, false}, {120, T, false}, {180, T, true}, {240, A, false}, {300, T, false},
          {360, T, false}, {420, T, false}, {480, T, true}}},
        {"after three timeouts restarts after error", 2, 60, -1, 0,
         {{0, T, false}, {180, T, true}, {200, E, false}, {210, T, false}, {389, T, false}, {390, T, true}}},
        {"after three timeouts uses the target's own period", 2, 60, -1, 30,
         {{0, T, false}, {30, T, false}, {60, T, false}, {90, T, true}}},
        {"a period below one second counts as one", 2, 0, -1, 0,
         {{0, T, false}, {1, T, false}, {2, T, false}, {3, T, true}}},
        {"override once per outage under every pass", 0, 60, 1, 0, {{0, T, true}, {60, T, false}}},
        {"override every pass under once per outage", 1, 60, 0, 0, {{0, T, true}, {60, T, true}}},
        {"override after three under every pass", 0, 60, 2, 0,
         {{0, T, false}, {60, T, false}, {120, T, false}, {180, T, true}}},
        {"no override follows the global mode", 0, 60, -1, 0, {{0, T, true}, {60, T, true}}},
        {"an override outside the modes never alarms", 0, 60, 3, 0,
         {{0, T, false}, {60, T, false}, {180, T, false}, {600, T, false}}},
        {"a large override never alarms", 2, 60, 99, 0, {{0, T, false}, {240, T, false}, {900, T, false}}},
        {"a global mode outside the modes never alarms", 7, 60, -1, 0, {{0, T, false}, {600, T, false}}},
        {"only a timeout starts an outage", 0, 60, -1, 0, {{0, R, false}, {60, E, false}, {120, A, false}}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Target> targets = {watchedTarget("alpha", {"HTTP"}, c.targetOverride, c.targetPeriod)};
        OutageTracker tracker;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            const auto due = tracker.onScanResults({result("alpha", "HTTP", step.status)}, targets, c.globalPeriod,
                                                   c.globalMode, step.at);
            EXPECT_EQ(due.size(), step.alarms ? 1u : 0u);
            EXPECT_EQ(tracker.hasOutage(), step.status == T);
            EXPECT_TRUE(tracker.hadResults());
        }
    }
}

TEST(OutageTracker, DueKeysKeepBatchOrderAndRepeats)
{
    const std::vector<Target> targets = {watchedTarget("alpha", {"HTTP", "SSH"}), watchedTarget("beta", {"DNS"})};
    OutageTracker tracker;
    const auto due = tracker.onScanResults({result("beta", "DNS", T), result("alpha", "SSH", T),
                                            result("alpha", "HTTP", A), result("beta", "DNS", T)},
                                           targets, 60, 0, 0);
    const std::vector<OutageKey> expected = {{"beta", "DNS"}, {"alpha", "SSH"}, {"beta", "DNS"}};
    EXPECT_EQ(due, expected);
    EXPECT_EQ(tracker.outageCount(), 2u);
}

// The first timeout of an outage sets its start; later timeouts keep it.
TEST(OutageTracker, RepeatedTimeoutKeepsTheFirstTime)
{
    const std::vector<Target> targets = {watchedTarget("alpha", {"HTTP"}, 2)};
    OutageTracker tracker;
    tracker.onScanResults({result("alpha", "HTTP", T), result("alpha", "HTTP", T)}, targets, 60, 0, 0);
    tracker.onScanResults({result("alpha", "HTTP", T)}, targets, 60, 0, 120);
    EXPECT_TRUE(tracker.shouldAlarm({"alpha", "HTTP"}, 2, 60, 180));
    EXPECT_FALSE(tracker.shouldAlarm({"alpha", "HTTP"}, 2, 60, 179));
    EXPECT_FALSE(tracker.shouldAlarm({"beta", "HTTP"}, 2, 60, 10'000)) << "no outage, no alarm";
}

// The decision asked for a key outside a running outage.
TEST(OutageTracker, DecisionWithoutARunningOutage)
{
    struct Case {
        int mode;
        std::vector<bool> answers;  // three questions in a row
    };
    const std::vector<Case> cases = {
        {0, {true, true, true}},
        {1, {true, false, false}},
        {2, {false, false, false}},
        {3, {false, false, false}},
        {-1, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        OutageTracker tracker;
        for (const bool expected : c.answers)
            EXPECT_EQ(tracker.shouldAlarm({"alpha", "HTTP"}, c.mode, 60, 10'000), expected);
        EXPECT_FALSE(tracker.hasOutage());
    }
}

TEST(OutageTracker, EmptyBatchChangesNothing)
{
    const std::vector<Target> targets = {watchedTarget("alpha", {"HTTP"})};
    OutageTracker fresh;
    EXPECT_TRUE(fresh.onScanResults({}, targets, 60, 0, 0).empty());
    EXPECT_FALSE(fresh.hadResults());

    OutageTracker tracker;
    tracker.onScanResults({result("alpha", "HTTP", T)}, targets, 60, 1, 0);
    // Not even a prune: the target list that comes with an empty batch is not looked at.
    EXPECT_TRUE(tracker.onScanResults({}, {}, 60, 1, 60).empty());
    EXPECT_TRUE(tracker.inOutage({"alpha", "HTTP"}));
}

namespace {

struct EditCase {
    const char* name;
    std::function<void(std::vector<Target>&)> edit;
    bool alphaHttpKept;  // key (alpha, HTTP)
    bool alphaSshKept;   // key (alpha, SSH)
};

} // namespace

// Two keys of one host in an outage, then the target list changes. Whether
// the frame prunes at once or the next batch (of another host) comes first,
// only keys some enabled target still watches survive.
TEST(OutageTracker, TargetEditsEndTheOutagesTheyUnwatch)
{
    const std::vector<EditCase> cases = {
        {"nothing changed", [](std::vector<Target>&) {}, true, true},
        {"target disabled", [](std::vector<Target>& t) { t[0].enabled = false; }, false, false},
        {"target deleted", [](std::vector<Target>& t) { t.erase(t.begin()); }, false, false},
        {"all targets deleted", [](std::vector<Target>& t) { t.clear(); }, false, false},
        {"service removed", [](std::vector<Target>& t) { t[0].removeServiceAt(1); }, true, false},
        {"service renamed", [](std::vector<Target>& t) { t[0].services[0].name = "HTTP-alt"; }, false, true},
        {"all services removed", [](std::vector<Target>& t) { t[0].services.clear(); }, false, false},
        {"another target added", [](std::vector<Target>& t) { t.push_back(watchedTarget("gamma", {"HTTP"})); }, true,
         true},
    };
    for (const bool throughBatch : {false, true}) {
        for (const EditCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (throughBatch ? " (next batch)" : " (prune)"));
            std::vector<Target> targets = {watchedTarget("alpha", {"HTTP", "SSH"}), watchedTarget("beta", {"DNS"})};
            OutageTracker tracker;
            tracker.onScanResults({result("alpha", "HTTP", T), result("alpha", "SSH", T)}, targets, 60, 1, 0);
            c.edit(targets);
            if (throughBatch)
                tracker.onScanResults({result("beta", "DNS", A)}, targets, 60, 1, 60);
            else
                tracker.prune(targets);
            EXPECT_EQ(tracker.inOutage({"alpha", "HTTP"}), c.alphaHttpKept);
            EXPECT_EQ(tracker.inOutage({"alpha", "SSH"}), c.alphaSshKept);
            EXPECT_EQ(tracker.hasOutage(), c.alphaHttpKept || c.alphaSshKept);
        }
    }
}

TEST(OutageTracker, PrunedOutageAlarmsAgainWhenWatchedAgain)
{
    std::vector<Target> targets = {watchedTarget("alpha", {"HTTP"})};
    OutageTracker tracker;
    EXPECT_EQ(tracker.onScanResults({result("alpha", "HTTP", T)}, targets, 60, 1, 0).size(), 1u);
    targets[0].enabled = false;
    tracker.prune(targets);
    targets[0].enabled = true;
    EXPECT_EQ(tracker.onScanResults({result("alpha", "HTTP", T)}, targets, 60, 1, 60).size(), 1u)
        << "the pruned outage was alarmed once; a new one alarms again";
}

TEST(OutageTracker, ResultsNoEnabledTargetWatchesAreIgnored)
{
    Target disabled = watchedTarget("beta", {"HTTP"});
    disabled.enabled = false;
    const std::vector<Target> targets = {watchedTarget("alpha", {"HTTP"}), disabled};
    const std::vector<ScanResult> stray = {
        result("unknown", "HTTP", T),   // host not in the list
        result("alpha", "Telnet", T),   // service the target does not watch (removed mid-scan)
        result("beta", "HTTP", T),      // target disabled
        result("ALPHA", "HTTP", T),     // host names compare exactly
    };
    for (const ScanResult& r : stray) {
        SCOPED_TRACE(r.hostname + " / " + r.svcName);
        OutageTracker tracker;
        EXPECT_TRUE(tracker.onScanResults({r}, targets, 60, 0, 0).empty());
        EXPECT_FALSE(tracker.hasOutage());
        EXPECT_TRUE(tracker.hadResults()) << "the batch was processed even though nothing in it counted";
    }
}

// Host names are unique in the store; should a list hold one twice, the
// first entry decides, as a search from the front would.
TEST(OutageTracker, FirstTargetOfAHostNameDecides)
{
    Target second = watchedTarget("alpha", {"HTTP"}, 0);
    const std::vector<Target> targets = {watchedTarget("alpha", {"HTTP"}, 1), second};
    OutageTracker tracker;
    EXPECT_EQ(tracker.onScanResults({result("alpha", "HTTP", T)}, targets, 60, 0, 0).size(), 1u);
    EXPECT_TRUE(tracker.onScanResults({result("alpha", "HTTP", T)}, targets, 60, 0, 60).empty())
        << "the first entry's once-per-outage override holds";
}
