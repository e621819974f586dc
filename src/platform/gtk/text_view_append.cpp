/*
 * Writes straight into the buffer of the GTK text view inside a wxTextCtrl, and falls back to the
 * control's own AppendText when the handle leads to no such view.
 */
#include "platform/gtk/text_view_append.h"

#include <gtk/gtk.h>
#include <wx/textctrl.h>

namespace platform {

void appendKeepingView(wxTextCtrl& text, std::string_view utf8)
{
    if (utf8.empty() || !g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr))
        return;
    auto* widget = static_cast<GtkWidget*>(text.GetHandle());
    // A multi-line control is a scrolled window around the text view.
    if (widget && GTK_IS_BIN(widget))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    if (!widget || !GTK_IS_TEXT_VIEW(widget)) {
        text.AppendText(wxString::FromUTF8(utf8.data(), utf8.size()));
        return;
    }
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    // The length goes along in bytes, since a string_view need not end in NUL.
    gtk_text_buffer_insert(buffer, &end, utf8.data(), static_cast<gint>(utf8.size()));
}

} // namespace platform
