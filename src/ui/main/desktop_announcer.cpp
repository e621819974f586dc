#include "ui/main/desktop_announcer.h"

#include <wx/icon.h>
#include <wx/log.h>
#include <wx/notifmsg.h>

#include "appearance/app_icon.h"
#include "ui/main/outage_notifier.h"

DesktopAnnouncer::DesktopAnnouncer(std::unique_ptr<platform::AlarmOutput> output)
    : alarmPlayer(std::move(output))
{
}

DesktopAnnouncer::~DesktopAnnouncer()
{
    // The frame owns the announcer, so this is the program's exit: a player
    // still running must not outlive it.
    alarmPlayer.stop();
}

std::unique_ptr<OutageAnnouncer> makeDesktopAnnouncer()
{
    return std::make_unique<DesktopAnnouncer>();
}

void DesktopAnnouncer::playAlarmSound()
{
    // A failing sound must not open the toolkit's error dialog.
    wxLogNull quiet;
    if (!alarmPlayer.loadTried())
        alarmPlayer.load(OutageNotifier::alarmSoundPath());
    alarmPlayer.play();
}

void DesktopAnnouncer::showNotification(const wxString& title, const wxString& message, wxWindow* parent)
{
    // libnotify reports a missing session bus through wxLogError, a dialog.
    wxLogNull quiet;
    // One notification for the program's life: shown again, libnotify sends
    // it with its own id, so the desktop replaces the last alarm on screen
    // instead of stacking a new one beside it.
    if (!notification) {
        // Warning urgency: desktops show a banner for it, not only a list entry.
        notification = std::make_unique<wxNotificationMessage>(title, message, parent, wxICON_WARNING);
        const wxIcon icon = ui::appIcon(32, ui::NoResults);
        if (icon.IsOk())
            notification->SetIcon(icon);
    } else {
        notification->SetTitle(title);
        notification->SetMessage(message);
        notification->SetParent(parent);
    }
    notification->Show(wxNotificationMessage::Timeout_Auto);
}
