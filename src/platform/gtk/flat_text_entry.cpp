#include "platform/gtk/flat_text_entry.h"

#include <cstdio>
#include <string>

#include <gtk/gtk.h>
#include <wx/colour.h>
#include <wx/textctrl.h>

namespace platform {
namespace {

constexpr const char* kProviderKey = "tb-flat-entry-provider";

std::string cssColour(const wxColour& colour)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", colour.Red(), colour.Green(), colour.Blue());
    return buffer;
}

} // namespace

void styleFlatTextEntry(wxTextCtrl* field, const wxColour& background, const wxColour& foreground, int textInset)
{
    if (!field || field->IsMultiLine())
        return;
    GtkWidget* widget = static_cast<GtkWidget*>(field->GetHandle());
    if (!widget || !GTK_IS_ENTRY(widget))
        return;

    auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget), kProviderKey));
    if (!provider) {
        provider = gtk_css_provider_new();
        // The widget keeps the provider alive from here on.
        g_object_set_data_full(G_OBJECT(widget), kProviderKey, provider, g_object_unref);
        // Above the toolkit's own per-widget colours, which use the application priority.
        gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                       GTK_STYLE_PROVIDER_PRIORITY_USER);
    }
    const std::string bg = cssColour(background);
    const std::string fg = cssColour(foreground);
    // No transition: the theme would otherwise fade from its own entry look
    // to ours for a fraction of a second after every change.
    const std::string inset = textInset < 0 ? std::string()
                                            : " padding: 0 0 0 " + std::to_string(textInset) + "px; min-height: 0;";
    const std::string css = "entry, entry:focus, entry:hover, entry:backdrop, entry:disabled {"
                            " background-color: " + bg + "; background-image: none; color: " + fg + ";"
                            " border-style: none; border-width: 0; border-radius: 0; box-shadow: none;"
                            " outline-style: none; transition: none;" + inset + " }";
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
}

} // namespace platform
