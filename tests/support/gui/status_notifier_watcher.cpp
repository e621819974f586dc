/*
 * Serves a status-notifier watcher on its own D-Bus connection and plays the panel that calls the
 * registered items. The constructor starts a thread that connects, exports the watcher and runs a
 * GLib loop, where incoming calls, property reads and item signals are handled. Those handlers
 * share the item list and signal counts with the test under a mutex, and the host flag as an
 * atomic. On the calling side everything goes through callItem: menuLayout first reads the Menu
 * property, menuEntryId picks an entry from the layout, and clickMenuEntry sends the event for its
 * id.
 */
#include "support/gui/status_notifier_watcher.h"

#include <chrono>
#include <future>
#include <string_view>
#include <utility>

namespace testsupport {
namespace {

namespace glib = platform::glib;

// Both the bus name and the interface name of the emitted signals.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
// Milliseconds for one D-Bus call, so an item that never answers makes the call fail instead of
// blocking for good.
constexpr int kCallTimeoutMs = 20000;

// GDBus checks incoming calls against this description before it runs a handler. Both methods take
// exactly one string, which is what lets onMethodCall unpack its parameters without checking their
// type.
constexpr const char* kIntrospection = R"xml(<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem">
   <arg type="s" name="service" direction="in"/>
  </method>
  <method name="RegisterStatusNotifierHost">
   <arg type="s" name="service" direction="in"/>
  </method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered">
   <arg type="s" name="service"/>
  </signal>
  <signal name="StatusNotifierItemUnregistered">
   <arg type="s" name="service"/>
  </signal>
  <signal name="StatusNotifierHostRegistered"/>
  <signal name="StatusNotifierHostUnregistered"/>
 </interface>
</node>)xml";

} // namespace

// Returns only after setUp has finished on the new thread, so ok() and problem() are final and can
// be read at once, and the watcher's name is already taken when ok() is true.
FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(const std::string& busAddress, bool hostRegistered)
    : hostRegistered_(hostRegistered)
{
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    thread_ = std::thread([this, busAddress, &ready] {
        // GDBus delivers calls and signals to the context that is the thread's default when an
        // object is exported or a signal subscribed to. Pushed after setUp, this would leave them
        // to the global context, which the test would then have to run.
        g_main_context_push_thread_default(context_);
        ok_ = setUp(busAddress);
        ready.set_value();
        if (ok_)
            g_main_loop_run(loop_);
        // The export and the subscriptions belong to the connection, so they go before it. A
        // failed setUp skips the loop and comes through here too, with some of these still empty.
        watcherExport_.reset();
        itemSignals_.reset();
        menuSignals_.reset();
        if (connection_)
            g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
        connection_.reset();
        // What GDBus still queued here is let go with the context.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    });
    started.wait();
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    g_main_loop_quit(loop_);
    thread_.join();
    // The thread uses the loop and the context up to its last line, so both are released after the
    // join.
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

// Runs on the serving thread. On failure it leaves the reason in problem_ and whatever it already
// holds to the clean-up at the thread's end.
bool FakeStatusNotifierWatcher::setUp(const std::string& busAddress)
{
    GError* raw = nullptr;
    // The message-bus flag makes GDBus introduce itself to the daemon, which gives the connection
    // the unique name it needs to be called on a bus.
    connection_.reset(g_dbus_connection_new_for_address_sync(
        busAddress.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    if (!connection_) {
        problem_ = std::string("no connection to the bus: ") + (raw ? raw->message : "");
        g_clear_error(&raw);
        return false;
    }
    // The test's bus may end before the test does, and that must not take the process with it.
    g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);

    // Parsed once and kept for the whole process, shared by every watcher the test creates.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {&FakeStatusNotifierWatcher::onMethodCall,
                                                &FakeStatusNotifierWatcher::onGetProperty, nullptr, {}};
    watcherExport_ = glib::exportedObject(
        connection_.get(), g_dbus_connection_register_object(connection_.get(), kWatcherPath, node->interfaces[0],
                                                             &vtable, this, nullptr, nullptr));
    // No sender, path or member is given, so this matches every signal of the interface from
    // anyone on the bus.
    itemSignals_ = glib::signalSubscription(
        connection_.get(),
        g_dbus_connection_signal_subscribe(connection_.get(), nullptr, "org.kde.StatusNotifierItem", nullptr,
                                           nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                           &FakeStatusNotifierWatcher::onItemSignal, this, nullptr));
    // Menu signals go to the same handler, so signalCount answers for both interfaces by member
    // name alone.
    menuSignals_ = glib::signalSubscription(
        connection_.get(),
        g_dbus_connection_signal_subscribe(connection_.get(), nullptr, "com.canonical.dbusmenu", nullptr, nullptr,
                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                           &FakeStatusNotifierWatcher::onItemSignal, this, nullptr));
    if (!watcherExport_ || !itemSignals_ || !menuSignals_) {
        problem_ = "the watcher could not be served";
        return false;
    }

    // Taken last: an item that sees the name finds everything served.
    const glib::Variant owned(g_dbus_connection_call_sync(
        connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", kWatcherName, 4u /* DBUS_NAME_FLAG_DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &raw));
    // Stays 0 when the call itself fails. Only 1 means that this connection now owns the name: if
    // another owner has it, the bus answers 3, raw stays null and the problem reads "taken".
    guint32 answer = 0;
    if (owned)
        g_variant_get(owned.get(), "(u)", &answer);
    if (answer != 1) {
        problem_ = std::string("the watcher's name was not given: ") + (raw ? raw->message : "taken");
        g_clear_error(&raw);
        return false;
    }
    return true;
}

// Runs on the serving thread. A host registering only gets its empty reply: the host flag is set
// by the test, not by callers.
void FakeStatusNotifierWatcher::onMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                                             const gchar* method, GVariant* parameters,
                                             GDBusMethodInvocation* invocation, gpointer data)
{
    auto* self = static_cast<FakeStatusNotifierWatcher*>(data);
    const gchar* service = nullptr;
    // The & borrows the text from parameters instead of copying it, so service must not be kept
    // beyond this call.
    g_variant_get(parameters, "(&s)", &service);
    if (std::string_view(method) == "RegisterStatusNotifierItem") {
        // As the panels read it: a path names an object of the caller.
        const std::string name = service[0] == '/' ? std::string(sender) : std::string(service);
        {
            // The item is stored before the signal goes out, so a listener that then reads the
            // property finds it. The lock covers only the list, not the emission. The same name
            // registered twice is listed twice.
            const std::lock_guard<std::mutex> lock(self->mutex_);
            self->items_.push_back(name);
        }
        self->emitWatcherSignal("StatusNotifierItemRegistered", g_variant_new("(s)", name.c_str()));
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* FakeStatusNotifierWatcher::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                                   const gchar* property, GError**, gpointer data)
{
    auto* self = static_cast<FakeStatusNotifierWatcher*>(data);
    const std::string_view name = property;
    if (name == "IsStatusNotifierHostRegistered")
        return g_variant_new_boolean(self->hostRegistered_.load());
    if (name == "ProtocolVersion")
        return g_variant_new_int32(0);
    // The one property left in the description is the list of registered items. With none
    // registered this gives an empty array, as the builder has its type from the start.
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const std::string& item : self->registeredItems())
        g_variant_builder_add(&builder, "s", item.c_str());
    return g_variant_builder_end(&builder);
}

void FakeStatusNotifierWatcher::onItemSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                             const gchar* signal, GVariant*, gpointer data)
{
    auto* self = static_cast<FakeStatusNotifierWatcher*>(data);
    const std::lock_guard<std::mutex> lock(self->mutex_);
    ++self->signals_[signal];
}

void FakeStatusNotifierWatcher::emitWatcherSignal(const char* signal, GVariant* arguments)
{
    g_dbus_connection_emit_signal(connection_.get(), nullptr, kWatcherPath, kWatcherName, signal, arguments, nullptr);
}

void FakeStatusNotifierWatcher::setHostRegistered(bool registered)
{
    // Stored before the signal, so a program that reads the property on hearing it gets the new
    // value. The signal goes out even when the value did not change.
    hostRegistered_ = registered;
    emitWatcherSignal(registered ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", nullptr);
}

std::vector<std::string> FakeStatusNotifierWatcher::registeredItems() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return items_;
}

std::size_t FakeStatusNotifierWatcher::signalCount(const std::string& member) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Looked up with find, because operator[] would add an entry; a signal never received counts
    // 0.
    const auto found = signals_.find(member);
    return found == signals_.end() ? 0 : found->second;
}

// The D-Bus call blocks a worker thread while the calling thread runs pump, so an item living on
// the calling thread can still reply. lastError_ has no lock, so these panel calls belong on one
// thread.
glib::Variant FakeStatusNotifierWatcher::callItem(const char* path, const char* interface, const char* method,
                                                  GVariant* arguments, const Pump& pump)
{
    const glib::Variant owned = glib::own(arguments);
    // A copy, so the serving thread may add items during the call; the one called is the last at
    // this moment.
    const std::vector<std::string> items = registeredItems();
    if (items.empty()) {
        lastError_ = "no item registered";
        return nullptr;
    }
    // Blocking in a thread of its own, so the item may answer from this one.
    auto reply = std::async(std::launch::async, [&] {
        GError* raw = nullptr;
        glib::Variant result(g_dbus_connection_call_sync(connection_.get(), items.back().c_str(), path, interface,
                                                         method, owned.get(), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                         kCallTimeoutMs, nullptr, &raw));
        std::string error = raw ? raw->message : "";
        g_clear_error(&raw);
        return std::pair{std::move(result), std::move(error)};
    });
    // Wakes every 5 ms to run pump. Without a pump it just waits for the worker.
    while (reply.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        if (pump)
            pump();
    auto [result, error] = reply.get();
    // Set after every call, so a success clears the text of an earlier failure.
    lastError_ = error;
    // A plain return would not move out of a structured binding, hence the explicit move.
    return std::move(result);
}

glib::Variant FakeStatusNotifierWatcher::itemProperty(const char* name, const Pump& pump)
{
    const glib::Variant reply =
        callItem(kItemPath, "org.freedesktop.DBus.Properties", "Get",
                 g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), pump);
    if (!reply)
        return nullptr;
    // The reply is a tuple holding one variant box. Reading it with "v" hands over a reference to
    // the content, which the returned handle takes on.
    GVariant* boxed = nullptr;
    g_variant_get(reply.get(), "(v)", &boxed);
    return glib::Variant(boxed);
}

glib::Variant FakeStatusNotifierWatcher::menuLayout(const Pump& pump)
{
    const glib::Variant menu = itemProperty("Menu", pump);
    if (!menu)
        return nullptr;
    const std::string path = g_variant_get_string(menu.get(), nullptr);
    // Parent 0 is the root, depth -1 means all levels, and the empty name list asks for all
    // properties.
    return callItem(path.c_str(), "com.canonical.dbusmenu", "GetLayout",
                    g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), pump);
}

std::optional<int> FakeStatusNotifierWatcher::menuEntryId(std::size_t index, const Pump& pump)
{
    const glib::Variant layout = menuLayout(pump);
    if (!layout)
        return std::nullopt;
    // The reply has the form (u(ia{sv}av)): child 0 is the revision and child 1 the root entry,
    // whose child 2 is the array of its children.
    const glib::Variant root(g_variant_get_child_value(layout.get(), 1));
    const glib::Variant children(g_variant_get_child_value(root.get(), 2));
    // With three entries, index 2 is the last valid one; index 3 fails with "the menu has 3
    // entries".
    if (index >= g_variant_n_children(children.get())) {
        lastError_ = "the menu has " + std::to_string(g_variant_n_children(children.get())) + " entries";
        return std::nullopt;
    }
    // Each child sits in a variant box of its own and has to be unwrapped before its id, the first
    // field, can be read.
    const glib::Variant boxed(g_variant_get_child_value(children.get(), index));
    const glib::Variant entry(g_variant_get_variant(boxed.get()));
    gint32 id = 0;
    g_variant_get_child(entry.get(), 0, "i", &id);
    return id;
}

// Makes four calls in all: Menu and GetLayout to find the id, then Menu again for the path, then
// the event. The first that fails ends it with false.
bool FakeStatusNotifierWatcher::clickMenuEntry(std::size_t index, const Pump& pump)
{
    const std::optional<int> id = menuEntryId(index, pump);
    if (!id)
        return false;
    const glib::Variant menu = itemProperty("Menu", pump);
    if (!menu)
        return false;
    const std::string path = g_variant_get_string(menu.get(), nullptr);
    return static_cast<bool>(callItem(path.c_str(), "com.canonical.dbusmenu", "Event",
                                      g_variant_new("(is@vu)", *id, "clicked",
                                                    g_variant_new_variant(g_variant_new_int32(0)), 0u),
                                      pump));
}

} // namespace testsupport
