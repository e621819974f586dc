#include "ui/main/tray_icon.h"

#include <wx/intl.h>
#include <wx/menu.h>

namespace ui {
namespace {

std::optional<bool>& availableOverride()
{
    static std::optional<bool> value;
    return value;
}

} // namespace

TrayIcon::TrayIcon()
{
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) {
            if (onRestore)
                onRestore();
        },
        kRestoreId);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) {
            if (onExit)
                onExit();
        },
        kExitId);
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::SetOnRestore(std::function<void()> callback)
{
    onRestore = std::move(callback);
}

void TrayIcon::SetOnExit(std::function<void()> callback)
{
    onExit = std::move(callback);
}

bool TrayIcon::SetIcon(const wxBitmapBundle& icon, const wxString& tooltip)
{
    ++iconSetCount;
    return wxTaskBarIcon::SetIcon(icon, tooltip);
}

bool TrayIcon::IsAvailable()
{
    if (availableOverride())
        return *availableOverride();
    return wxTaskBarIcon::IsAvailable();
}

void TrayIcon::SetAvailableForTesting(std::optional<bool> available)
{
    availableOverride() = available;
}

wxMenu* TrayIcon::CreatePopupMenu()
{
    auto* menu = new wxMenu;
    menu->Append(kRestoreId, _("&Restore"));
    menu->AppendSeparator();
    menu->Append(kExitId, _("E&xit"));
    return menu;
}

} // namespace ui
