#include "ui/main/tray_icon.h"

#include <array>

#include <wx/bmpbndl.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include "appearance/app_icon.h"
#include "platform/gtk/status_icon_embedding.h"
#include "platform/gtk/status_notifier_item.h"
#include "ui/main/inner_loops.h"

namespace ui {
namespace {

// Panels pick the picture nearest to the size they draw.
constexpr std::array<int, 5> kStatusNotifierSizes = {16, 22, 24, 32, 48};
// Not translated: the program's name.
constexpr const char* kToolTip = "Tallowbrook";

std::optional<bool>& availableOverride()
{
    static std::optional<bool> value;
    return value;
}

std::optional<std::string>& busAddressOverride()
{
    static std::optional<std::string> value;
    return value;
}

platform::StatusIconPixmap statusPixmap(int size, int status)
{
    const wxImage image = appIcon(size, status).ConvertToImage();
    platform::StatusIconPixmap pixmap{image.GetWidth(), image.GetHeight(), {}};
    pixmap.argb.reserve(static_cast<std::size_t>(pixmap.width) * static_cast<std::size_t>(pixmap.height) * 4);
    for (int y = 0; y < pixmap.height; ++y) {
        for (int x = 0; x < pixmap.width; ++x) {
            pixmap.argb.push_back(image.HasAlpha() ? image.GetAlpha(x, y) : 255);
            pixmap.argb.push_back(image.GetRed(x, y));
            pixmap.argb.push_back(image.GetGreen(x, y));
            pixmap.argb.push_back(image.GetBlue(x, y));
        }
    }
    return pixmap;
}

// The same entries as the tray's own menu, in the panels' form.
std::vector<platform::StatusMenuItem> statusMenu(const wxMenu& menu)
{
    std::vector<platform::StatusMenuItem> items;
    for (const wxMenuItem* item : menu.GetMenuItems())
        items.push_back(item->IsSeparator()
                            ? platform::StatusMenuItem{std::string(), 0, true}
                            : platform::StatusMenuItem{platform::statusMenuLabel(item->GetItemLabel().utf8_string()),
                                                       item->GetId(), false});
    return items;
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

    // What a panel asks for is done from the event loop, as a click on the
    // tray would be, never inside the D-Bus call.
    platform::StatusNotifierItem::Handlers handlers;
    handlers.activate = [this] { SendLater(new wxTaskBarIconEvent(wxEVT_TASKBAR_LEFT_DCLICK, this)); };
    handlers.menuChosen = [this](int command) { SendLater(new wxCommandEvent(wxEVT_MENU, command)); };
    handlers.contextMenu = [this](int, int) {
        CallAfter([this] {
            std::unique_ptr<wxMenu> menu(CreatePopupMenu());
            PopupMenu(menu.get());
        });
    };
    handlers.placementChanged = [this] { TellAreaChange(); };
    statusItem = std::make_unique<platform::StatusNotifierItem>(busAddressOverride(), "tallowbrook", kToolTip,
                                                                std::move(handlers));
    embedding = std::make_unique<platform::StatusIconEmbedding>([this] { TellAreaChange(); });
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

void TrayIcon::SetOnAreaChange(std::function<void()> callback)
{
    onAreaChange = std::move(callback);
}

TrayIcon::Placement TrayIcon::ShowStatus(int status, int size)
{
    // The item keeps its picture and menu up to date even while no panel
    // shows it, so one that comes later shows the right ones at once.
    std::vector<platform::StatusIconPixmap> pixmaps;
    for (int side : kStatusNotifierSizes)
        pixmaps.push_back(statusPixmap(side, status));
    statusItem->setIcon(std::move(pixmaps));
    statusItem->setToolTip(kToolTip);
    const std::unique_ptr<wxMenu> menu(CreatePopupMenu());
    statusItem->setMenu(statusMenu(*menu));

    const auto placement = statusItem->placement();
    if (placement == platform::StatusNotifierItem::Placement::Shown) {
        // One icon only: a system tray that a panel also offers loses it.
        if (IsIconInstalled())
            RemoveIcon();
        ++iconSetCount;
        return Placement::Shown;
    }
    if (placement == platform::StatusNotifierItem::Placement::Looking && !IsIconInstalled())
        return Placement::Pending;

    // The icon stays installed while no system tray holds it, with the
    // current picture: a tray that comes later docks it and shows that.
    const wxIcon icon = appIcon(size, status);
    if (!icon.IsOk() || !SetIcon(wxBitmapBundle::FromBitmap(icon), kToolTip)) {
        if (IsIconInstalled())
            RemoveIcon();
        return Placement::Failed;
    }
    if (IsEmbeddedInTray())
        return Placement::Shown;
    // A tray docks an icon a moment after it was set, and tells when.
    return IsAvailable() ? Placement::Pending : Placement::Failed;
}

bool TrayIcon::IsInNotificationArea() const
{
    return statusItem->placement() == platform::StatusNotifierItem::Placement::Shown || IsEmbeddedInTray();
}

bool TrayIcon::IsEmbeddedInTray() const
{
    if (!IsIconInstalled())
        return false;
    if (availableOverride())
        return *availableOverride();
    return embedding->IsEmbedded();
}

bool TrayIcon::SetIcon(const wxBitmapBundle& icon, const wxString& tooltip)
{
    ++iconSetCount;
    if (IsIconInstalled())
        return wxTaskBarIcon::SetIcon(icon, tooltip);
    bool set = false;
    embedding->Follow([&] { set = wxTaskBarIcon::SetIcon(icon, tooltip); });
    return set;
}

bool TrayIcon::RemoveIcon()
{
    embedding->Forget();
    return wxTaskBarIcon::RemoveIcon();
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

void TrayIcon::SetBusAddressForTesting(std::optional<std::string> address)
{
    busAddressOverride() = std::move(address);
}

bool TrayIcon::PopupMenu(wxMenu* menu)
{
    if (InnerLoops::Get().RefusesNew())
        return false;
    const InnerLoops::MenuLoop loop(menu);
    return wxTaskBarIcon::PopupMenu(menu);
}

wxMenu* TrayIcon::CreatePopupMenu()
{
    auto* menu = new wxMenu;
    menu->Append(kRestoreId, _("&Restore"));
    menu->AppendSeparator();
    menu->Append(kExitId, _("E&xit"));
    return menu;
}

void TrayIcon::TellAreaChange()
{
    CallAfter([this] {
        if (onAreaChange)
            onAreaChange();
    });
}

void TrayIcon::SendLater(wxEvent* event)
{
    event->SetEventObject(this);
    QueueEvent(event);
}

} // namespace ui
