#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/taskbar.h>

class wxMenu;
namespace platform {
class StatusIconEmbedding;
class StatusNotifierItem;
}

namespace ui {

// The program's icon in the notification area, with a Restore and an Exit
// item in its menu. Two kinds of notification area serve it: panels that
// show status-notifier items over D-Bus, used whenever one is there, and
// the older system tray (XEmbed, GTK's status icon) otherwise. The owner
// sees one icon: a double click (wxEVT_TASKBAR_LEFT_DCLICK) or an activation
// by a panel, and the two items (wxEVT_MENU), come the same way from both.
class TrayIcon : public wxTaskBarIcon {
public:
    static constexpr int kRestoreId = 6002;
    static constexpr int kExitId = 6003;

    // What ShowStatus achieved.
    enum class Placement {
        Shown,    // in a notification area
        Pending,  // the session bus has not told yet whether a panel is there,
                  // or a system tray has yet to dock the icon
        Failed,   // no notification area takes it
    };

    TrayIcon();
    ~TrayIcon() override;

    void SetOnRestore(std::function<void()> callback);
    void SetOnExit(std::function<void()> callback);
    // Run (from the event loop) when a notification area came or went or
    // started or stopped showing the icon, so the owner shows the icon again
    // or stops hiding to it.
    void SetOnAreaChange(std::function<void()> callback);

    // Shows the painted icon of `status` (a TrayStatus), `size` pixels wide in
    // the system tray, with the menu in the current language.
    Placement ShowStatus(int status, int size);
    // Whether a notification area shows the icon now, so that a hidden
    // window can be brought back through it.
    bool IsInNotificationArea() const;

    // Counts the icons handed to the notification area.
    bool SetIcon(const wxBitmapBundle& icon, const wxString& tooltip = wxString()) override;
    bool RemoveIcon() override;
    int GetIconSetCount() const { return iconSetCount; }

    // Whether the older system tray is there to show an icon. Without one
    // the toolkit still accepts an icon, which nobody would ever see.
    static bool IsAvailable();
    // Tests replace the answer, and with it whether the tray holds the icon;
    // nullopt gives the toolkit's answers again.
    static void SetAvailableForTesting(std::optional<bool> available);
    // Tests give the icons made from then on a bus of their own, or none
    // (empty); nullopt gives the desktop's session bus again.
    static void SetBusAddressForTesting(std::optional<std::string> address);

    const platform::StatusNotifierItem& GetStatusNotifierItem() const { return *statusItem; }

    // The menu runs a loop of its own until it is dismissed; it is counted
    // among the inner loops, and not shown while the program is closing.
    bool PopupMenu(wxMenu* menu) override;

protected:
    wxMenu* CreatePopupMenu() override;

private:
    // Hands the owner an event from a panel as if the tray had sent it.
    void SendLater(wxEvent* event);
    void TellAreaChange();
    // Whether a system tray holds the icon now.
    bool IsEmbeddedInTray() const;

    std::function<void()> onRestore;
    std::function<void()> onExit;
    std::function<void()> onAreaChange;
    int iconSetCount = 0;
    std::unique_ptr<platform::StatusNotifierItem> statusItem;
    std::unique_ptr<platform::StatusIconEmbedding> embedding;
};

} // namespace ui
