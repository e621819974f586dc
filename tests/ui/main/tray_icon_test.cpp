// The notification-area icon: its menu and the callbacks behind its items,
// and the status-notifier item that panels over D-Bus show, against a fake
// watcher and host on a bus of the test's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "appearance/app_icon.h"
#include "core/languages.h"
#include "platform/gtk/status_notifier_item.h"
#include "support/core/scratch_folder.h"
#include "support/gui/gui_environment.h"
#include "support/gui/status_notifier_watcher.h"
#include "support/gui/tray_picture.h"
#include "support/gui/window_manager.h"
#include "support/gui/xembed_tray.h"
#include "ui/main/tray_icon.h"
// Last: Xlib's macros clash with names in the headers above.
#include "support/gui/session_bus.h"

namespace {

namespace glib = platform::glib;
using ItemPlacement = platform::StatusNotifierItem::Placement;

// Makes CreatePopupMenu public, so a test can build the menu and look into it without a click on a
// real icon.
class OpenTrayIcon : public ui::TrayIcon {
public:
    using ui::TrayIcon::CreatePopupMenu;
};

// ProcessEvent runs the handler before it returns, so a callback's effect can be checked on the
// next line with no event loop in between.
void chooseItem(ui::TrayIcon& icon, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    icon.ProcessEvent(event);
}

} // namespace

TEST(TrayIcon, MenuHasRestoreASeparatorAndExit)
{
    OpenTrayIcon icon;
    // CreatePopupMenu hands its menu over to the caller, so the test has to delete it.
    std::unique_ptr<wxMenu> menu(icon.CreatePopupMenu());
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    const auto items = menu->GetMenuItems();
    EXPECT_EQ(items[0]->GetId(), ui::TrayIcon::kRestoreId);
    // GetItemLabel keeps the mnemonic's ampersand. Both sides go through the message catalogue, so
    // the check holds in whichever language is active.
    EXPECT_EQ(items[0]->GetItemLabel(), _("&Restore"));
    EXPECT_TRUE(items[1]->IsSeparator());
    EXPECT_EQ(items[2]->GetId(), ui::TrayIcon::kExitId);
    EXPECT_EQ(items[2]->GetItemLabel(), _("E&xit"));
}

TEST(TrayIcon, ItemsRunTheirCallbackOnlyWhenSet)
{
    ui::TrayIcon icon;
    // No callback is set yet. These two choices have no expectation of their own: they fail the
    // test only if the icon runs an empty callback and throws or crashes.
    chooseItem(icon, ui::TrayIcon::kRestoreId);
    chooseItem(icon, ui::TrayIcon::kExitId);

    int restored = 0;
    int exited = 0;
    icon.SetOnRestore([&] { ++restored; });
    icon.SetOnExit([&] { ++exited; });
    chooseItem(icon, ui::TrayIcon::kRestoreId);
    EXPECT_EQ(restored, 1);
    // Checked after each choice, so that two callbacks swapped between the items would show.
    EXPECT_EQ(exited, 0);
    chooseItem(icon, ui::TrayIcon::kExitId);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(exited, 1);
}

TEST(TrayIcon, MenuLabelsTakeTheUnderscoreMnemonic)
{
    struct Case {
        const char* toolkit;
        const char* menu;
    };
    // The toolkit marks a mnemonic with an ampersand, the panel's menu with an underscore. A
    // doubled ampersand is a literal one and a literal underscore has to be doubled. In "&&&Go"
    // the first two give "&" and the third marks the G, hence "&_Go"; the ampersand that ends
    // "end&" has no letter to mark and is dropped.
    const Case cases[] = {
        {"&Restore", "_Restore"}, {"E&xit", "E_xit"},     {"R&&D", "R&D"},
        {"snake_case", "snake__case"}, {"&Wiederherstellen", "_Wiederherstellen"}, {"end&", "end"},
        {"&&&Go", "&_Go"},        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::statusMenuLabel(c.toolkit), c.menu) << c.toolkit;
}

namespace {

// The icon with a panel of the status-notifier kind on a bus of the test's
// own, and no system tray unless a test offers one.
class StatusNotifierTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but TearDown still runs, so it has to cope with an
    // icon and a watcher that were never made.
    void SetUp() override
    {
        bus = std::make_unique<testsupport::SessionBus>(scratch.path() / "bus", false);
        ASSERT_TRUE(bus->ok()) << bus->problem();
        // Both settings are static and belong to the class, not to one icon. They have to be in
        // place before makeIcon and would carry over into later tests if TearDown did not take
        // them back.
        ui::TrayIcon::SetBusAddressForTesting(bus->address());
        ui::TrayIcon::SetAvailableForTesting(false);
    }

    void TearDown() override
    {
        // The icon goes first, and the events it leaves behind are handled while the watcher and
        // the bus still exist. The bus itself lasts until the fixture is destroyed.
        icon.reset();
        testsupport::pumpEvents();
        watcher.reset();
        ui::TrayIcon::SetBusAddressForTesting(std::nullopt);
        ui::TrayIcon::SetAvailableForTesting(std::nullopt);
        // A test may have switched to German; tests that run later in the same process expect
        // English.
        applyLanguage("en");
    }

    // The flag says whether the watcher reports a panel. A watcher alone is not enough for the
    // item to be shown.
    void startWatcher(bool hostRegistered)
    {
        watcher = std::make_unique<testsupport::FakeStatusNotifierWatcher>(bus->address(), hostRegistered);
        ASSERT_TRUE(watcher->ok()) << watcher->problem();
    }

    // Can be called again within a test. The count of area changes then runs on, so such a test
    // compares it with a value saved beforehand instead of with a fixed number.
    void makeIcon()
    {
        icon = std::make_unique<ui::TrayIcon>();
        icon->SetOnAreaChange([this] { ++areaChanges; });
    }

    ItemPlacement placement() const { return icon->GetStatusNotifierItem().placement(); }

    // The item learns of watchers and panels through D-Bus messages that the event loop delivers,
    // so the wait has to run the loop. False means that the placement was not reached before
    // pumpUntil gave up.
    bool settlesOn(ItemPlacement wanted)
    {
        return testsupport::pumpUntil([&] { return placement() == wanted; });
    }

    // Handed to each of the watcher's calls. The item that answers lives in this same process, so
    // the loop has to turn while the call waits for its reply.
    static void pump() { testsupport::pumpEvents(1); }

    // Members are destroyed from the last to the first: the bus, which keeps its files in the
    // scratch folder, ends before the folder is removed.
    testsupport::ScratchFolder scratch;
    std::unique_ptr<testsupport::SessionBus> bus;
    std::unique_ptr<testsupport::FakeStatusNotifierWatcher> watcher;
    std::unique_ptr<ui::TrayIcon> icon;
    int areaChanges = 0;
};

// A missing value or one of another type becomes "(none)", so the comparison fails with readable
// text and g_variant_get_string never sees a null or a wrong type.
std::string text(const glib::Variant& value)
{
    return value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING) ? g_variant_get_string(value.get(), nullptr)
                                                                              : "(none)";
}

// What a panel draws: ARGB32, each pixel's bytes in network order.
std::vector<std::uint8_t> argbOf(const wxImage& image)
{
    std::vector<std::uint8_t> bytes;
    // Row by row from the top, alpha first; an image without alpha counts as opaque. A pure red
    // pixel gives 255, 255, 0, 0. Pushing single bytes keeps the order the same on any machine.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            for (unsigned char byte : {image.HasAlpha() ? image.GetAlpha(x, y) : static_cast<unsigned char>(255),
                                       image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)})
                bytes.push_back(byte);
    return bytes;
}

// A property that the reply leaves out keeps its empty default: a separator has a type and no
// label.
struct Entry {
    gint32 id = 0;
    std::string label;
    std::string type;
};

// The root's children of a GetLayout reply, in order.
std::vector<Entry> entries(const glib::Variant& reply)
{
    std::vector<Entry> out;
    if (!reply)
        return out;
    // The reply is a revision followed by the root, and the root is an id, its properties and its
    // children. That is why child 1 is taken here and child 2 of it below. Each
    // g_variant_get_child_value returns a new reference, which the wrapper holds.
    const glib::Variant root(g_variant_get_child_value(reply.get(), 1));
    const glib::Variant children(g_variant_get_child_value(root.get(), 2));
    for (std::size_t k = 0; k < g_variant_n_children(children.get()); ++k) {
        const glib::Variant boxed(g_variant_get_child_value(children.get(), k));
        // The children come as an array of variants, so each one has to be unboxed before its id
        // and properties can be read.
        const glib::Variant child(g_variant_get_variant(boxed.get()));
        Entry entry;
        const glib::Variant properties(g_variant_get_child_value(child.get(), 1));
        g_variant_get_child(child.get(), 0, "i", &entry.id);
        const gchar* value = nullptr;
        // The "&s" format lends a pointer into the properties and copies nothing. The text is
        // copied into the entry while they are still alive.
        if (g_variant_lookup(properties.get(), "label", "&s", &value))
            entry.label = value;
        if (g_variant_lookup(properties.get(), "type", "&s", &value))
            entry.type = value;
        out.push_back(entry);
    }
    return out;
}

// A missing reply counts as revision 0, so a test that expects a later revision than an earlier
// one fails instead of reading a null.
guint32 revisionOf(const glib::Variant& reply)
{
    guint32 revision = 0;
    if (reply)
        g_variant_get_child(reply.get(), 0, "u", &revision);
    return revision;
}

} // namespace

// Follows one item from its creation to its registration, reads back the properties a panel asks
// for, then compares the pixels sent for each status with what paintAppIcon draws.
TEST_F(StatusNotifierTest, RegistersAndShowsThePaintedPictureOfEachStatus)
{
    startWatcher(true);
    makeIcon();
    // Nothing has answered before the loop runs: not shown, not failed.
    EXPECT_EQ(icon->ShowStatus(ui::NoResults, 16), ui::TrayIcon::Placement::Pending);
    EXPECT_FALSE(icon->IsInNotificationArea());
    ASSERT_TRUE(settlesOn(ItemPlacement::Shown));
    ASSERT_EQ(watcher->registeredItems().size(), 1u);
    EXPECT_TRUE(icon->IsInNotificationArea());
    EXPECT_FALSE(icon->IsIconInstalled()) << "a system tray icon beside the item";
    // Going from pending to shown is one change. The ShowStatus call before it, which only
    // answered Pending, must not have counted.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return areaChanges == 1; })) << "the owner is told";

    EXPECT_EQ(text(watcher->itemProperty("Id", pump)), "tallowbrook");
    EXPECT_EQ(text(watcher->itemProperty("Category", pump)), "ApplicationStatus");
    EXPECT_EQ(text(watcher->itemProperty("Title", pump)), "Tallowbrook");
    EXPECT_EQ(text(watcher->itemProperty("Status", pump)), "Active");
    const glib::Variant isMenu = watcher->itemProperty("ItemIsMenu", pump);
    ASSERT_TRUE(isMenu) << watcher->lastError();
    // False tells a panel that a plain click activates the item and that the menu is a separate
    // action.
    EXPECT_FALSE(g_variant_get_boolean(isMenu.get()));
    const glib::Variant menu = watcher->itemProperty("Menu", pump);
    ASSERT_TRUE(menu && g_variant_is_of_type(menu.get(), G_VARIANT_TYPE_OBJECT_PATH));
    EXPECT_STREQ(g_variant_get_string(menu.get(), nullptr), platform::StatusNotifierItem::kMenuPath);
    const glib::Variant toolTip = watcher->itemProperty("ToolTip", pump);
    ASSERT_TRUE(toolTip);
    const gchar* toolTipTitle = nullptr;
    // The tool tip is an icon name, a list of pictures, a title and a text, so the title has index
    // 2.
    g_variant_get_child(toolTip.get(), 2, "&s", &toolTipTitle);
    EXPECT_STREQ(toolTipTitle, "Tallowbrook");

    // The order matters: NoResults is already set, so starting with another status makes each step
    // a real change. Ending on NoResults sets up the check after the loop that a repeated status
    // sends nothing.
    for (int status : {ui::AllAnswering, ui::Outage, ui::NoResults}) {
        SCOPED_TRACE(status);
        // Taken before the status changes, since the signal is counted only once the loop has
        // delivered it. The wait asks for exactly one more.
        const std::size_t before = watcher->signalCount("NewIcon");
        EXPECT_EQ(icon->ShowStatus(status, 16), ui::TrayIcon::Placement::Shown);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return watcher->signalCount("NewIcon") == before + 1; }))
            << "no NewIcon for the change";

        const glib::Variant pixmaps = watcher->itemProperty("IconPixmap", pump);
        ASSERT_TRUE(pixmaps) << watcher->lastError();
        ASSERT_TRUE(g_variant_is_of_type(pixmaps.get(), G_VARIANT_TYPE("a(iiay)")));
        std::vector<int> sizes;
        for (std::size_t k = 0; k < g_variant_n_children(pixmaps.get()); ++k) {
            gint32 width = 0;
            gint32 height = 0;
            GVariant* raw = nullptr;
            g_variant_get_child(pixmaps.get(), k, "(ii@ay)", &width, &height, &raw);
            // The "@ay" format gives a new reference, which this wrapper takes over. It has to
            // outlive the comparison below, because data points into it.
            const glib::Variant bytes(raw);
            gsize count = 0;
            const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes.get(), &count, 1));
            EXPECT_EQ(width, height);
            // The expected picture is painted anew at the size the item reports. A width of 16
            // stands for 16 x 16 x 4 = 1024 bytes.
            EXPECT_EQ(std::vector<std::uint8_t>(data, data + count), argbOf(ui::paintAppIcon(width, status)))
                << "the picture at " << width;
            sizes.push_back(width);
        }
        // The item offers all five sizes in rising order, although ShowStatus was called with 16,
        // so a panel can pick the one that fits it.
        EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48}));
    }

    // The same picture again (a theme change) tells the panels nothing.
    const std::size_t before = watcher->signalCount("NewIcon");
    EXPECT_EQ(icon->ShowStatus(ui::NoResults, 16), ui::TrayIcon::Placement::Shown);
    // A signal that should not come cannot be waited for, so the loop runs for a while to give a
    // stray one time to arrive.
    testsupport::pumpEvents(20);
    EXPECT_EQ(watcher->signalCount("NewIcon"), before);
    EXPECT_EQ(watcher->signalCount("NewToolTip"), 0u) << "the tool tip never changes";
}

// The panel's menu: the tray's two items, translated, in order; a language
// change gives a new layout; a click on an entry reaches its item from the
// event loop, after the panel's call has been answered.
TEST_F(StatusNotifierTest, MenuHoldsTheTwoTranslatedItemsAndRunsThem)
{
    startWatcher(true);
    makeIcon();
    ASSERT_TRUE(settlesOn(ItemPlacement::Shown));
    ASSERT_EQ(applyLanguage("de"), "de");
    // Called after the language change, so that the layout read next has the German labels.
    icon->ShowStatus(ui::NoResults, 16);

    const glib::Variant german = watcher->menuLayout(pump);
    ASSERT_TRUE(german) << watcher->lastError();
    std::vector<Entry> items = entries(german);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].label, "_Wiederherstellen");
    EXPECT_EQ(items[1].type, "separator");
    EXPECT_EQ(items[1].label, "");
    EXPECT_EQ(items[2].label, "_Beenden");

    // The count is taken before the switch back. The status stays the same, so the labels alone
    // are what the new layout is announced for.
    const std::size_t updates = watcher->signalCount("LayoutUpdated");
    ASSERT_EQ(applyLanguage("en"), "en");
    icon->ShowStatus(ui::NoResults, 16);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return watcher->signalCount("LayoutUpdated") == updates + 1; }))
        << "no LayoutUpdated after the language change";
    const glib::Variant english = watcher->menuLayout(pump);
    items = entries(english);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].label, "_Restore");
    EXPECT_EQ(items[2].label, "E_xit");
    // The revision has to rise with a new layout, as it is how a panel can tell that the one it
    // holds is out of date.
    EXPECT_GT(revisionOf(english), revisionOf(german));

    int restored = 0;
    int exited = 0;
    icon->SetOnRestore([&] { ++restored; });
    icon->SetOnExit([&] { ++exited; });
    // Sends one event as a panel would: the entry's id, the kind of event, a value and a time. The
    // last two are plain zeros. The result converts to false when the call is answered with an
    // error.
    const auto event = [&](gint32 id, const char* kind) {
        return watcher->callItem(platform::StatusNotifierItem::kMenuPath, "com.canonical.dbusmenu", "Event",
                                 g_variant_new("(is@vu)", id, kind, g_variant_new_variant(g_variant_new_int32(0)), 0u),
                                 pump);
    };
    // Hovering over Exit and clicking the separator are answered without an error but must run
    // nothing. If hovering ran Exit as well, the count would reach 2 and fail the check further
    // down.
    EXPECT_TRUE(event(items[2].id, "hovered"));
    EXPECT_TRUE(event(items[1].id, "clicked"));
    EXPECT_TRUE(event(items[2].id, "clicked"));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return exited == 1; }));
    EXPECT_TRUE(event(items[0].id, "clicked"));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return restored == 1; }));
    // Lets a second, late callback show itself before the counts are read; the waits above stop at
    // the first one.
    testsupport::pumpEvents(5);
    EXPECT_EQ(exited, 1);
    EXPECT_EQ(restored, 1);
    EXPECT_FALSE(event(99, "clicked")) << "an entry that is not there";

    // The group forms of the same calls, which some panels use.
    const auto menuCall = [&](const char* method, GVariant* arguments) {
        // Names the method when a call fails, since all these calls share this one expectation.
        // The reply is still returned, null or not, so the caller asserts it before taking it
        // apart.
        glib::Variant reply = watcher->callItem(platform::StatusNotifierItem::kMenuPath,
                                                      "com.canonical.dbusmenu", method, arguments, pump);
        EXPECT_TRUE(reply) << method << ": " << watcher->lastError();
        return reply;
    };
    // One known id and one unknown id in the same batch. The known click has to run all the same,
    // taking exited from 1 to 2, and the reply has to list 99 alone as not found.
    GVariantBuilder clicks;
    g_variant_builder_init(&clicks, G_VARIANT_TYPE("a(isvu)"));
    g_variant_builder_add(&clicks, "(is@vu)", items[2].id, "clicked", g_variant_new_variant(g_variant_new_int32(0)),
                          0u);
    g_variant_builder_add(&clicks, "(is@vu)", 99, "clicked", g_variant_new_variant(g_variant_new_int32(0)), 0u);
    // g_variant_new ends the builder and takes its contents, so nothing is left to clear.
    const glib::Variant clicked = menuCall("EventGroup", g_variant_new("(a(isvu))", &clicks));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return exited == 2; }));
    ASSERT_TRUE(clicked);
    const glib::Variant unknown(g_variant_get_child_value(clicked.get(), 0));
    ASSERT_EQ(g_variant_n_children(unknown.get()), 1u);
    gint32 unknownId = 0;
    g_variant_get_child(unknown.get(), 0, "i", &unknownId);
    EXPECT_EQ(unknownId, 99);
    const glib::Variant one = menuCall("GetProperty", g_variant_new("(is)", items[0].id, "label"));
    ASSERT_TRUE(one);
    // The reply is a tuple with one boxed value, hence two steps: child 0 of the tuple, then the
    // string inside the variant.
    const glib::Variant oneLabel(g_variant_get_variant(glib::Variant(g_variant_get_child_value(one.get(), 0)).get()));
    EXPECT_STREQ(g_variant_get_string(oneLabel.get(), nullptr), "_Restore");

    // Id 0 is the root, the menu as a whole. The test only asks for an answer, not for a certain
    // value in it.
    const glib::Variant show = watcher->callItem(platform::StatusNotifierItem::kMenuPath, "com.canonical.dbusmenu",
                                                 "AboutToShow", g_variant_new("(i)", 0), pump);
    ASSERT_TRUE(show) << watcher->lastError();
    // Asks for one entry and passes an empty list of property names, which stands for all of them,
    // so the label must be in the reply. The id is copied into the variant, and with a length of 0
    // the null array is not read.
    const glib::Variant group = watcher->callItem(
        platform::StatusNotifierItem::kMenuPath, "com.canonical.dbusmenu", "GetGroupProperties",
        g_variant_new("(@ai@as)", g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, &items[2].id, 1, sizeof(gint32)),
                      g_variant_new_strv(nullptr, 0)),
        pump);
    ASSERT_TRUE(group) << watcher->lastError();
    const glib::Variant listed(g_variant_get_child_value(group.get(), 0));
    ASSERT_EQ(g_variant_n_children(listed.get()), 1u);
    const glib::Variant entry(g_variant_get_child_value(listed.get(), 0));
    const glib::Variant properties(g_variant_get_child_value(entry.get(), 1));
    const gchar* label = nullptr;
    ASSERT_TRUE(g_variant_lookup(properties.get(), "label", "&s", &label));
    EXPECT_STREQ(label, "E_xit");
}

// Both D-Bus methods must arrive as the event that a double click on a system tray icon sends, so
// one handler serves both kinds of tray. Two calls give a count of 2.
TEST_F(StatusNotifierTest, ActivationRestoresAsTheDoubleClickDoes)
{
    startWatcher(true);
    makeIcon();
    ASSERT_TRUE(settlesOn(ItemPlacement::Shown));
    int doubleClicks = 0;
    icon->Bind(wxEVT_TASKBAR_LEFT_DCLICK, [&](wxTaskBarIconEvent&) { ++doubleClicks; });
    for (const char* method : {"Activate", "SecondaryActivate"})
        ASSERT_TRUE(watcher->callItem(platform::StatusNotifierItem::kItemPath, "org.kde.StatusNotifierItem", method,
                                      g_variant_new("(ii)", 10, 10), pump))
            << watcher->lastError();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return doubleClicks == 2; }));
}

// A panel that asks for the menu itself (ContextMenu) gets the tray's menu
// at the pointer; the keys choose Exit in it.
TEST_F(StatusNotifierTest, ContextMenuShowsTheSameMenu)
{
    startWatcher(true);
    makeIcon();
    ASSERT_TRUE(settlesOn(ItemPlacement::Shown));
    int exited = 0;
    icon->SetOnExit([&] { ++exited; });
    // The menu runs a loop of its own; this timer runs inside it.
    bool keysSent = false;
    wxTimer chooser;
    chooser.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Without a GTK grab no menu is open yet and the keys would go elsewhere, so the timer
        // waits for its next tick. Once the keys are sent, later ticks do nothing.
        if (keysSent || !gtk_grab_get_current())
            return;
        // Set before the keys go out, since the timer could fire again while they are handled.
        keysSent = true;
        wxUIActionSimulator keys;
        keys.Char(WXK_UP);  // from the top round to the last entry
        keys.Char(WXK_RETURN);
    });
    chooser.Start(100);
    ASSERT_TRUE(watcher->callItem(platform::StatusNotifierItem::kItemPath, "org.kde.StatusNotifierItem", "ContextMenu",
                                  g_variant_new("(ii)", 300, 300), pump))
        << watcher->lastError();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return exited == 1; })) << "the menu did not come or Exit was not chosen";
    chooser.Stop();
    EXPECT_TRUE(keysSent);
}

// A panel restarted brings a new watcher: the item goes with the old one
// and registers with the new one.
TEST_F(StatusNotifierTest, WatcherThatRestartsGetsTheItemAgain)
{
    startWatcher(true);
    makeIcon();
    ASSERT_TRUE(settlesOn(ItemPlacement::Shown));
    EXPECT_EQ(icon->ShowStatus(ui::Outage, 16), ui::TrayIcon::Placement::Shown);

    // Destroying the watcher takes its name off the bus, which is all the item has to go by.
    watcher.reset();
    ASSERT_TRUE(settlesOn(ItemPlacement::Unshown));
    EXPECT_FALSE(icon->IsInNotificationArea());
    // The fixture says there is no system tray either, so nothing can stand in for the lost panel.
    EXPECT_EQ(icon->ShowStatus(ui::Outage, 16), ui::TrayIcon::Placement::Failed);

    startWatcher(true);
    ASSERT_TRUE(settlesOn(ItemPlacement::Shown));
    // The new watcher starts with an empty list, so one entry means that the item registered again
    // by itself.
    EXPECT_EQ(watcher->registeredItems().size(), 1u);
    // Shown, unshown and shown again make three changes.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return areaChanges == 3; })) << "each change is told to the owner";
    EXPECT_EQ(icon->ShowStatus(ui::Outage, 16), ui::TrayIcon::Placement::Shown);
}

// A watcher without a panel is no notification area; a panel that starts
// later (the watcher's signal) gets the item, one that ends takes it away.
TEST_F(StatusNotifierTest, WatcherWithoutAHostShowsNothingUntilOneRegisters)
{
    startWatcher(false);
    makeIcon();
    ASSERT_TRUE(settlesOn(ItemPlacement::Unshown));
    // The item has found the watcher but holds back its registration until a panel is there.
    EXPECT_TRUE(watcher->registeredItems().empty());
    EXPECT_EQ(icon->ShowStatus(ui::NoResults, 16), ui::TrayIcon::Placement::Failed);
    EXPECT_FALSE(icon->IsInNotificationArea());

    // The watcher stays on the bus throughout, so its signal is the only sign of the change.
    watcher->setHostRegistered(true);
    ASSERT_TRUE(settlesOn(ItemPlacement::Shown));
    EXPECT_EQ(watcher->registeredItems().size(), 1u);
    EXPECT_EQ(icon->ShowStatus(ui::NoResults, 16), ui::TrayIcon::Placement::Shown);

    watcher->setHostRegistered(false);
    ASSERT_TRUE(settlesOn(ItemPlacement::Unshown));
    EXPECT_FALSE(icon->IsInNotificationArea());
}

// No watcher: the older system tray serves when there is one, and nothing
// does when there is none.
TEST_F(StatusNotifierTest, WithoutAWatcherTheSystemTrayServes)
{
    makeIcon();
    // Waits until the item knows that there is no watcher. Asked any earlier, ShowStatus could
    // still answer Pending.
    ASSERT_TRUE(settlesOn(ItemPlacement::Unshown));
    EXPECT_EQ(icon->ShowStatus(ui::NoResults, 16), ui::TrayIcon::Placement::Failed);
    EXPECT_FALSE(icon->IsInNotificationArea());
    EXPECT_TRUE(icon->IsIconInstalled()) << "not kept for a tray that comes later";

    ui::TrayIcon::SetAvailableForTesting(true);
    // The new status differs from the one installed, so exactly one more picture has to be set on
    // the system tray icon.
    const int painted = icon->GetIconSetCount();
    EXPECT_EQ(icon->ShowStatus(ui::AllAnswering, 16), ui::TrayIcon::Placement::Shown);
    EXPECT_TRUE(icon->IsIconInstalled());
    EXPECT_TRUE(icon->IsInNotificationArea());
    EXPECT_EQ(icon->GetIconSetCount(), painted + 1);

    // A panel that comes takes the icon over: one icon, not two.
    startWatcher(true);
    ASSERT_TRUE(settlesOn(ItemPlacement::Shown));
    EXPECT_EQ(icon->ShowStatus(ui::AllAnswering, 16), ui::TrayIcon::Placement::Shown);
    EXPECT_FALSE(icon->IsIconInstalled());
}

namespace {

// No status-notifier panel, and the toolkit's own answers about the older
// system tray: a real one (trayer) comes and goes.
class SystemTrayTest : public StatusNotifierTest {
protected:
    void SetUp() override
    {
        // The base comes first: it declares the system tray unavailable, and the next line lifts
        // that so the toolkit's real answer counts. In the other order the base would win.
        StatusNotifierTest::SetUp();
        ui::TrayIcon::SetAvailableForTesting(std::nullopt);
        if (testsupport::findOnPath("trayer").empty())
            GTEST_SKIP() << "trayer is not installed";
        // A tray already running would dock the icon at once, and the states without a tray could
        // not be tested.
        ASSERT_FALSE(ui::TrayIcon::IsAvailable()) << "a system tray runs on the test's display already";
    }

    // Uses EXPECT because a function that returns a value cannot hold a fatal assertion. The
    // pointer is never null; the caller asserts that the tray runs.
    std::unique_ptr<testsupport::XEmbedTray> startTray()
    {
        auto tray = std::make_unique<testsupport::XEmbedTray>(scratch.path().string());
        EXPECT_TRUE(tray->IsRunning()) << "trayer did not start";
        return tray;
    }

    // The tray holds the icon and draws the picture of `status`.
    bool showsStatus(const testsupport::XEmbedTray& tray, int status)
    {
        // Being docked and showing the right picture can come at different moments, so both are
        // asked in each round, and the picture is read only once the icon is docked.
        return testsupport::pumpUntil([&] {
            return icon->IsInNotificationArea() &&
                   testsupport::trayStatusShownIn(tray.DockedPicture(), kSize) == status;
        });
    }

    // The size asked of ShowStatus and the one the docked picture is matched at have to agree.
    static constexpr int kSize = 16;
};

} // namespace

// The icon is shown only while a tray holds it, stays installed without
// one, and is told to the owner at each change; a tray that comes later
// docks it with the status set while there was none.
TEST_F(SystemTrayTest, IconFollowsATrayThatComesAndGoes)
{
    using Placement = ui::TrayIcon::Placement;
    makeIcon();
    ASSERT_TRUE(settlesOn(ItemPlacement::Unshown));
    testsupport::pumpEvents();
    EXPECT_EQ(icon->ShowStatus(ui::NoResults, kSize), Placement::Failed);
    // Two statuses are set in a row with no tray. The later tray must show this one, the last, and
    // not the first.
    EXPECT_EQ(icon->ShowStatus(ui::Outage, kSize), Placement::Failed);
    EXPECT_TRUE(icon->IsIconInstalled()) << "nothing for a later tray to dock";
    EXPECT_FALSE(icon->IsInNotificationArea());

    // Saved instead of assumed to be 0, so only the changes from here on count.
    int told = areaChanges;
    auto tray = startTray();
    ASSERT_TRUE(tray->IsRunning());
    EXPECT_TRUE(showsStatus(*tray, ui::Outage)) << "the later tray does not show the status set before it came";
    EXPECT_TRUE(testsupport::pumpUntil([&] { return areaChanges == told + 1; })) << "the owner is not told";
    EXPECT_EQ(icon->ShowStatus(ui::AllAnswering, kSize), Placement::Shown);
    EXPECT_TRUE(showsStatus(*tray, ui::AllAnswering));

    told = areaChanges;
    tray->End();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return !icon->IsInNotificationArea(); })) << "shown in a tray that ended";
    EXPECT_TRUE(testsupport::pumpUntil([&] { return areaChanges == told + 1; })) << "the owner is not told";
    // Set again while no tray runs, so that the second tray below has to show Outage and not the
    // AllAnswering that the first one showed last.
    EXPECT_EQ(icon->ShowStatus(ui::Outage, kSize), Placement::Failed);
    EXPECT_TRUE(icon->IsIconInstalled());

    // A new icon while a tray runs waits for the tray to dock it.
    tray = startTray();
    ASSERT_TRUE(showsStatus(*tray, ui::Outage));
    // Reset first, as makeIcon builds the new icon before its assignment destroys the old one, and
    // two icons would be there for a moment.
    icon.reset();
    makeIcon();
    ASSERT_TRUE(settlesOn(ItemPlacement::Unshown));
    testsupport::pumpEvents();
    told = areaChanges;
    // Pending and not Failed: a tray is there but has not docked the icon yet. The change is told
    // once it has.
    EXPECT_EQ(icon->ShowStatus(ui::NoResults, kSize), Placement::Pending);
    EXPECT_FALSE(icon->IsInNotificationArea());
    EXPECT_TRUE(showsStatus(*tray, ui::NoResults));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return areaChanges == told + 1; }));
    EXPECT_EQ(icon->ShowStatus(ui::NoResults, kSize), Placement::Shown);
    // Runs the loop once more, so that a needless second notice would be counted before the check.
    testsupport::pumpEvents();
    EXPECT_EQ(areaChanges, told + 1) << "told of a change that was none";
}

