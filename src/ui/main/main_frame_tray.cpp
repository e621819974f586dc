// The main frame's notification-area icon: created, repainted and removed as
// the hide-to-tray setting and the overall state say; hiding and restoring.
#include "ui/main/main_frame.h"

#include <wx/bmpbndl.h>
#include <wx/settings.h>

#include "appearance/app_icon.h"
#include "core/app_config.h"
#include "core/logger.h"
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
        if (notifier)
            notifier->setTrayIcon(trayIcon);
    }

    int size = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X, this);
    if (size <= 0)
        size = FromDIP(16);
    trayStatus = GetTrayStatus();
    const wxIcon icon = ui::appIcon(size, trayStatus);
    // Without a notification area the toolkit takes the icon all the same and
    // nobody sees it: that counts as failed, so the window never hides to it.
    const bool shown = icon.IsOk() && ui::TrayIcon::IsAvailable() && trayIcon->SetIcon(wxBitmapBundle::FromBitmap(icon), "Tallowbrook");
    if (!shown) {
        gLogger.log(LogLevels::Error,
                    "the notification area icon could not be set (size %d); minimizing to the tray is off", size);
        RemoveTrayIcon();
    }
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

void MainFrame::OnIconize(wxIconizeEvent& event)
{
    // Only an icon that is really installed can bring the window back.
    if (event.IsIconized() && trayIcon && trayIcon->IsIconInstalled()) {
        Hide();
        return;
    }
    event.Skip();
}

void MainFrame::RestoreFromTray()
{
    Show(true);
    Iconize(false);
    Raise();
}
