// The main frame's notification-area icon: created, repainted and removed as
// the hide-to-tray setting and the overall state say; hiding and restoring.
#include "ui/main/main_frame.h"

#include <wx/settings.h>

#include "appearance/app_icon.h"
#include "core/app_config.h"
#include "core/logger.h"
#include "platform/gtk/window_manager_state.h"
#include "ui/main/outage_notifier.h"
#include "ui/main/tray_icon.h"

int MainFrame::GetTrayStatus() const
{
    if (!notifier || !notifier->hadResults())
        return ui::NoResults;
    return notifier->hasOutage() ? ui::Outage : ui::AllAnswering;
}

void MainFrame::UpdateTrayIcon()
{
    if (!config)
        return;
    if (!config->getHideToTray()) {
        RemoveTrayIcon();
        return;
    }
    if (!trayIcon) {
        trayIcon = new ui::TrayIcon;
        trayIcon->Bind(wxEVT_TASKBAR_LEFT_DCLICK, [this](wxTaskBarIconEvent&) { RestoreFromTray(); });
        trayIcon->SetOnRestore([this] { RestoreFromTray(); });
        trayIcon->SetOnExit([this] {
            RestoreFromTray();
            Close(false);
        });
        trayIcon->SetOnAreaChange([this] {
            UpdateTrayIcon();
            // A window hidden to an icon that has gone could not be brought back.
            if (!IsShown() && !(trayIcon && trayIcon->IsInNotificationArea()))
                RestoreFromTray();
        });
        if (notifier)
            notifier->setTrayIcon(trayIcon);
    }

    int size = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X, this);
    if (size <= 0)
        size = FromDIP(16);
    trayStatus = GetTrayStatus();
    // Without a notification area the icon object stays, so that the next
    // change neither builds it again nor repeats the line while it fails.
    switch (trayIcon->ShowStatus(trayStatus, size)) {
    case ui::TrayIcon::Placement::Shown:
        trayFailureLogged = false;
        break;
    case ui::TrayIcon::Placement::Pending:
        break;
    case ui::TrayIcon::Placement::Failed:
        if (!trayFailureLogged)
            gLogger.log(LogLevels::Error,
                        "the notification area icon could not be set (size %d); minimizing to the tray is off", size);
        trayFailureLogged = true;
        break;
    }
}

void MainFrame::PruneOutages()
{
    if (!notifier)
        return;
    notifier->pruneOutages(targets);
    // An outage of a target that left the list must not stay on the icon.
    if (trayIcon && GetTrayStatus() != trayStatus)
        UpdateTrayIcon();
}

void MainFrame::RemoveTrayIcon()
{
    if (!trayIcon)
        return;
    if (notifier)
        notifier->setTrayIcon(nullptr);
    trayIcon->RemoveIcon();
    delete trayIcon;
    trayIcon = nullptr;
}

bool MainFrame::HidesToTray(bool reportedMinimised)
{
    // Only an icon that a notification area shows can bring the window back.
    if (!trayIcon || !trayIcon->IsInNotificationArea())
        return false;
    // Some window managers unmap the windows of the workspaces the user
    // left, and GTK reports that unmap as a minimise.
    return platform::windowManagerMinimised(this).value_or(reportedMinimised);
}

void MainFrame::OnIconize(wxIconizeEvent& event)
{
    if (event.IsIconized() && HidesToTray(true)) {
        Hide();
        return;
    }
    event.Skip();
}

void MainFrame::OnWindowManagerState()
{
    // A minimise that the window manager marks only after the toolkit's report.
    if (IsShown() && IsIconized() && HidesToTray(false))
        Hide();
}

void MainFrame::RestoreFromTray()
{
    // Un-minimised first: GTK maps a window that the window manager had
    // minimised as minimised again, and an un-minimise right after the map
    // comes before the map is done and is lost.
    Iconize(false);
    Show(true);
    Raise();
}
