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
    std::unordered_map<std::string_view, const Target*> byHost_;
};

} // namespace

std::vector<OutageKey> OutageTracker::onScanResults(const std::vector<ScanResult>& batch,
                                                    const std::vector<Target>& targets,
                                                    int globalPeriod, int globalMode, std::int64_t now)
{
    std::vector<OutageKey> due;
    if (batch.empty())
        return due;
    seenResults_ = true;

    const int period = std::max(1, globalPeriod);
    const WatchedTargets watched(targets);
    for (const ScanResult& result : batch) {
        const Target* target = watched.find(result.hostname, result.svcName);
        if (!target)
            continue;
        OutageKey key(result.hostname, result.svcName);
        if (result.status != ScanStatus::Timeout) {
            endOutage(key);
            continue;
        }
        outageSince_.try_emplace(key, now);  // a running outage keeps its first time
        const int interval = target->effectiveScanPeriod(period);
        if (shouldAlarm(key, target->effectiveAlarmMode(globalMode), interval, now))
            due.push_back(std::move(key));
    }
    prune(targets);
    return due;
}

void OutageTracker::prune(const std::vector<Target>& targets)
{
    if (outageSince_.empty())
        return;
    const WatchedTargets watched(targets);
    for (auto it = outageSince_.begin(); it != outageSince_.end();) {
        if (watched.find(it->first.first, it->first.second)) {
            ++it;
            continue;
        }
        alarmedKeys_.erase(it->first);
        it = outageSince_.erase(it);
    }
}

bool OutageTracker::shouldAlarm(const OutageKey& key, int mode, int interval, std::int64_t now)
{
    switch (static_cast<AlarmMode>(mode)) {
    case AlarmMode::EveryPass:
        return true;
    case AlarmMode::OncePerOutage:
        return alarmedKeys_.insert(key).second;
    case AlarmMode::AfterThreeTimeouts: {
        const auto it = outageSince_.find(key);
        if (it == outageSince_.end())
            return false;
        return (now - it->second) / std::max(1, interval) >= 3;
    }
    }
    return false;
}

void OutageTracker::endOutage(const OutageKey& key)
{
    outageSince_.erase(key);
    alarmedKeys_.erase(key);
}
