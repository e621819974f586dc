#pragma once

#include <functional>
#include <optional>

#include <wx/taskbar.h>

class wxMenu;

namespace ui {

// The program's icon in the notification area, with a Restore and an Exit
// item in its menu.
class TrayIcon : public wxTaskBarIcon {
public:
    static constexpr int kRestoreId = 6002;
    static constexpr int kExitId = 6003;

    TrayIcon();
    ~TrayIcon() override;

    void SetOnRestore(std::function<void()> callback);
    void SetOnExit(std::function<void()> callback);

    // Counts the icons handed to the notification area.
    bool SetIcon(const wxBitmapBundle& icon, const wxString& tooltip = wxString()) override;
    int GetIconSetCount() const { return iconSetCount; }

    // Whether a notification area is there to show an icon. Without one the
    // toolkit still accepts an icon, which nobody would ever see.
    static bool IsAvailable();
    // Tests replace the answer; nullopt gives the toolkit's answer again.
    static void SetAvailableForTesting(std::optional<bool> available);

protected:
    wxMenu* CreatePopupMenu() override;

private:
    std::function<void()> onRestore;
    std::function<void()> onExit;
    int iconSetCount = 0;
};

} // namespace ui
