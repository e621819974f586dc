/*
 * Offers a status icon to desktop panels over D-Bus and keeps track of whether one shows it. The
 * constructor opens a connection asynchronously; once it is up, the item and its menu are exported
 * and the watcher's bus name is watched. When a watcher appears, or reports a host coming or
 * going, it is asked whether it has a host, and the item registers with it if so. The outcome of
 * these steps ends in one placement value, whose changes are reported to the owner. A generation
 * counter, raised when the watcher changes or the connection closes, makes late answers harmless.
 * State is unlocked, so it must stay on the GUI thread.
 */
#include "platform/gtk/status_notifier_item.h"

#include <string_view>
#include <utility>

#include <wx/debug.h>
#include <wx/thread.h>

namespace platform {
namespace {

// Must equal the interface name in the XML below, since the lookup goes by name.
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// An answer of the watcher that takes longer than this counts as none.
constexpr int kCallTimeoutMs = 10000;

// GDBus checks incoming calls against this description before they reach the handlers, so
// onMethodCall can rely on the argument types. A property added here needs a branch in
// onGetProperty that returns the declared type.
constexpr const char* kIntrospection = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu">
   <arg type="i" name="x" direction="in"/>
   <arg type="i" name="y" direction="in"/>
  </method>
  <method name="Activate">
   <arg type="i" name="x" direction="in"/>
   <arg type="i" name="y" direction="in"/>
  </method>
  <method name="SecondaryActivate">
   <arg type="i" name="x" direction="in"/>
   <arg type="i" name="y" direction="in"/>
  </method>
  <method name="Scroll">
   <arg type="i" name="delta" direction="in"/>
   <arg type="s" name="orientation" direction="in"/>
  </method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus">
   <arg type="s" name="status"/>
  </signal>
 </interface>
</node>)xml";

// Null when the XML does not parse or lacks the interface; start() then gives up with Unshown.
const GDBusInterfaceInfo* interfaceInfo()
{
    // Parsed once; lives as long as the process, like GDBus's own tables.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node ? g_dbus_node_info_lookup_interface(node, kItemInterface) : nullptr;
}

void checkThread()
{
    wxASSERT_MSG(wxIsMainThread(), "the status-notifier item runs on the GUI thread only");
}

} // namespace

// What an answer of the watcher needs to find its item again.
struct StatusNotifierItem::Answer {
    // A plain pointer that may dangle once the item is destroyed; take() must rule out
    // cancellation before using it.
    StatusNotifierItem* self;
    // The item's watcherGeneration_ at the time of the call.
    unsigned generation;

    // Takes the reply (null on an error) to a call of the watcher; the item
    // it is for, or null when the item has gone or asked a watcher gone since.
    static StatusNotifierItem* take(GObject* source, GAsyncResult* result, gpointer data, glib::Variant& reply)
    {
        // Owns the holder from here, so each way out of this function frees it.
        const std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
        GError* raw = nullptr;
        reply.reset(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
        const glib::Error error(raw);
        // Comes before any use of answer->self, because a cancelled call means that the item has
        // gone.
        if (glib::wasCancelled(error.get()))
            return nullptr;
        checkThread();
        // A question asked in generation 3 is dropped if the watcher vanished meanwhile and raised
        // the counter to 4.
        return answer->generation == answer->self->watcherGeneration_ ? answer->self : nullptr;
    }
};

StatusNotifierItem::StatusNotifierItem(const std::optional<std::string>& busAddress, std::string id,
                                       std::string title, Handlers handlers)
    : id_(std::move(id)), title_(std::move(title)), handlers_(std::move(handlers)),
      menu_(handlers_.menuChosen)
{
    std::string address = busAddress.value_or(std::string());
    // Without a given address, GLib looks up the session bus. A given one is used as it stands,
    // with no fallback to the session bus.
    if (!busAddress) {
        GError* raw = nullptr;
        const glib::Chars found(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
        const glib::Error error(raw);
        if (found)
            address = found.get();
    }
    if (address.empty()) {
        // Set directly rather than through setPlacement(), so the owner's handler does not run
        // while the item is still being constructed.
        placement_ = Placement::Unshown;
        return;
    }
    // A connection of our own: it closes with the item, and a bus that goes
    // away does not end the process as the shared one would.
    g_dbus_connection_new_for_address(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable_.get(), &StatusNotifierItem::onConnected, this);
}

// The close gets neither a cancellable nor a callback, because it finishes after the item has
// gone.
StatusNotifierItem::~StatusNotifierItem()
{
    // The watcher sees the item's name go and drops it from the panels.
    if (connection_)
        g_dbus_connection_close(connection_.get(), nullptr, nullptr, nullptr);
}

void StatusNotifierItem::onConnected(GObject*, GAsyncResult* result, gpointer data)
{
    GError* raw = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &raw);
    const glib::Error error(raw);
    // Checked before data is cast and used: on cancellation the item no longer exists.
    if (glib::wasCancelled(error.get()))
        return;
    checkThread();
    auto* self = static_cast<StatusNotifierItem*>(data);
    if (!connection) {
        self->setPlacement(Placement::Unshown);
        return;
    }
    self->start(connection);
}

// Takes over the reference that the finish call returned. The item and its menu are exported
// before the watcher is looked for, so a panel that reads them right after the registration finds
// them in place. If either export fails, no watcher is asked and the item stays Unshown.
void StatusNotifierItem::start(GDBusConnection* connection)
{
    connection_.reset(connection);
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    closedHandler_ = glib::SignalHandler(
        connection, g_signal_connect(connection, "closed", G_CALLBACK(&StatusNotifierItem::onClosed), this));

    // The null entry is the property setter: the properties above are all read-only.
    static const GDBusInterfaceVTable vtable = {&StatusNotifierItem::onMethodCall, &StatusNotifierItem::onGetProperty,
                                                nullptr, {}};
    if (const GDBusInterfaceInfo* info = interfaceInfo())
        itemExport_ = glib::exportedObject(
            connection, g_dbus_connection_register_object(connection, kItemPath, const_cast<GDBusInterfaceInfo*>(info),
                                                          &vtable, this, nullptr, nullptr));
    if (!itemExport_ || !menu_.exportOn(connection, kMenuPath)) {
        setPlacement(Placement::Unshown);
        return;
    }
    // A panel coming or going is told by the watcher.
    watcherSignals_ = glib::signalSubscription(
        connection,
        g_dbus_connection_signal_subscribe(connection, kWatcherName, kWatcherName, nullptr, kWatcherPath, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, &StatusNotifierItem::onWatcherSignal, this,
                                           nullptr));
    // Told once at once (there is a watcher or there is none), then at every
    // change of its owner: a panel restarted brings a new watcher.
    watcherWatch_ = glib::NameWatch(g_bus_watch_name_on_connection(
        connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, &StatusNotifierItem::onWatcherAppeared,
        &StatusNotifierItem::onWatcherVanished, this, nullptr));
}

// A new watcher knows nothing of this item, so registered_ is cleared and the registration is made
// again. The placement stays as it was until the answer comes.
void StatusNotifierItem::onWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data)
{
    checkThread();
    auto* self = static_cast<StatusNotifierItem*>(data);
    ++self->watcherGeneration_;
    self->registered_ = false;
    self->askWatcher();
}

void StatusNotifierItem::onWatcherVanished(GDBusConnection*, const gchar*, gpointer data)
{
    checkThread();
    auto* self = static_cast<StatusNotifierItem*>(data);
    // Makes answers still on their way from the old watcher stale, so none of them can set Shown
    // afterwards.
    ++self->watcherGeneration_;
    self->registered_ = false;
    self->setPlacement(Placement::Unshown);
}

// The watcher is still the same one, so neither the generation nor registered_ changes; asking
// again is enough to learn whether a host is left.
void StatusNotifierItem::onWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                         const gchar* signal, GVariant*, gpointer data)
{
    checkThread();
    const std::string_view name = signal;
    if (name == "StatusNotifierHostRegistered" || name == "StatusNotifierHostUnregistered")
        static_cast<StatusNotifierItem*>(data)->askWatcher();
}

void StatusNotifierItem::onClosed(GDBusConnection*, gboolean, GError*, gpointer data)
{
    checkThread();
    auto* self = static_cast<StatusNotifierItem*>(data);
    ++self->watcherGeneration_;
    self->registered_ = false;
    self->setPlacement(Placement::Unshown);
}

// The callback takes ownership of the new Answer and frees it through Answer::take(). The
// parameters are a floating variant, which the call consumes. A timeout or an error arrives as a
// null reply and counts as no host.
void StatusNotifierItem::askWatcher()
{
    g_dbus_connection_call(connection_.get(), kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancellable_.get(),
                           &StatusNotifierItem::onHostAnswer, new Answer{this, watcherGeneration_});
}

// Second step after askWatcher(): no host means Unshown, a host with the item already registered
// means Shown, and otherwise the registration is sent and onRegistered() decides.
void StatusNotifierItem::onHostAnswer(GObject* source, GAsyncResult* result, gpointer data)
{
    glib::Variant reply;
    StatusNotifierItem* self = Answer::take(source, result, data, reply);
    if (!self)
        return;
    bool hosted = false;
    if (reply) {
        // The reply has type (v), so the value is unwrapped twice: child 0 is the variant box, and
        // its content should be the boolean. Both getters return full references, which is why
        // they need no own().
        const glib::Variant boxed(g_variant_get_child_value(reply.get(), 0));
        const glib::Variant value(g_variant_get_variant(boxed.get()));
        // A value of another type counts as no host; reading it as a boolean unchecked would be a
        // GLib usage error.
        hosted = g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value.get());
    }
    // registered_ is left alone here, so when a host returns to the same watcher the item goes
    // straight to Shown.
    if (!hosted) {
        self->setPlacement(Placement::Unshown);
        return;
    }
    if (self->registered_) {
        self->setPlacement(Placement::Shown);
        return;
    }
    // The item registers under its connection's unique name, something like ":1.42", so it needs
    // no well-known name of its own.
    const char* name = g_dbus_connection_get_unique_name(self->connection_.get());
    g_dbus_connection_call(self->connection_.get(), kWatcherName, kWatcherPath, kWatcherName,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", name ? name : ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, self->cancellable_.get(),
                           &StatusNotifierItem::onRegistered, new Answer{self, self->watcherGeneration_});
}

void StatusNotifierItem::onRegistered(GObject* source, GAsyncResult* result, gpointer data)
{
    glib::Variant reply;
    StatusNotifierItem* self = Answer::take(source, result, data, reply);
    if (!self)
        return;
    // Any reply means success, as the call set no expected reply type. After a failure, the next
    // attempt comes with a host signal or a new watcher.
    self->registered_ = static_cast<bool>(reply);
    self->setPlacement(reply ? Placement::Shown : Placement::Unshown);
}

// Stores the value before calling the handler, so the handler sees the new placement, and stays
// silent when nothing changed. The callers do nothing more with the item after this call; keep it
// so, since the handler runs the owner's code.
void StatusNotifierItem::setPlacement(Placement placement)
{
    if (placement == placement_)
        return;
    placement_ = placement;
    if (handlers_.placementChanged)
        handlers_.placementChanged();
}

void StatusNotifierItem::setIcon(std::vector<StatusIconPixmap> pixmaps)
{
    // An equal set sends no signal, which spares the panel from fetching the same pixels again.
    if (pixmaps == pixmaps_)
        return;
    // Kept even when there is no connection yet; a panel that comes later reads it through
    // onGetProperty().
    pixmaps_ = std::move(pixmaps);
    emit("NewIcon");
}

void StatusNotifierItem::setToolTip(const std::string& text)
{
    if (text == toolTip_)
        return;
    toolTip_ = text;
    emit("NewToolTip");
}

// Does nothing before the item is exported, and no update is lost, because the values are read on
// request. It sends no arguments, so it does not suit NewStatus, which is declared with a string.
void StatusNotifierItem::emit(const char* signal)
{
    if (connection_ && itemExport_)
        g_dbus_connection_emit_signal(connection_.get(), nullptr, kItemPath, kItemInterface, signal, nullptr,
                                      nullptr);
}

// Returns a floating variant for the caller to consume. Without pixmaps it is an empty array,
// which is valid because the builder was given its type. The element size of 1 makes argb.size() a
// count of bytes.
GVariant* StatusNotifierItem::pixmapsValue() const
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (const StatusIconPixmap& pixmap : pixmaps_)
        g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height,
                              g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), 1));
    return g_variant_builder_end(&builder);
}

void StatusNotifierItem::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
{
    checkThread();
    // A copy, so that the function being run stays alive even if it destroys the item.
    const Handlers handlers = static_cast<StatusNotifierItem*>(data)->handlers_;
    const std::string_view name = method;
    gint32 x = 0;
    gint32 y = 0;
    // The declared methods other than Scroll take two integers. Scroll has an integer and a
    // string, which this format would not match; it is answered and otherwise ignored.
    if (name != "Scroll")
        g_variant_get(parameters, "(ii)", &x, &y);
    // Answered first: what the call starts may open a modal question.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // Both kinds of activation do the same, and their coordinates are dropped; the context menu
    // alone uses them.
    if ((name == "Activate" || name == "SecondaryActivate") && handlers.activate)
        handlers.activate();
    else if (name == "ContextMenu" && handlers.contextMenu)
        handlers.contextMenu(x, y);
}

// The value returned is floating and GDBus takes it over. A null return must come with the error
// set.
GVariant* StatusNotifierItem::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                            const gchar* property, GError** error, gpointer data)
{
    checkThread();
    const auto* self = static_cast<const StatusNotifierItem*>(data);
    const std::string_view name = property;
    if (name == "Category")
        return g_variant_new_string("ApplicationStatus");
    if (name == "Id")
        return g_variant_new_string(self->id_.c_str());
    if (name == "Title")
        return g_variant_new_string(self->title_.c_str());
    if (name == "Status")
        return g_variant_new_string("Active");
    if (name == "IconName")
        return g_variant_new_string("");
    if (name == "IconPixmap")
        return self->pixmapsValue();
    // The text goes into the third field, the tooltip's title. The empty pixmap array needs its
    // element type spelled out, since there is no child to infer it from.
    if (name == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                             self->toolTip_.c_str(), "");
    // Tells the panel that the item is more than a menu, so a plain click should arrive as
    // Activate.
    if (name == "ItemIsMenu")
        return g_variant_new_boolean(FALSE);
    if (name == "Menu")
        return g_variant_new_object_path(kMenuPath);
    // Reached when a property is declared in the XML but has no branch above.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return nullptr;
}

} // namespace platform
