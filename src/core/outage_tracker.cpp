/*
 * Follows each service from its first timeout to the result that ends the outage, and decides
 * which timeouts raise an alarm. A batch is checked against an index of the targets, its results
 * start or end outages in order, and a closing sweep drops keys that are no longer watched. The
 * start times and the alarmed keys are cleared together, so a service that recovers and fails
 * again can alarm again.
 */
#include "core/outage_tracker.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// Targets by host name; the first of a name wins, as a scan of the list would.
class WatchedTargets {
public:
    explicit WatchedTargets(const std::vector<Target>& targets)
    {
        byHost_.reserve(targets.size());
        for (const Target& target : targets)
            byHost_.emplace(target.hostname, &target);
    }

    // The enabled target that watches `service` on `host`, else null.
    const Target* find(std::string_view host, std::string_view service) const
    {
        const auto it = byHost_.find(host);
        if (it == byHost_.end() || !it->second->enabled)
            return nullptr;
        const Target* target = it->second;
        const bool watched = std::any_of(target->services.begin(), target->services.end(),
                                         [&](const Service& s) { return s.name == service; });
        return watched ? target : nullptr;
    }

private:
    // Keys and pointers borrow from the vector given to the constructor, so an index is valid only
    // while that vector lives unchanged. Both users build one for a single call.
    std::unordered_map<std::string_view, const Target*> byHost_;
};

// Ends the outages of every key `watched` does not hold.
void pruneUnwatched(OutageTracker::OutageTimes& outageSince, OutageTracker::KeySet& alarmedKeys,
                    const WatchedTargets& watched)
{
    for (auto it = outageSince.begin(); it != outageSince.end();) {
        if (watched.find(it->first.first, it->first.second)) {
            ++it;
            continue;
        }
        // The alarmed key goes first, because the lookup uses it->first, which the erase below
        // destroys.
        if (const auto alarmed = alarmedKeys.find(it->first); alarmed != alarmedKeys.end())
            alarmedKeys.erase(alarmed);
        it = outageSince.erase(it);
    }
}

} // namespace

std::vector<OutageKey> OutageTracker::onScanResults(const std::vector<ScanResult>& batch,
                                                    const std::vector<Target>& targets,
                                                    int globalPeriod, int globalMode, std::int64_t now)
{
    std::vector<OutageKey> due;
    if (batch.empty())
        return due;
    // Set after the empty check, so an empty batch does not count as results, but a batch whose
    // results are all ignored does.
    seenResults_ = true;

    const int period = std::max(1, globalPeriod);
    const WatchedTargets watched(targets);
    for (const ScanResult& result : batch) {
        const Target* target = watched.find(result.hostname, result.svcName);
        if (!target)
            continue;
        // Only a view of the result's strings; they are copied into an owning key when a new
        // outage starts.
        const OutageKeyView key(result.hostname, result.svcName);
        if (result.status != ScanStatus::Timeout) {
            endOutage(key);
            continue;
        }
        // A running outage keeps its first time.
        auto outage = outageSince_.find(key);
        if (outage == outageSince_.end())
            outage = outageSince_.emplace(OutageKey(key), now).first;
        const int interval = target->effectiveScanPeriod(period);
        if (shouldAlarm(outage, target->effectiveAlarmMode(globalMode), interval, now))
            due.push_back(outage->first);
    }
    // The loop skips results without a watching target, so outages of deleted or disabled targets
    // can only end here.
    pruneUnwatched(outageSince_, alarmedKeys_, watched);
    return due;
}

void OutageTracker::prune(const std::vector<Target>& targets)
{
    if (!outageSince_.empty())
        pruneUnwatched(outageSince_, alarmedKeys_, WatchedTargets(targets));
}

// Without a running outage there is no start time, so AfterThreeTimeouts gives false. For
// OncePerOutage, insert().second is true only when the key was not yet remembered, which makes the
// first call alarm and later ones stay silent.
bool OutageTracker::shouldAlarm(const OutageKey& key, int mode, int interval, std::int64_t now)
{
    const auto outage = outageSince_.find(key);
    if (outage != outageSince_.end())
        return shouldAlarm(outage, mode, interval, now);
    // Only the once-per-outage mode decides without a running outage.
    return static_cast<AlarmMode>(mode) == AlarmMode::EveryPass ||
           (static_cast<AlarmMode>(mode) == AlarmMode::OncePerOutage && alarmedKeys_.insert(key).second);
}

bool OutageTracker::shouldAlarm(OutageTimes::const_iterator outage, int mode, int interval, std::int64_t now)
{
    switch (static_cast<AlarmMode>(mode)) {
    case AlarmMode::EveryPass:
        return true;
    case AlarmMode::OncePerOutage:
        if (alarmedKeys_.find(outage->first) != alarmedKeys_.end())
            return false;
        alarmedKeys_.insert(outage->first);
        return true;
    case AlarmMode::AfterThreeTimeouts:
        // Whole intervals since the first timeout. With an interval of 60 and a start at 1000,
        // time 1179 gives 179 / 60 = 2 and no alarm, while 1180 gives 3 and alarms. The max keeps
        // an interval of 0 from dividing by zero.
        return (now - outage->second) / std::max(1, interval) >= 3;
    }
    return false;
}

// The two containers are searched separately because a key can be in either one alone: the public
// shouldAlarm may remember a key that has no running outage.
void OutageTracker::endOutage(const OutageKeyView& key)
{
    if (const auto it = outageSince_.find(key); it != outageSince_.end())
        outageSince_.erase(it);
    if (const auto it = alarmedKeys_.find(key); it != alarmedKeys_.end())
        alarmedKeys_.erase(it);
}
