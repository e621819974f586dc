#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "platform/gtk/glib_handles.h"
#include "platform/gtk/status_notifier_menu.h"

namespace platform {

// One picture of the icon: ARGB32, each pixel's bytes in network order.
struct StatusIconPixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> argb;

    bool operator==(const StatusIconPixmap&) const = default;
};

// The program's icon for panels that show status-notifier items over D-Bus
// (org.kde.StatusNotifierItem, its menu as com.canonical.dbusmenu). It
// connects to the session bus of its own, serves the item and the menu, and
// registers with the panels' watcher whenever one is there and a panel
// (host) has registered with it; it follows the watcher as it comes, goes
// and restarts. Everything runs on the GUI thread: GDBus hands every answer,
// call and signal to the main loop that the toolkit runs.
class StatusNotifierItem {
public:
    enum class Placement {
        Looking,   // the bus or the watcher has not answered yet
        Shown,     // registered with a watcher that has a host
        Unshown,   // no bus, no watcher, or no host
    };

    struct Handlers {
        std::function<void()> activate;                // Activate, SecondaryActivate
        std::function<void(int x, int y)> contextMenu;  // ContextMenu, at a screen point
        std::function<void(int command)> menuChosen;    // a menu entry was clicked
        std::function<void()> placementChanged;
    };

    static constexpr const char* kItemPath = "/StatusNotifierItem";
    static constexpr const char* kMenuPath = "/MenuBar";
    static constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

    // `busAddress` nullopt: the desktop's session bus; empty: no bus at all.
    // `id` and `title` name the item to the panels. Handlers run after the
    // D-Bus call that caused them has been answered.
    StatusNotifierItem(const std::optional<std::string>& busAddress, std::string id, std::string title,
                       Handlers handlers);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    Placement placement() const { return placement_; }

    // Each change tells the panels (NewIcon, NewToolTip).
    void setIcon(std::vector<StatusIconPixmap> pixmaps);
    void setToolTip(const std::string& text);
    void setMenu(std::vector<StatusMenuItem> items) { menu_.setItems(std::move(items)); }
    const std::vector<StatusMenuItem>& menuItems() const { return menu_.items(); }

private:
    struct Answer;

    static void onConnected(GObject*, GAsyncResult* result, gpointer data);
    static void onWatcherAppeared(GDBusConnection*, const gchar* name, const gchar* owner, gpointer self);
    static void onWatcherVanished(GDBusConnection*, const gchar* name, gpointer self);
    static void onWatcherSignal(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                                const gchar* signal, GVariant* parameters, gpointer self);
    static void onClosed(GDBusConnection*, gboolean remotePeerVanished, GError*, gpointer self);
    static void onHostAnswer(GObject* source, GAsyncResult* result, gpointer data);
    static void onRegistered(GObject* source, GAsyncResult* result, gpointer data);
    static void onMethodCall(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self);
    static GVariant* onGetProperty(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                                   const gchar* property, GError** error, gpointer self);

    void start(GDBusConnection* connection);
    // Asks the watcher whether a host is there, and registers when one is.
    void askWatcher();
    void setPlacement(Placement placement);
    void emit(const char* signal);
    GVariant* pixmapsValue() const;

    std::string id_;
    std::string title_;
    Handlers handlers_;
    Placement placement_ = Placement::Looking;
    std::vector<StatusIconPixmap> pixmaps_;
    std::string toolTip_;
    StatusNotifierMenu menu_;
    bool registered_ = false;
    // Counts the watchers seen, so an answer of one that has gone is dropped.
    unsigned watcherGeneration_ = 0;

    glib::Cancellable cancellable_;
    glib::Object<GDBusConnection> connection_;
    glib::SignalHandler closedHandler_;
    glib::ConnectionId itemExport_;
    glib::ConnectionId watcherSignals_;
    glib::NameWatch watcherWatch_;
};

} // namespace platform
