#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gio/gio.h>

#include "platform/gtk/glib_handles.h"

namespace platform {

// One entry of a status-notifier item's menu.
struct StatusMenuItem {
    std::string label;  // in the menu's own form: "_" before the mnemonic
    int command = 0;    // handed back when the entry is chosen
    bool separator = false;

    bool operator==(const StatusMenuItem&) const = default;
};

// A toolkit label ("E&xit", "&&" for a literal ampersand) in the form the
// exported menu uses ("E_xit", "__" for a literal underscore).
std::string statusMenuLabel(std::string_view toolkitLabel);

// The menu of a status-notifier item as the panels read it: the
// com.canonical.dbusmenu interface, a flat list under the root entry 0, the
// entries numbered from 1 in order. Lives on the GUI thread.
class StatusNotifierMenu {
public:
    explicit StatusNotifierMenu(std::function<void(int command)> onChosen);
    ~StatusNotifierMenu();
    StatusNotifierMenu(const StatusNotifierMenu&) = delete;
    StatusNotifierMenu& operator=(const StatusNotifierMenu&) = delete;

    // Serves the menu at `path` on `connection`; false when GDBus refused.
    bool exportOn(GDBusConnection* connection, const char* path);

    // Replaces the entries; a change raises the revision and tells the
    // panels (LayoutUpdated).
    void setItems(std::vector<StatusMenuItem> items);
    const std::vector<StatusMenuItem>& items() const { return items_; }
    std::uint32_t revision() const { return revision_; }

private:
    static void onMethodCall(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self);
    static GVariant* onGetProperty(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                                   const gchar* property, GError** error, gpointer self);

    void answer(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation);
    // The entry `id` (0 the root) with its properties, and its children down
    // to `depth` levels (-1: all).
    GVariant* layout(gint32 id, gint32 depth, const std::vector<std::string>& names) const;
    GVariant* properties(gint32 id, const std::vector<std::string>& names) const;
    bool exists(gint32 id) const { return id >= 0 && static_cast<std::size_t>(id) <= items_.size(); }
    // The commands of the entries that the events click, in order.
    std::vector<int> chosenCommands(const std::vector<std::pair<gint32, std::string>>& events) const;
    static void run(std::function<void(int)> chosen, const std::vector<int>& commands);

    std::function<void(int)> onChosen_;
    std::vector<StatusMenuItem> items_;
    std::uint32_t revision_ = 1;
    glib::Object<GDBusConnection> connection_;
    std::string path_;
    glib::ConnectionId export_;
};

} // namespace platform
