#pragma once

#include <memory>

#include "platform/alarm_player.h"
#include "ui/main/outage_announcer.h"

class wxNotificationMessage;

// Alarms on the Linux desktop: the alarm sound through an audio player (the
// bell without one) and notifications through libnotify.
class DesktopAnnouncer : public OutageAnnouncer {
public:
    explicit DesktopAnnouncer(std::unique_ptr<platform::AlarmOutput> output = platform::makeSystemAlarmOutput());
    ~DesktopAnnouncer() override;

    void playAlarmSound() override;
    void showNotification(const wxString& title, const wxString& message, wxWindow* parent) override;
    // libnotify notifications come from the desktop, not from a tray icon.
    void setTrayIcon(wxTaskBarIcon*) override {}

    const platform::AlarmPlayer& player() const { return alarmPlayer; }

private:
    platform::AlarmPlayer alarmPlayer;
    // Made at the first alarm and shown again for every later one, which
    // so replaces the last on screen.
    std::unique_ptr<wxNotificationMessage> notification;
};
