#pragma once

// A panel of the status-notifier kind for tests, written with GDBus: the
// watcher (org.kde.StatusNotifierWatcher) on a bus of the test's own, with
// a host registered or not, and the host's side, which reads a registered
// item and calls it as a panel does. It serves on a thread of its own, so a
// program in another process registers without the test running any loop.

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>

#include "platform/gtk/glib_handles.h"

namespace testsupport {

// The program's tray menu as a panel lists it: Restore, a separator, Exit.
constexpr std::size_t kPanelExitEntry = 2;

class FakeStatusNotifierWatcher {
public:
    // Runs while a call to an item waits: the test's own event loop when the
    // item lives in the test's process, nothing when it lives in another.
    using Pump = std::function<void()>;

    FakeStatusNotifierWatcher(const std::string& busAddress, bool hostRegistered);
    // The watcher's name goes with its connection, as when a panel exits.
    ~FakeStatusNotifierWatcher();
    FakeStatusNotifierWatcher(const FakeStatusNotifierWatcher&) = delete;
    FakeStatusNotifierWatcher& operator=(const FakeStatusNotifierWatcher&) = delete;

    bool ok() const { return ok_; }
    const std::string& problem() const { return problem_; }

    // A panel starting or ending: the property and the watcher's signal.
    void setHostRegistered(bool registered);
    // The bus names of the items registered so far, in order.
    std::vector<std::string> registeredItems() const;
    // Signals the items sent (NewIcon, NewToolTip, LayoutUpdated, ...).
    std::size_t signalCount(const std::string& member) const;

    // A method call on the item registered last: its reply, or null with
    // the error in lastError().
    platform::glib::Variant callItem(const char* path, const char* interface, const char* method, GVariant* arguments,
                                     const Pump& pump);
    // A property of its org.kde.StatusNotifierItem interface, unboxed.
    platform::glib::Variant itemProperty(const char* name, const Pump& pump);
    // The menu's layout (GetLayout of the root, all levels, all properties).
    platform::glib::Variant menuLayout(const Pump& pump);
    // The id of the root menu's entry at `index`, as a panel reads it from
    // the layout; nullopt (with lastError) when the menu has no such entry.
    std::optional<int> menuEntryId(std::size_t index, const Pump& pump);
    // A click on that entry, as a panel sends it.
    bool clickMenuEntry(std::size_t index, const Pump& pump);
    const std::string& lastError() const { return lastError_; }

private:
    static void onMethodCall(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self);
    static GVariant* onGetProperty(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                                   const gchar* property, GError** error, gpointer self);
    static void onItemSignal(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* signal, GVariant* parameters, gpointer self);

    // The thread: connects, serves until stopped, then lets everything go.
    void serve(const std::string& busAddress);
    bool setUp(const std::string& busAddress);
    void emitWatcherSignal(const char* signal, GVariant* arguments);

    std::atomic<bool> hostRegistered_;
    bool ok_ = false;
    std::string problem_;
    std::string lastError_;

    mutable std::mutex mutex_;
    std::vector<std::string> items_;
    std::map<std::string, std::size_t> signals_;

    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    platform::glib::Object<GDBusConnection> connection_;
    platform::glib::ConnectionId watcherExport_;
    platform::glib::ConnectionId itemSignals_;
    platform::glib::ConnectionId menuSignals_;
    std::thread thread_;
};

} // namespace testsupport
