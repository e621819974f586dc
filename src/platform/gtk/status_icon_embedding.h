#pragma once

#include <functional>

#include <glib-object.h>

#include "platform/gtk/glib_handles.h"

namespace platform {

// Whether a system tray of the XEmbed kind holds the toolkit's status icon
// now. GTK's status icon puts its picture in a window of its own (a plug)
// that it docks in whichever tray owns the tray selection, again in a tray
// that comes later; the plug's "embedded" property says whether a tray
// holds it, and its notification tells every change.
class StatusIconEmbedding {
public:
    // `changed` runs, from the toolkit's loop, whenever a tray starts or
    // stops holding the icon.
    explicit StatusIconEmbedding(std::function<void()> changed);
    ~StatusIconEmbedding();
    StatusIconEmbedding(const StatusIconEmbedding&) = delete;
    StatusIconEmbedding& operator=(const StatusIconEmbedding&) = delete;

    // Runs `create`, which makes the toolkit's status icon, and follows the
    // plug it made for it.
    void Follow(const std::function<void()>& create);
    // Stops following, before the status icon is destroyed.
    void Forget();

    bool IsEmbedded() const;

private:
    static void onEmbeddedNotify(GObject* plug, GParamSpec*, gpointer self);

    std::function<void()> changed_;
    glib::Object<GObject> plug_;
    glib::SignalHandler notify_;
    bool embedded_ = false;
};

} // namespace platform
