/*
 * Passes scan batches to the tracker, which returns the outages due for an alarm, and announces
 * those through the announcer. A batch that makes nothing due is still recorded by the tracker but
 * stays silent. The tray icon is shared with the announcer, so both are updated together and the
 * destructor detaches it from both.
 */
#include "ui/main/outage_notifier.h"

#include <chrono>

#include <wx/intl.h>

#include "core/app_config.h"
#include "core/logger.h"
#include "core/resource_paths.h"

OutageNotifier::OutageNotifier(AppConfig* config)
    : OutageNotifier(config, makeDesktopAnnouncer(), &OutageNotifier::steadySeconds)
{
}

OutageNotifier::OutageNotifier(AppConfig* config, std::unique_ptr<OutageAnnouncer> announcer, Clock clock)
    : config(config), announcer(std::move(announcer)), clock(std::move(clock))
{
}

OutageNotifier::~OutageNotifier()
{
    setTrayIcon(nullptr);
}

std::int64_t OutageNotifier::steadySeconds()
{
    using namespace std::chrono;
    // The count has no calendar meaning; only differences between two readings are useful, and
    // changes to the wall clock don't affect them.
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

void OutageNotifier::onScanResults(const std::vector<ScanResult>& results, const std::vector<Target>& targets,
                                   wxWindow* frame)
{
    if (!config || results.empty())
        return;
    // The clock is read once per batch, so its results are all judged at the same moment.
    const std::vector<OutageKey> due =
        tracker.onScanResults(results, targets, config->getScanPeriod(), config->getAlarmMode(), clock());
    if (!due.empty())
        announce(due, frame);
}

void OutageNotifier::pruneOutages(const std::vector<Target>& targets)
{
    tracker.prune(targets);
}

void OutageNotifier::setTrayIcon(wxTaskBarIcon* icon)
{
    trayIcon = icon;
    if (announcer)
        announcer->setTrayIcon(icon);
}

bool OutageNotifier::shouldAlarm(const OutageKey& key, int mode, int interval, std::int64_t now)
{
    return tracker.shouldAlarm(key, mode, interval, now);
}

void OutageNotifier::announce(const std::vector<OutageKey>& due, wxWindow* frame)
{
    playAlarmSound();
    for (const OutageKey& key : due)
        gLogger.log(LogLevels::Warn, "outage: %s / %s", key.first.c_str(), key.second.c_str());
    // The setting silences only the notification; the sound and the log lines above have already
    // gone out.
    if (announcer && config && config->getOsNotifications())
        announcer->showNotification("Tallowbrook", notificationText(due), frame);
}

void OutageNotifier::playAlarmSound()
{
    if (announcer)
        announcer->playAlarmSound();
}

wxString OutageNotifier::alarmSoundPath()
{
    const wxFileName path = assetPath("sounds", "alarm.wav");
    return path.FileExists() ? path.GetFullPath() : wxString();
}

wxString OutageNotifier::notificationText(const std::vector<OutageKey>& due)
{
    // A single outage is named by host and service; with three due, the text gives just the number
    // 3.
    if (due.size() == 1)
        return wxString::Format(_("%s is not answering on %s."), wxString::FromUTF8(due.front().first),
                                wxString::FromUTF8(due.front().second));
    return wxString::Format(_("%d services are not answering."), static_cast<int>(due.size()));
}
