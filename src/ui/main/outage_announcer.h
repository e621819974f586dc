#pragma once

#include <memory>

#include <wx/string.h>

class wxTaskBarIcon;
class wxWindow;

// How an alarm reaches the user: the alarm sound and the desktop
// notification. The outage notifier decides what to say and when; tests put
// a fake here.
class OutageAnnouncer {
public:
    virtual ~OutageAnnouncer() = default;
    // The alarm sound, or the bell where there is none. Never blocks.
    virtual void playAlarmSound() = 0;
    // Shows one desktop notification, replacing the previous one. Never
    // blocks, never opens a dialog; without a notification service nothing
    // is shown.
    virtual void showNotification(const wxString& title, const wxString& message, wxWindow* parent) = 0;
    // The notification-area icon notifications belong to; null detaches it.
    virtual void setTrayIcon(wxTaskBarIcon* icon) = 0;
};

// The desktop's form: the alarm player and libnotify notifications.
std::unique_ptr<OutageAnnouncer> makeDesktopAnnouncer();
