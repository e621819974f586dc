#pragma once

// Owners for the GLib and GDBus objects the desktop code holds: each one
// releases what it holds when it goes, so no path forgets an unref, an
// unsubscribe or an unregister.

#include <gio/gio.h>

#include <memory>
#include <utility>

namespace platform::glib {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Object = std::unique_ptr<T, ObjectUnref>;

struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// Owns a variant that GLib handed out, or a new (floating) one.
inline Variant own(GVariant* value)
{
    return Variant(value ? g_variant_ref_sink(value) : nullptr);
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct CharsFree {
    void operator()(gchar* text) const { g_free(text); }
};
using Chars = std::unique_ptr<gchar, CharsFree>;

struct NodeInfoUnref {
    void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};
using NodeInfo = std::unique_ptr<GDBusNodeInfo, NodeInfoUnref>;

// A cancellable cancelled when it goes: an answer still on its way then
// reaches its callback as "cancelled", and the callback leaves its owner be.
class Cancellable {
public:
    Cancellable() : cancellable_(g_cancellable_new()) {}
    ~Cancellable() { g_cancellable_cancel(cancellable_.get()); }
    Cancellable(const Cancellable&) = delete;
    Cancellable& operator=(const Cancellable&) = delete;

    GCancellable* get() const { return cancellable_.get(); }

private:
    Object<GCancellable> cancellable_;
};

// Whether an answer reached its callback only because its owner went.
inline bool wasCancelled(const GError* error)
{
    return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// A number GDBus handed out for a registration on a connection (an exported
// object, a signal subscription), given back when the owner goes.
class ConnectionId {
public:
    using Release = void (*)(GDBusConnection*, guint);

    ConnectionId() = default;
    ConnectionId(GDBusConnection* connection, guint id, Release release)
        : connection_(id ? static_cast<GDBusConnection*>(g_object_ref(connection)) : nullptr), id_(id),
          release_(release)
    {
    }
    ~ConnectionId() { reset(); }
    ConnectionId(ConnectionId&& other) noexcept { *this = std::move(other); }
    ConnectionId& operator=(ConnectionId&& other) noexcept
    {
        if (this != &other) {
            reset();
            connection_ = std::move(other.connection_);
            id_ = std::exchange(other.id_, 0);
            release_ = other.release_;
        }
        return *this;
    }

    explicit operator bool() const { return id_ != 0; }

    void reset()
    {
        if (id_ && connection_)
            release_(connection_.get(), id_);
        id_ = 0;
        connection_.reset();
    }

private:
    Object<GDBusConnection> connection_;
    guint id_ = 0;
    Release release_ = nullptr;
};

inline ConnectionId exportedObject(GDBusConnection* connection, guint id)
{
    return ConnectionId(connection, id, [](GDBusConnection* c, guint i) { g_dbus_connection_unregister_object(c, i); });
}

inline ConnectionId signalSubscription(GDBusConnection* connection, guint id)
{
    return ConnectionId(connection, id, [](GDBusConnection* c, guint i) { g_dbus_connection_signal_unsubscribe(c, i); });
}

// A watch on the owner of a bus name (g_bus_watch_name_on_connection).
class NameWatch {
public:
    NameWatch() = default;
    explicit NameWatch(guint id) : id_(id) {}
    ~NameWatch() { reset(); }
    NameWatch(NameWatch&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    NameWatch& operator=(NameWatch&& other) noexcept
    {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }

    void reset()
    {
        if (id_)
            g_bus_unwatch_name(id_);
        id_ = 0;
    }

private:
    guint id_ = 0;
};

// A handler connected to a GObject signal, disconnected when the owner goes.
class SignalHandler {
public:
    SignalHandler() = default;
    SignalHandler(gpointer instance, gulong id)
        : instance_(id ? static_cast<GObject*>(g_object_ref(instance)) : nullptr), id_(id)
    {
    }
    ~SignalHandler() { reset(); }
    SignalHandler(SignalHandler&& other) noexcept { *this = std::move(other); }
    SignalHandler& operator=(SignalHandler&& other) noexcept
    {
        if (this != &other) {
            reset();
            instance_ = std::move(other.instance_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }

    void reset()
    {
        if (id_ && instance_)
            g_signal_handler_disconnect(instance_.get(), id_);
        id_ = 0;
        instance_.reset();
    }

private:
    Object<GObject> instance_;
    gulong id_ = 0;
};

} // namespace platform::glib
