/*
 * Answers panels' D-Bus calls about a flat menu and passes the clicks they report to a callback.
 * exportOn registers the object with GDBus, whose calls then enter through onMethodCall and go on
 * to answer, where layout, properties and chosenCommands read the entries. An entry's id is its
 * position in items_ plus one, so ids hold for the current list alone; setItems raises the
 * revision and signals the panels when that list changes. Clicks are turned into commands first,
 * then the call is answered, and the commands run last.
 */
#include "platform/gtk/status_notifier_menu.h"

#include <algorithm>
#include <utility>

#include <wx/debug.h>
#include <wx/thread.h>

namespace platform {
namespace {

// Must match the interface name in the XML below: the lookup in interfaceInfo and the
// LayoutUpdated signal both use it.
constexpr const char* kInterface = "com.canonical.dbusmenu";

// GDBus checks each incoming call against these signatures before it calls the handler, so answer
// unpacks its arguments without testing their types. A signature changed here needs the matching
// format string changed in answer.
constexpr const char* kIntrospection = R"xml(<node>
 <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
   <arg type="i" name="parentId" direction="in"/>
   <arg type="i" name="recursionDepth" direction="in"/>
   <arg type="as" name="propertyNames" direction="in"/>
   <arg type="u" name="revision" direction="out"/>
   <arg type="(ia{sv}av)" name="layout" direction="out"/>
  </method>
  <method name="GetGroupProperties">
   <arg type="ai" name="ids" direction="in"/>
   <arg type="as" name="propertyNames" direction="in"/>
   <arg type="a(ia{sv})" name="properties" direction="out"/>
  </method>
  <method name="GetProperty">
   <arg type="i" name="id" direction="in"/>
   <arg type="s" name="name" direction="in"/>
   <arg type="v" name="value" direction="out"/>
  </method>
  <method name="Event">
   <arg type="i" name="id" direction="in"/>
   <arg type="s" name="eventId" direction="in"/>
   <arg type="v" name="data" direction="in"/>
   <arg type="u" name="timestamp" direction="in"/>
  </method>
  <method name="EventGroup">
   <arg type="a(isvu)" name="events" direction="in"/>
   <arg type="ai" name="idErrors" direction="out"/>
  </method>
  <method name="AboutToShow">
   <arg type="i" name="id" direction="in"/>
   <arg type="b" name="needUpdate" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
   <arg type="ai" name="ids" direction="in"/>
   <arg type="ai" name="updatesNeeded" direction="out"/>
   <arg type="ai" name="idErrors" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated">
   <arg type="a(ia{sv})" name="updatedProps"/>
   <arg type="a(ias)" name="removedProps"/>
  </signal>
  <signal name="LayoutUpdated">
   <arg type="u" name="revision"/>
   <arg type="i" name="parent"/>
  </signal>
  <signal name="ItemActivationRequested">
   <arg type="i" name="id"/>
   <arg type="u" name="timestamp"/>
  </signal>
 </interface>
</node>)xml";

const GDBusInterfaceInfo* interfaceInfo()
{
    // Parsed once; lives as long as the process, like GDBus's own tables.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // The result belongs to the node and must not be freed. Null, when the XML did not parse or
    // lacks the interface, makes exportOn return false.
    return node ? g_dbus_node_info_lookup_interface(node, kInterface) : nullptr;
}

std::vector<std::string> strings(GVariant* array)
{
    std::vector<std::string> out;
    GVariantIter iter;
    g_variant_iter_init(&iter, array);
    const gchar* text = nullptr;
    // "&s" lends a pointer into the array, so there is nothing to free; emplace_back copies the
    // text, and the result may outlive the variant.
    while (g_variant_iter_next(&iter, "&s", &text))
        out.emplace_back(text);
    return out;
}

// Keeps order and duplicates, so a panel that asks for an id twice gets two answers in
// GetGroupProperties.
std::vector<gint32> ids(GVariant* array)
{
    std::vector<gint32> out;
    GVariantIter iter;
    g_variant_iter_init(&iter, array);
    gint32 id = 0;
    while (g_variant_iter_next(&iter, "i", &id))
        out.push_back(id);
    return out;
}

// An empty list of names asks for every property, which is how the dbusmenu calls use it.
bool wanted(const std::vector<std::string>& names, const char* name)
{
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// Works byte by byte, which is sound for UTF-8 because '&' and '_' do not occur inside a
// multi-byte character. "Save && E&xit" becomes "Save & E_xit", and "a_b" becomes "a__b". A lone
// '&' at the very end marks no letter and is dropped.
std::string statusMenuLabel(std::string_view toolkitLabel)
{
    std::string out;
    for (std::size_t i = 0; i < toolkitLabel.size(); ++i) {
        const char c = toolkitLabel[i];
        if (c == '_') {
            out += "__";
        } else if (c == '&') {
            if (i + 1 < toolkitLabel.size() && toolkitLabel[i + 1] == '&') {
                out += '&';
                // Steps over the second ampersand, so it cannot start a mnemonic of its own:
                // "&&&x" gives "&_x".
                ++i;
            } else if (i + 1 < toolkitLabel.size()) {
                out += '_';
            }
        } else {
            out += c;
        }
    }
    return out;
}

StatusNotifierMenu::StatusNotifierMenu(std::function<void(int command)> onChosen) : onChosen_(std::move(onChosen)) {}

StatusNotifierMenu::~StatusNotifierMenu() = default;

// May be called again to move the menu to another connection. A null connection leaves the menu
// without one and returns false, but `path` must be a real string even then, since it is copied
// first.
bool StatusNotifierMenu::exportOn(GDBusConnection* connection, const char* path)
{
    export_.reset();
    connection_.reset(connection ? static_cast<GDBusConnection*>(g_object_ref(connection)) : nullptr);
    path_ = path;
    const GDBusInterfaceInfo* info = interfaceInfo();
    if (!connection || !info)
        return false;
    // The third slot, the property setter, stays null because the XML declares each property as
    // read-only.
    static const GDBusInterfaceVTable vtable = {&StatusNotifierMenu::onMethodCall, &StatusNotifierMenu::onGetProperty,
                                                nullptr, {}};
    // GDBus gets a bare `this` and holds no reference to it, so the object must outlive the
    // export. Registration yields 0 when it fails, for example when the path already carries this
    // interface.
    const guint id = g_dbus_connection_register_object(connection, path, const_cast<GDBusInterfaceInfo*>(info),
                                                       &vtable, this, nullptr, nullptr);
    export_ = glib::exportedObject(connection, id);
    return static_cast<bool>(export_);
}

void StatusNotifierMenu::setItems(std::vector<StatusMenuItem> items)
{
    // Without this test an unchanged list would still raise the revision and make the panels read
    // the whole layout again.
    if (items == items_)
        return;
    items_ = std::move(items);
    // Raised before the signal, so LayoutUpdated carries the number that the next GetLayout
    // returns. It also rises while nothing is exported: the first changed list gives 2, and a
    // panel that comes later reads that.
    ++revision_;
    if (connection_ && export_)
        g_dbus_connection_emit_signal(connection_.get(), nullptr, path_.c_str(), kInterface, "LayoutUpdated",
                                      g_variant_new("(ui)", revision_, 0), nullptr);
}

// Turns the C callback back into a member call through the user data given at registration. items_
// has no lock, hence the check of the thread.
void StatusNotifierMenu::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
{
    wxASSERT_MSG(wxIsMainThread(), "the menu answers on the GUI thread only");
    static_cast<StatusNotifierMenu*>(self)->answer(method, parameters, invocation);
}

// GDBus asks just for properties that the XML declares, so the last return can stand for the one
// name left. The values are constants, which is why the instance goes unused.
GVariant* StatusNotifierMenu::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                            const gchar* property, GError**, gpointer)
{
    const std::string_view name = property;
    if (name == "Version")
        return g_variant_new_uint32(3);
    if (name == "TextDirection")
        return g_variant_new_string("ltr");
    if (name == "Status")
        return g_variant_new_string("normal");
    return g_variant_new_strv(nullptr, 0);  // IconThemePath
}

// Each path must reply exactly once: the g_dbus_method_invocation_return functions take over the
// invocation, so it must not be touched after one of them. That is why the error branches return
// at once.
void StatusNotifierMenu::answer(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation)
{
    const std::string_view name = method;
    if (name == "GetLayout") {
        gint32 parent = 0;
        gint32 depth = 0;
        g_variant_get_child(parameters, 0, "i", &parent);
        g_variant_get_child(parameters, 1, "i", &depth);
        const glib::Variant names(g_variant_get_child_value(parameters, 2));
        // Tested before layout is called, because properties indexes items_ without a bounds
        // check.
        if (!exists(parent)) {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                  "no menu entry %d", parent);
            return;
        }
        // The "@" takes the finished variant from layout as it is; its type must be exactly
        // (ia{sv}av).
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(u@(ia{sv}av))", revision_, layout(parent, depth, strings(names.get()))));
    } else if (name == "GetGroupProperties") {
        const glib::Variant wantedIds(g_variant_get_child_value(parameters, 0));
        const glib::Variant names(g_variant_get_child_value(parameters, 1));
        const std::vector<std::string> propertyNames = strings(names.get());
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
        // Ids that do not exist are left out of the answer rather than failing the whole call.
        for (gint32 id : ids(wantedIds.get()))
            if (exists(id))
                g_variant_builder_add(&builder, "(i@a{sv})", id, properties(id, propertyNames));
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &builder));
    } else if (name == "GetProperty") {
        gint32 id = 0;
        const gchar* property = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &property);
        // properties returns a floating variant; ref_sink turns that into a reference which the
        // holder can release.
        const glib::Variant all(exists(id) ? g_variant_ref_sink(properties(id, {property})) : nullptr);
        // Null covers both an unknown id and a property that the entry lacks, such as "label" on a
        // separator; either one ends in the same error.
        GVariant* value = all ? g_variant_lookup_value(all.get(), property, nullptr) : nullptr;
        if (!value) {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                  "no property %s on entry %d", property, id);
            return;
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        // The lookup gave a full reference and "(v)" took its own, so this one has to be released
        // here.
        g_variant_unref(value);
    } else if (name == "Event") {
        gint32 id = 0;
        const gchar* kind = nullptr;
        g_variant_get_child(parameters, 0, "i", &id);
        g_variant_get_child(parameters, 1, "&s", &kind);
        if (!exists(id)) {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                  "no menu entry %d", id);
            return;
        }
        // Resolved before the reply and before any command runs, while the ids still mean the
        // entries of the current list.
        const std::vector<int> commands = chosenCommands({{id, kind}});
        // Answered first: a command may open a modal question.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // The last use of this object in the call: run is static and works on its own copy of the
        // callback.
        run(onChosen_, commands);
    } else if (name == "EventGroup") {
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        std::vector<std::pair<gint32, std::string>> events;
        const glib::Variant group(g_variant_get_child_value(parameters, 0));
        for (std::size_t k = 0; k < g_variant_n_children(group.get()); ++k) {
            gint32 id = 0;
            const gchar* kind = nullptr;
            // The null pointers skip the event's data and timestamp, which play no part in the
            // choice.
            g_variant_get_child(group.get(), k, "(i&s@vu)", &id, &kind, nullptr, nullptr);
            events.emplace_back(id, kind);
            if (!exists(id))
                g_variant_builder_add(&errors, "i", id);
        }
        // One bad id does not stop the others: with three entries, clicks on 2 and 7 run the
        // command of entry 2 and report 7 in idErrors.
        const std::vector<int> commands = chosenCommands(events);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
        run(onChosen_, commands);
    } else if (name == "AboutToShow") {
        // The entries never change while the menu is open.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (name == "AboutToShowGroup") {
        const glib::Variant wantedIds(g_variant_get_child_value(parameters, 0));
        GVariantBuilder updates;
        GVariantBuilder errors;
        g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        // `updates` stays empty, for the same reason that AboutToShow answers FALSE; unknown ids
        // alone are reported.
        for (gint32 id : ids(wantedIds.get()))
            if (!exists(id))
                g_variant_builder_add(&errors, "i", id);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &updates, &errors));
    } else {
        // GDBus itself refuses methods that the XML lacks, so this catches one that is declared
        // there but has no branch above.
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "no method %s", method);
    }
}

// The caller must have checked the id with exists. Returns a floating variant, which the "@a{sv}"
// in the callers' format strings takes over.
GVariant* StatusNotifierMenu::properties(gint32 id, const std::vector<std::string>& names) const
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    if (id == 0) {
        if (wanted(names, "children-display"))
            g_variant_builder_add(&builder, "{sv}", "children-display", g_variant_new_string("submenu"));
    } else {
        // Id 0 is the root, so entry 1 is items_[0].
        const StatusMenuItem& item = items_[static_cast<std::size_t>(id) - 1];
        if (item.separator) {
            if (wanted(names, "type"))
                g_variant_builder_add(&builder, "{sv}", "type", g_variant_new_string("separator"));
        } else if (wanted(names, "label")) {
            g_variant_builder_add(&builder, "{sv}", "label", g_variant_new_string(item.label.c_str()));
        }
    }
    return g_variant_builder_end(&builder);
}

// Recursion ends after one level, since entries other than the root have no children. A depth of 0
// gives the bare root; 1 and -1 both give all the entries, as -1 merely counts on to -2 and is not
// zero.
GVariant* StatusNotifierMenu::layout(gint32 id, gint32 depth, const std::vector<std::string>& names) const
{
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (id == 0 && depth != 0)
        for (std::size_t k = 0; k < items_.size(); ++k)
            g_variant_builder_add(&children, "v", layout(static_cast<gint32>(k + 1), depth - 1, names));
    return g_variant_new("(i@a{sv}av)", id, properties(id, names), &children);
}

std::vector<int> StatusNotifierMenu::chosenCommands(const std::vector<std::pair<gint32, std::string>>& events) const
{
    std::vector<int> commands;
    for (const auto& [id, kind] : events) {
        // The root and negative ids must go first, or the index below would wrap around. Events
        // other than "clicked" choose nothing.
        if (id <= 0 || !exists(id) || kind != "clicked")
            continue;
        const StatusMenuItem& item = items_[static_cast<std::size_t>(id) - 1];
        // A repeated click stays in the list and runs its command again. The result holds plain
        // numbers, so it stays valid when items_ is replaced.
        if (!item.separator)
            commands.push_back(item.command);
    }
    return commands;
}

void StatusNotifierMenu::run(std::function<void(int)> chosen, const std::vector<int>& commands)
{
    // A copy: a command may replace the menu that ran it.
    if (chosen)
        for (int command : commands)
            chosen(command);
}

} // namespace platform
