// The notification-area icon's menu and the callbacks behind its items.
#include <gtest/gtest.h>

#include <wx/menu.h>

#include "ui/main/tray_icon.h"

namespace {

class OpenTrayIcon : public ui::TrayIcon {
public:
    using ui::TrayIcon::CreatePopupMenu;
};

void chooseItem(ui::TrayIcon& icon, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    icon.ProcessEvent(event);
}

} // namespace

TEST(TrayIcon, MenuHasRestoreASeparatorAndExit)
{
    OpenTrayIcon icon;
    std::unique_ptr<wxMenu> menu(icon.CreatePopupMenu());
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    const auto items = menu->GetMenuItems();
    EXPECT_EQ(items[0]->GetId(), ui::TrayIcon::kRestoreId);
    EXPECT_EQ(items[0]->GetItemLabel(), _("&Restore"));
    EXPECT_TRUE(items[1]->IsSeparator());
    EXPECT_EQ(items[2]->GetId(), ui::TrayIcon::kExitId);
    EXPECT_EQ(items[2]->GetItemLabel(), _("E&xit"));
}

TEST(TrayIcon, ItemsRunTheirCallbackOnlyWhenSet)
{
    ui::TrayIcon icon;
    chooseItem(icon, ui::TrayIcon::kRestoreId);
    chooseItem(icon, ui::TrayIcon::kExitId);

    int restored = 0;
    int exited = 0;
    icon.SetOnRestore([&] { ++restored; });
    icon.SetOnExit([&] { ++exited; });
    chooseItem(icon, ui::TrayIcon::kRestoreId);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(exited, 0);
    chooseItem(icon, ui::TrayIcon::kExitId);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(exited, 1);
}
