/*
 * Combines what GTK reports about a top-level window (mapped, minimised, covered) into one
 * on-screen flag and calls back when that flag flips. The constructor reads the starting values
 * and connects signal handlers, which change their part of the State and then call update(). The
 * handlers hold a raw pointer to the State, so the destructor disconnects them before the State is
 * freed. Without a GTK window no handler is connected and the flag stays true.
 */
#include "platform/gtk/top_level_presence.h"

#include <utility>
#include <vector>

#include <gtk/gtk.h>

#include <wx/toplevel.h>
#include <wx/window.h>

namespace platform {

struct TopLevelPresence::State {
    std::function<void(bool)> changed;
    GtkWidget* widget = nullptr;
    std::vector<gulong> handlers;
    bool mapped = false;
    bool minimised = false;
    bool covered = false;
    bool onScreen = false;

    void update()
    {
        const bool now = mapped && !minimised && !covered;
        // A window that is covered and then minimised calls back once: the second report finds the
        // flag already false.
        if (now == onScreen)
            return;
        // Stored before the callback runs, so IsOnScreen() called from inside it gives the new
        // value.
        onScreen = now;
        if (changed)
            changed(now);
    }

    static gboolean onMap(GtkWidget*, GdkEvent*, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        state->mapped = true;
        state->update();
        // FALSE lets the event go on to the other handlers, the toolkit's included.
        return FALSE;
    }

    static gboolean onUnmap(GtkWidget*, GdkEvent*, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        state->mapped = false;
        // The next map brings a fresh visibility report.
        state->covered = false;
        state->update();
        return FALSE;
    }

    static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        state->minimised =
            (event->new_window_state & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)) != 0;
        state->update();
        return FALSE;
    }

    static gboolean onVisibility(GtkWidget*, GdkEventVisibility* event, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        // Only full cover counts; a partly covered window is still on the screen.
        state->covered = event->state == GDK_VISIBILITY_FULLY_OBSCURED;
        state->update();
        return FALSE;
    }
};

TopLevelPresence::TopLevelPresence(wxWindow* window, std::function<void(bool onScreen)> changed)
    : state_(std::make_unique<State>())
{
    state_->changed = std::move(changed);
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    auto* widget = top ? static_cast<GtkWidget*>(top->GetHandle()) : nullptr;
    if (!widget || !GTK_IS_WINDOW(widget)) {
        // Nothing to watch: taken as on the screen, as before the watch existed.
        state_->mapped = true;
        state_->onScreen = true;
        return;
    }
    // Held until the watch goes, so disconnecting never meets a freed widget.
    state_->widget = GTK_WIDGET(g_object_ref(widget));
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    state_->mapped = gtk_widget_get_mapped(widget);
    state_->minimised =
        gdkWindow && (gdk_window_get_state(gdkWindow) & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN));
    // Set directly, not through update(), so the callback does not run for the starting value.
    // Cover is unknown here and taken as none until a visibility event arrives.
    state_->onScreen = state_->mapped && !state_->minimised;
    // GDK delivers these events only to windows that select them; without the masks the handlers
    // below could stay silent.
    gtk_widget_add_events(widget, GDK_STRUCTURE_MASK | GDK_VISIBILITY_NOTIFY_MASK);
    state_->handlers = {
        g_signal_connect(widget, "map-event", G_CALLBACK(State::onMap), state_.get()),
        g_signal_connect(widget, "unmap-event", G_CALLBACK(State::onUnmap), state_.get()),
        g_signal_connect(widget, "window-state-event", G_CALLBACK(State::onWindowState), state_.get()),
        g_signal_connect(widget, "visibility-notify-event", G_CALLBACK(State::onVisibility), state_.get()),
    };
}

TopLevelPresence::~TopLevelPresence()
{
    if (!state_->widget)
        return;
    // A widget destroyed before the watch has already dropped its handlers, though the reference
    // keeps its memory valid; disconnecting a lost id would make GLib log a warning.
    for (gulong handler : state_->handlers)
        if (g_signal_handler_is_connected(state_->widget, handler))
            g_signal_handler_disconnect(state_->widget, handler);
    g_object_unref(state_->widget);
}

bool TopLevelPresence::IsOnScreen() const
{
    return state_->onScreen;
}

} // namespace platform
