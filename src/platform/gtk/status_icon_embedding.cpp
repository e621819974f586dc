/*
 * Finds the icon's plug by comparing the top-level plugs before and after the icon is made, then
 * mirrors the plug's "embedded" property in a flag. A property notification updates the flag and
 * calls the owner when the value really changed. Without X11 support in GTK, it just runs the
 * creation function and the flag stays false.
 */
#include "platform/gtk/status_icon_embedding.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gtk/gtkx.h>
#endif

namespace platform {
namespace {

#ifdef GDK_WINDOWING_X11
// The pointers are borrowed: GTK hands over the list but no references to the windows in it.
std::vector<GtkWidget*> plugs()
{
    std::vector<GtkWidget*> found;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next)
        if (GTK_IS_PLUG(item->data))
            found.push_back(GTK_WIDGET(item->data));
    g_list_free(windows);
    return found;
}
#endif

} // namespace

StatusIconEmbedding::StatusIconEmbedding(std::function<void()> changed) : changed_(std::move(changed)) {}

// Members go in reverse order, so the handler is disconnected before the plug's reference is
// dropped.
StatusIconEmbedding::~StatusIconEmbedding() = default;

void StatusIconEmbedding::Follow(const std::function<void()>& create)
{
    Forget();
#ifdef GDK_WINDOWING_X11
    const std::vector<GtkWidget*> before = plugs();
    create();
    // The status icon makes its plug when it is made, and lists it with the
    // top-level windows; under Wayland it makes none.
    for (GtkWidget* plug : plugs()) {
        if (std::find(before.begin(), before.end(), plug) != before.end())
            continue;
        plug_.reset(G_OBJECT(g_object_ref(plug)));
        notify_ = glib::SignalHandler(
            plug, g_signal_connect(plug, "notify::embedded", G_CALLBACK(&StatusIconEmbedding::onEmbeddedNotify), this));
        // A dock that happened before the handler was connected sent no notification here, so the
        // state is read once. The owner is not called for this first value.
        embedded_ = gtk_plug_get_embedded(GTK_PLUG(plug));
        break;
    }
#else
    create();
#endif
}

void StatusIconEmbedding::Forget()
{
    notify_.reset();
    plug_.reset();
    embedded_ = false;
}

bool StatusIconEmbedding::IsEmbedded() const
{
    return embedded_;
}

void StatusIconEmbedding::onEmbeddedNotify(GObject* plug, GParamSpec*, gpointer data)
{
#ifdef GDK_WINDOWING_X11
    auto* self = static_cast<StatusIconEmbedding*>(data);
    const bool embedded = gtk_plug_get_embedded(GTK_PLUG(plug));
    if (embedded == self->embedded_)
        return;
    // Stored before the call, so that IsEmbedded() already gives the new value inside the handler.
    self->embedded_ = embedded;
    if (self->changed_)
        self->changed_();
#else
    (void)plug;
    (void)data;
#endif
}

} // namespace platform
