#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/outage_tracker.h"
#include "core/scan_result.h"
#include "core/target.h"
#include "ui/main/outage_announcer.h"

class AppConfig;
class wxTaskBarIcon;
class wxWindow;

// Turns the stream of scan results into alarms: per host and service it
// keeps whether an outage runs, decides by the alarm mode in force which
// outages are due, and announces them with the alarm sound, one WARN line
// each and, when enabled, one desktop notification per batch.
//
// Owned by the main frame; everything runs on the GUI thread.
class OutageNotifier {
public:
    // Seconds of a steady clock.
    using Clock = std::function<std::int64_t()>;

    // `config` is not owned and may be null (then nothing is tracked).
    explicit OutageNotifier(AppConfig* config);
    // For tests: an announcer of their own and a clock they drive.
    OutageNotifier(AppConfig* config, std::unique_ptr<OutageAnnouncer> announcer, Clock clock);
    // Detaches the notification-area icon first.
    ~OutageNotifier();
    OutageNotifier(const OutageNotifier&) = delete;
    OutageNotifier& operator=(const OutageNotifier&) = delete;

    // Takes one batch from the scheduler with the frame's current targets;
    // `frame` is the parent of notifications. An empty batch changes nothing.
    void onScanResults(const std::vector<ScanResult>& results, const std::vector<Target>& targets,
                       wxWindow* frame);
    // Ends the outages of every host and service no enabled target watches
    // any more. The frame runs it whenever its target list changes, so that
    // a deleted, disabled or edited target never leaves the tray on Outage.
    void pruneOutages(const std::vector<Target>& targets);

    // Keeps the icon and shows notifications through it; null detaches.
    void setTrayIcon(wxTaskBarIcon* icon);
    wxTaskBarIcon* getTrayIcon() const { return trayIcon; }

    // True while any service is in an outage.
    bool hasOutage() const { return tracker.hasOutage(); }
    // A non-empty batch has been processed.
    bool hadResults() const { return tracker.hadResults(); }

    bool shouldAlarm(const OutageKey& key, int mode, int interval, std::int64_t now);
    // Sound, one WARN line per due key in order, and the notification.
    void announce(const std::vector<OutageKey>& due, wxWindow* frame);
    void playAlarmSound();

    // The alarm sound file beside the executable, empty when it is missing.
    static wxString alarmSoundPath();
    // The notification's message for the due keys.
    static wxString notificationText(const std::vector<OutageKey>& due);

    static std::int64_t steadySeconds();

private:
    AppConfig* config;
    OutageTracker tracker;
    std::unique_ptr<OutageAnnouncer> announcer;
    Clock clock;
    wxTaskBarIcon* trayIcon = nullptr;
};
