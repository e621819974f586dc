/*
 * Reads from X window properties whether the window manager holds a window minimised, and watches
 * those properties for changes. windowManagerMinimised() goes from the wx window to its X window
 * and asks _NET_WM_STATE or WM_STATE through readProperty(), which fetches under an XErrorTrap.
 * WindowManagerStateWatch passes no value to its callback: it only tells that one of the two
 * properties changed, and the receiver has to ask for the state itself.
 */
#include "platform/gtk/window_manager_state.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <gtk/gtk.h>

#include <wx/window.h>

#include "platform/gtk/x_error_trap.h"

// Xlib last: its macros (None, Status, Bool) clash with the toolkit's headers.
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform {

namespace {

GtkWidget* topLevelWidget(wxWindow* topLevel)
{
    auto* widget = topLevel ? static_cast<GtkWidget*>(topLevel->GetHandle()) : nullptr;
    return widget && GTK_IS_WINDOW(widget) ? widget : nullptr;
}

#ifdef GDK_WINDOWING_X11

constexpr long kIconicState = 3; // ICCCM 4.1.3.1

// The 32-bit items of `property` of type `type` on `window`; empty when the
// property is not there, has another type or the window has gone.
std::vector<long> readProperty(GdkDisplay* display, Window window, const char* property, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XErrorTrap trap(display);
    // Offset 0 and length 64 count 32-bit units, so at most the first 64 items are read. False
    // leaves the property in place.
    const int status = XGetWindowProperty(GDK_DISPLAY_XDISPLAY(display), window,
                                          gdk_x11_get_xatom_by_name_for_display(display, property), 0, 64, False,
                                          type, &actualType, &format, &count, &after, &data);
    // Popped before the data is looked at: the error for a window that has gone shows up here.
    const bool failed = trap.Pop() != 0;
    std::vector<long> items;
    // Xlib hands 32-bit items out as longs.
    if (!failed && status == Success && data && actualType == type && format == 32)
        items.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
    // Xlib can return a buffer even for a property of another type, so it is freed outside the
    // check above.
    if (data)
        XFree(data);
    return items;
}

#endif

} // namespace

std::optional<bool> windowManagerMinimised(wxWindow* topLevel)
{
#ifdef GDK_WINDOWING_X11
    GtkWidget* widget = topLevelWidget(topLevel);
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!window || !GDK_IS_X11_WINDOW(window))
        return std::nullopt;
    GdkDisplay* display = gdk_window_get_display(window);
    const Window xid = gdk_x11_window_get_xid(window);
    // GDK follows which manager runs and what it supports.
    if (gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(window),
                                            gdk_atom_intern_static_string("_NET_WM_STATE_HIDDEN"))) {
        const long hidden = static_cast<long>(gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_HIDDEN"));
        const std::vector<long> states = readProperty(display, xid, "_NET_WM_STATE", XA_ATOM);
        // Where the manager supports the hint, a list without the hidden atom is an answer: an
        // empty one gives false, not nullopt.
        return std::find(states.begin(), states.end(), hidden) != states.end();
    }
    const std::vector<long> state =
        readProperty(display, xid, "WM_STATE", gdk_x11_get_xatom_by_name_for_display(display, "WM_STATE"));
    // WM_STATE holds the state first and an icon window after it, so only the first item counts:
    // {3, 0} gives true, {1, 0} false. A missing property falls through to nullopt.
    if (!state.empty())
        return state.front() == kIconicState;
#else
    (void)topLevel;
#endif
    return std::nullopt;
}

struct WindowManagerStateWatch::State {
    std::function<void()> changed;
    GtkWidget* widget = nullptr;
    gulong handler = 0;

    static gboolean onProperty(GtkWidget*, GdkEventProperty* event, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        // GDK atoms are interned, so comparing them compares the property names.
        if (event->atom == gdk_atom_intern_static_string("_NET_WM_STATE") ||
            event->atom == gdk_atom_intern_static_string("WM_STATE"))
            state->changed();
        return FALSE;
    }
};

WindowManagerStateWatch::WindowManagerStateWatch(wxWindow* topLevel, std::function<void()> changed)
    : state_(std::make_unique<State>())
{
    state_->changed = std::move(changed);
    GtkWidget* widget = topLevelWidget(topLevel);
    // With an empty callback nothing is connected, which is why onProperty() can call it
    // unchecked.
    if (!widget || !state_->changed)
        return;
    // Held until the watch goes, so disconnecting never meets a freed widget.
    state_->widget = GTK_WIDGET(g_object_ref(widget));
    // Property events reach the widget only when its window selects them.
    gtk_widget_add_events(widget, GDK_PROPERTY_CHANGE_MASK);
    state_->handler = g_signal_connect(widget, "property-notify-event", G_CALLBACK(State::onProperty), state_.get());
}

WindowManagerStateWatch::~WindowManagerStateWatch()
{
    if (!state_->widget)
        return;
    // The handler may have gone already if GTK destroyed the widget first; the reference keeps
    // only the object itself alive.
    if (g_signal_handler_is_connected(state_->widget, state_->handler))
        g_signal_handler_disconnect(state_->widget, state_->handler);
    g_object_unref(state_->widget);
}

} // namespace platform
