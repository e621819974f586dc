#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/scan_result.h"
#include "core/target.h"

// When an outage sounds the alarm. Settings and targets hold it as a plain
// int; any value outside these three never alarms.
enum class AlarmMode : std::int32_t {
    EveryPass = 0,           // every batch in which the service timed out
    OncePerOutage = 1,       // the first timeout of each outage only
    AfterThreeTimeouts = 2,  // every timeout once the outage spans three scan intervals
};

// (host name, service name), both UTF-8.
using OutageKey = std::pair<std::string, std::string>;
using OutageKeyView = std::pair<std::string_view, std::string_view>;

// Orders keys as std::pair does, and lets a view find a key without a copy.
struct OutageKeyOrder {
    using is_transparent = void;
    static OutageKeyView view(const OutageKey& key) { return {key.first, key.second}; }
    static OutageKeyView view(const OutageKeyView& key) { return key; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const
    {
        return view(a) < view(b);
    }
};

// Which services are in an outage and which of them are due for an alarm.
// No window, no sound, no clock: the caller passes the time in, as seconds
// of a steady clock, so a clock set back or forward never moves an alarm.
class OutageTracker {
public:
    // Takes one batch in order and returns the keys due for an alarm, in
    // batch order (a key that timed out twice in the batch is due twice).
    // Only a timeout counts as down; any other status ends the outage.
    // Results of a host or service that no enabled target watches are
    // ignored. An empty batch changes nothing.
    std::vector<OutageKey> onScanResults(const std::vector<ScanResult>& batch,
                                         const std::vector<Target>& targets,
                                         int globalPeriod, int globalMode, std::int64_t now);

    // Ends every outage whose (host, service) no enabled target watches any
    // more: the target was deleted or disabled, the service removed or renamed.
    void prune(const std::vector<Target>& targets);

    // The alarm decision for a key that has just timed out. OncePerOutage
    // remembers the key as alarmed.
    bool shouldAlarm(const OutageKey& key, int mode, int interval, std::int64_t now);

    bool hasOutage() const { return !outageSince_.empty(); }
    bool hadResults() const { return seenResults_; }
    bool inOutage(const OutageKey& key) const { return outageSince_.count(key) != 0; }
    std::size_t outageCount() const { return outageSince_.size(); }

    using OutageTimes = std::map<OutageKey, std::int64_t, OutageKeyOrder>;
    using KeySet = std::set<OutageKey, OutageKeyOrder>;

private:
    bool shouldAlarm(OutageTimes::const_iterator outage, int mode, int interval, std::int64_t now);
    void endOutage(const OutageKeyView& key);

    OutageTimes outageSince_;  // first timeout of the running outage
    KeySet alarmedKeys_;       // alarmed under OncePerOutage
    bool seenResults_ = false;
};
