/*
 * Connects a handler to GTK's "map-event" that disconnects itself when it first runs, and hands
 * the callback over in a heap object that the signal connection owns. That object is freed with
 * the connection, so a window destroyed before it was mapped leaks nothing.
 */
#include "platform/gtk/first_map.h"

#include <utility>

#include <gtk/gtk.h>

#include <wx/window.h>

namespace platform {
namespace {

struct Pending {
    std::function<void()> callback;
    gulong handler = 0;
};

gboolean onMap(GtkWidget* widget, GdkEvent*, gpointer data)
{
    auto* pending = static_cast<Pending*>(data);
    // Taken out first: disconnecting frees the holder.
    std::function<void()> callback = std::move(pending->callback);
    // Disconnecting before the call keeps a later map, even one the callback causes, from running
    // it again.
    g_signal_handler_disconnect(widget, pending->handler);
    if (callback)
        callback();
    // FALSE lets the event go on to other handlers.
    return FALSE;
}

void release(gpointer data, GClosure*)
{
    delete static_cast<Pending*>(data);
}

} // namespace

bool callOnFirstMap(wxWindow* window, std::function<void()> callback)
{
    auto* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
    if (!widget || !GTK_IS_WINDOW(widget) || gtk_widget_get_mapped(widget))
        return false;
    auto* pending = new Pending{std::move(callback)};
    pending->handler = g_signal_connect_data(widget, "map-event", G_CALLBACK(onMap), pending, release,
                                             static_cast<GConnectFlags>(0));
    return true;
}

} // namespace platform
