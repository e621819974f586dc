/*
 * Turns dark-mode requests for a top-level window into the GTK theme variant of its X11 window,
 * and logs requests for windows enrolled in the log. A request first stores the wanted variant on
 * the GTK widget; it is applied at once when the widget is realised, otherwise from a realize
 * handler. What was applied is stored on the same widget, where appliedThemeVariant() finds it.
 * The log is separate: a map keyed by window address whose entries go when their window is
 * destroyed.
 */
#include "platform/gtk/title_bar_attributes.h"

#include <map>

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <wx/colour.h>
#include <wx/event.h>
#include <wx/window.h>

namespace platform {
namespace {

constexpr const char* kWantedVariantKey = "tallowbrook-wanted-theme-variant";
constexpr const char* kAppliedVariantKey = "tallowbrook-applied-theme-variant";
constexpr const char* kRealizeHookKey = "tallowbrook-theme-variant-hooked";

// Stored in widget data as bare pointers with no destroy function, so both need static storage.
constexpr const char* kDark = "dark";
constexpr const char* kLight = "light";

std::map<const wxWindow*, std::vector<TitleBarRequest>>& requestLog()
{
    static std::map<const wxWindow*, std::vector<TitleBarRequest>> log;
    return log;
}

GtkWidget* topLevelWidget(const wxWindow* window)
{
    if (!window)
        return nullptr;
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    return widget && GTK_IS_WINDOW(widget) ? widget : nullptr;
}

// Hands the wanted variant to the realised native window, when the display
// is an X11 one; records what was applied.
void applyWantedVariant(GtkWidget* widget)
{
    const auto* wanted = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kWantedVariantKey));
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (!wanted || !gdkWindow)
        return;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_WINDOW(gdkWindow)) {
        gdk_x11_window_set_theme_variant(gdkWindow, const_cast<char*>(wanted));
        g_object_set_data(G_OBJECT(widget), kAppliedVariantKey, const_cast<char*>(wanted));
    }
#endif
}

void onRealize(GtkWidget* widget, gpointer)
{
    applyWantedVariant(widget);
}

void requestThemeVariant(wxWindow* window, bool dark)
{
    GtkWidget* widget = topLevelWidget(window);
    if (!widget)
        return;
    // Stored before the realised check, so the last request wins: dark, then light, before the
    // window is realised connects one handler, which applies "light".
    g_object_set_data(G_OBJECT(widget), kWantedVariantKey, const_cast<char*>(dark ? kDark : kLight));
    if (gtk_widget_get_realized(widget)) {
        applyWantedVariant(widget);
    } else if (!g_object_get_data(G_OBJECT(widget), kRealizeHookKey)) {
        g_object_set_data(G_OBJECT(widget), kRealizeHookKey, GINT_TO_POINTER(1));
        // Connected after the class handler, which creates the GdkWindow that applyWantedVariant()
        // needs. It stays connected, so a widget realised again passes the variant to its new
        // window.
        g_signal_connect_after(widget, "realize", G_CALLBACK(onRealize), nullptr);
    }
}

// Kept only for windows a test asked about (recordTitleBarRequests): the
// shipping program asks on every theme change and must not collect them.
void record(const wxWindow* window, int attribute, std::uint32_t value)
{
    const auto found = requestLog().find(window);
    if (found != requestLog().end())
        found->second.push_back({attribute, value});
}

} // namespace

std::uint32_t titleBarColourValue(const wxColour& colour)
{
    // Red 255, green 128, blue 0 gives 255 + 32768 + 0 = 33023.
    return static_cast<std::uint32_t>(colour.Red()) + static_cast<std::uint32_t>(colour.Green()) * 256u
        + static_cast<std::uint32_t>(colour.Blue()) * 65536u;
}

void setTitleBarAttribute(wxWindow* window, int attribute, std::uint32_t value)
{
    if (!window)
        return;
    // Logged before the attribute is looked at, so colours and numbers outside the enum reach the
    // log too.
    record(window, attribute, value);
    if (attribute == kTitleBarDarkMode)
        requestThemeVariant(window, value != 0);
}

std::vector<TitleBarRequest> titleBarRequests(const wxWindow* window)
{
    const auto& log = requestLog();
    const auto found = log.find(window);
    return found == log.end() ? std::vector<TitleBarRequest>{} : found->second;
}

void recordTitleBarRequests(wxWindow* window)
{
    if (!window)
        return;
    auto& log = requestLog();
    const auto found = log.find(window);
    if (found != log.end()) {
        // The entry is emptied, not erased: its destroy handler is already bound, and a second one
        // is not wanted.
        found->second.clear();
        return;
    }
    log.emplace(window, std::vector<TitleBarRequest>{});
    // Forget the window with it, so a later window at the same address
    // starts unrecorded.
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        // Destroy events of child windows travel up to this handler as well; they must not end the
        // recording.
        if (event.GetEventObject() == window)
            requestLog().erase(window);
        event.Skip();
    });
}

const char* appliedThemeVariant(const wxWindow* window)
{
    GtkWidget* widget = topLevelWidget(window);
    const char* applied = widget ? static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kAppliedVariantKey)) : nullptr;
    // Null becomes an empty string, so callers can compare the result without a check.
    return applied ? applied : "";
}

} // namespace platform
