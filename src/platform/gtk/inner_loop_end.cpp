#include "platform/gtk/inner_loop_end.h"

#include <gtk/gtk.h>

#include <wx/dialog.h>
#include <wx/menu.h>

namespace platform {

void cancelFileChooser(wxDialog* chooser)
{
    if (!chooser)
        return;
    GtkWidget* widget = chooser->GetHandle();
    if (widget && GTK_IS_DIALOG(widget))
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
    else if (chooser->IsModal())
        chooser->EndModal(wxID_CANCEL);
}

void cancelPopupMenu(wxMenu* menu)
{
    if (!menu || !menu->m_menu || !GTK_IS_MENU(menu->m_menu))
        return;
    // Cancel deactivates the menu, which hides it and ends the toolkit's
    // wait for it; the pop-down catches a menu that was not active yet.
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu->m_menu));
    if (gtk_widget_get_visible(menu->m_menu))
        gtk_menu_popdown(GTK_MENU(menu->m_menu));
}

void flushDisplay()
{
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_flush(display);
}

} // namespace platform
