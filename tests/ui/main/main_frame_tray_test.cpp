// The main frame with its icon on a panel of the status-notifier kind (a
// fake watcher and host on a bus of the test's own): hiding to it,
// activation, the menu's Exit through the quit question, a panel that is
// not there, comes later or goes away, and window managers' minimises; and
// with its icon in a real system tray (trayer) that comes and goes.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gdk/gdk.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/weakref.h>

#include "core/app_config.h"
#include "core/database_manager.h"
#include "core/target_store.h"
#include "platform/gtk/status_notifier_item.h"
#include "platform/gtk/top_level_presence.h"
#include "scan/scan_scheduler.h"
#include "support/core/database_test_support.h"
#include "support/core/scratch_folder.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "support/gui/status_notifier_watcher.h"
#include "support/gui/tray_picture.h"
#include "support/gui/window_manager.h"
#include "support/gui/xembed_tray.h"
#include "ui/main/main_frame.h"
#include "ui/main/tray_icon.h"
// Last: Xlib's macros clash with names in the headers above.
#include "support/gui/session_bus.h"

namespace {

namespace glib = platform::glib;

class MainFrameTrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        while (TargetStore::instance().targetCount() > 0)
            TargetStore::instance().removeTarget(0);
        bus = std::make_unique<testsupport::SessionBus>(scratch.path() / "bus", false);
        ASSERT_TRUE(bus->ok()) << bus->problem();
        ui::TrayIcon::SetBusAddressForTesting(bus->address());
        ui::TrayIcon::SetAvailableForTesting(false);
        config = std::make_shared<AppConfig>(wxString::FromUTF8(scratch.file("tallowbrook.conf")));
        config->setOsNotifications(false);
        config->setHideToTray(true);
        testsupport::modalDialogs().clear();
    }

    void TearDown() override
    {
        if (scheduler)
            scheduler->stop();
        if (frame)
            frame->Destroy();
        testsupport::pumpEvents();
        scheduler.reset();
        watcher.reset();
        testsupport::modalDialogs().clear();
        ui::TrayIcon::SetBusAddressForTesting(std::nullopt);
        ui::TrayIcon::SetAvailableForTesting(std::nullopt);
    }

    void startWatcher(bool hostRegistered)
    {
        watcher = std::make_unique<testsupport::FakeStatusNotifierWatcher>(bus->address(), hostRegistered);
        ASSERT_TRUE(watcher->ok()) << watcher->problem();
    }

    void makeFrame()
    {
        frame = new MainFrame(config.get(), database);
        frame->Show();
        testsupport::pumpEvents();
        ASSERT_NE(frame->GetTrayIcon(), nullptr);
    }

    platform::StatusNotifierItem::Placement placement() const
    {
        return frame->GetTrayIcon()->GetStatusNotifierItem().placement();
    }

    bool settlesOn(platform::StatusNotifierItem::Placement wanted)
    {
        // The frame hears of it from the event loop after the item.
        return testsupport::pumpUntil([&] { return placement() == wanted; }) && (testsupport::pumpEvents(), true);
    }

    // What a minimise of the window manager sends.
    void minimise()
    {
        wxIconizeEvent iconize(frame->GetId(), true);
        iconize.SetEventObject(frame.get());
        frame->ProcessWindowEvent(iconize);
    }

    bool call(const char* path, const char* interface, const char* method, GVariant* arguments)
    {
        const glib::Variant reply = watcher->callItem(path, interface, method, arguments, pump);
        EXPECT_TRUE(reply) << method << ": " << watcher->lastError();
        return static_cast<bool>(reply);
    }

    bool activate()
    {
        return call(platform::StatusNotifierItem::kItemPath, "org.kde.StatusNotifierItem", "Activate",
                    g_variant_new("(ii)", 0, 0));
    }

    static void pump() { testsupport::pumpEvents(1); }

    testsupport::ScratchFolder scratch;
    std::unique_ptr<testsupport::SessionBus> bus;
    std::unique_ptr<testsupport::FakeStatusNotifierWatcher> watcher;
    std::shared_ptr<AppConfig> config;
    std::shared_ptr<DatabaseManager> database = std::make_shared<DatabaseManager>();
    std::unique_ptr<ScanScheduler> scheduler;
    wxWeakRef<MainFrame> frame;
};

using Placement = platform::StatusNotifierItem::Placement;

} // namespace

TEST_F(MainFrameTrayTest, MinimiseHidesToThePanelAndActivateBringsTheWindowBack)
{
    startWatcher(true);
    makeFrame();
    ASSERT_TRUE(settlesOn(Placement::Shown));
    EXPECT_EQ(watcher->registeredItems().size(), 1u);
    EXPECT_TRUE(frame->GetTrayIcon()->IsInNotificationArea());

    minimise();
    EXPECT_FALSE(frame->IsShown());
    ASSERT_TRUE(activate());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return frame->IsShown(); })) << "Activate left the window hidden";
}

// Exit from the panel's menu restores the window and closes it in the
// vetoable way: the quit question, and No keeps the program running.
TEST_F(MainFrameTrayTest, ExitFromThePanelsMenuAsksTheQuitQuestion)
{
    startWatcher(true);
    makeFrame();
    scheduler = std::make_unique<ScanScheduler>(config, database, frame.get());
    scheduler->setAutomaticTicks(false);
    frame->SetScheduler(scheduler.get());
    scheduler->start();
    ASSERT_TRUE(settlesOn(Placement::Shown));
    minimise();
    ASSERT_FALSE(frame->IsShown());

    const std::optional<int> exitId = watcher->menuEntryId(testsupport::kPanelExitEntry, pump);
    ASSERT_TRUE(exitId) << watcher->lastError();

    testsupport::modalDialogs().answer(wxID_NO);
    ASSERT_TRUE(call(platform::StatusNotifierItem::kMenuPath, "com.canonical.dbusmenu", "Event",
                     g_variant_new("(is@vu)", *exitId, "clicked", g_variant_new_variant(g_variant_new_int32(0)), 0u)));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return testsupport::modalDialogs().dialogs().size() == 1; }))
        << "no quit question";
    EXPECT_EQ(testsupport::modalDialogs().dialogs()[0].title, _("Quit Tallowbrook"));
    testsupport::pumpEvents();
    ASSERT_TRUE(frame) << "the frame went although the answer was No";
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(scheduler->isRunning());
    EXPECT_TRUE(frame->GetTrayIcon()->IsInNotificationArea());
}

// A watcher without a host is no notification area: minimising keeps the
// window; a panel that starts later makes hiding work.
TEST_F(MainFrameTrayTest, WithoutAHostMinimisingDoesNotHideUntilOneComes)
{
    startWatcher(false);
    auto& log = testsupport::LogCapture::instance();
    log.clear();
    makeFrame();
    ASSERT_TRUE(settlesOn(Placement::Unshown));
    EXPECT_TRUE(log.contains("the notification area icon could not be set"));
    minimise();
    EXPECT_TRUE(frame->IsShown());

    watcher->setHostRegistered(true);
    ASSERT_TRUE(settlesOn(Placement::Shown));
    minimise();
    EXPECT_FALSE(frame->IsShown());
}

// A panel that goes away brings back the window hidden to it, and no window
// hides until one returns; the restarted watcher gets the item again.
TEST_F(MainFrameTrayTest, WatcherThatGoesAwayBringsTheWindowBackAndARestartReregisters)
{
    startWatcher(true);
    makeFrame();
    ASSERT_TRUE(settlesOn(Placement::Shown));
    minimise();
    ASSERT_FALSE(frame->IsShown());

    watcher.reset();
    ASSERT_TRUE(settlesOn(Placement::Unshown));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return frame->IsShown(); })) << "the window stayed hidden";
    minimise();
    EXPECT_TRUE(frame->IsShown());

    startWatcher(true);
    ASSERT_TRUE(settlesOn(Placement::Shown));
    EXPECT_EQ(watcher->registeredItems().size(), 1u);
    minimise();
    EXPECT_FALSE(frame->IsShown());
    ASSERT_TRUE(activate());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return frame->IsShown(); }));
}

// Some window managers unmap the windows of a workspace the user leaves, and
// GTK reports that unmap as a minimise where the manager keeps no EWMH
// hidden state (ctwm); others mark a minimise in that state (openbox).
// Under both, minimising hides the window to the panel and a trip to
// another workspace does not.
TEST_F(MainFrameTrayTest, MinimiseHidesToThePanelAndAnotherWorkspaceDoesNot)
{
    startWatcher(true);
    int managers = 0;
    for (const char* name : {"openbox", "ctwm"}) {
        SCOPED_TRACE(name);
        const std::string program = testsupport::findOnPath(name);
        if (program.empty()) {
            std::cout << name << " is not installed: its rows are skipped\n";
            continue;
        }
        ++managers;
        testsupport::ScratchFolder home;
        testsupport::WindowManager manager(program, home.path().string());
        ASSERT_TRUE(manager.IsRunning()) << name << " did not start";
        makeFrame();
        ASSERT_TRUE(settlesOn(Placement::Shown));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return frame->GetSize() != frame->GetClientSize(); }))
            << "the window manager never framed the window";
        platform::TopLevelPresence presence(frame.get(), nullptr);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return presence.IsOnScreen(); }));
        const auto onScreen = [&] { return frame->IsShown() && presence.IsOnScreen() && !frame->IsIconized(); };
        const auto toWorkspace = [&](int index) { testsupport::moveToWorkspace(frame.get(), index); };

        frame->Iconize(true);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !frame->IsShown(); })) << "minimising did not hide";
        frame->RestoreFromTray();
        EXPECT_TRUE(testsupport::pumpUntil(onScreen)) << "not back from the panel";

        toWorkspace(1);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !presence.IsOnScreen(); })) << "never left the screen";
        // What the window manager and the toolkit say after the unmap has come in too.
        gdk_display_sync(gdk_display_get_default());
        testsupport::pumpEvents();
        EXPECT_TRUE(frame->IsShown()) << "another workspace hid the window to the panel";
        toWorkspace(0);
        EXPECT_TRUE(testsupport::pumpUntil(onScreen)) << "not back from the other workspace";

        frame->Destroy();
        testsupport::pumpEvents();
    }
    if (managers == 0)
        GTEST_SKIP() << "neither openbox nor ctwm is installed";
}

// A window manager without the EWMH hidden state, played by the test on a
// display where none runs: GTK reports its every unmap as a minimise, and
// only its ICCCM state, written before the unmap or after it, tells a
// minimise from a trip to another workspace.
TEST_F(MainFrameTrayTest, AnUnmapHidesOnlyWhenTheWindowManagerMarksTheWindowIconic)
{
    startWatcher(true);
    makeFrame();
    ASSERT_TRUE(settlesOn(Placement::Shown));
    constexpr long kNormal = 1;
    constexpr long kIconic = 3;
    struct Row {
        const char* what;
        long before;  // the state at the unmap
        long after;   // the state written after it
        bool hides;
    };
    const Row rows[] = {
        {"marked iconic, then unmapped", kIconic, kIconic, true},
        {"unmapped, then marked iconic", kNormal, kIconic, true},
        {"unmapped for another workspace", kNormal, kNormal, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        testsupport::setIcccmState(frame.get(), row.before);
        testsupport::unmapAsWindowManager(frame.get());
        ASSERT_TRUE(testsupport::pumpUntil([&] { return frame->IsIconized() || !frame->IsShown(); }))
            << "the toolkit did not report the unmap";
        testsupport::setIcccmState(frame.get(), row.after);
        gdk_display_sync(gdk_display_get_default());
        if (row.hides) {
            EXPECT_TRUE(testsupport::pumpUntil([&] { return !frame->IsShown(); })) << "not hidden to the panel";
            testsupport::setIcccmState(frame.get(), 0);
            frame->RestoreFromTray();
        } else {
            testsupport::pumpEvents();
            EXPECT_TRUE(frame->IsShown()) << "hidden to the panel";
            testsupport::setIcccmState(frame.get(), kNormal);
            testsupport::mapAsWindowManager(frame.get());
        }
        EXPECT_TRUE(testsupport::pumpUntil([&] { return frame->IsShown() && !frame->IsIconized(); }))
            << "not back";
        testsupport::pumpEvents();
    }
}

// With no status-notifier panel, a real system tray that ends, a minimise
// after it has gone, a tray that starts after the window, and a panel's
// restart: the window hidden to the tray is back when the tray goes, a
// minimise hides it only while a tray shows the icon, a tray that comes
// shows the current status, and the ERROR line comes once for each run of
// failures.
TEST_F(MainFrameTrayTest, SystemTrayThatComesAndGoesNeverLosesTheWindow)
{
    if (testsupport::findOnPath("trayer").empty())
        GTEST_SKIP() << "trayer is not installed";
    ui::TrayIcon::SetAvailableForTesting(std::nullopt);
    ASSERT_FALSE(ui::TrayIcon::IsAvailable()) << "a system tray runs on the test's display already";
    enum class Step {
        StartTray,
        EndTray,   // as when a panel crashes
        Minimise,
        Shown,     // the window is on the screen (waited for)
        Hidden,    // the window is hidden
        InTray,    // a tray shows the icon with the current status (waited for)
        NotInTray, // no tray shows it (waited for)
    };
    using enum Step;
    struct Row {
        const char* what;
        std::vector<Step> steps;
        std::size_t errors;  // ERROR lines about the icon in the end
    };
    const Row rows[] = {
        {"the tray ends while the window is hidden", {StartTray, InTray, Minimise, Hidden, EndTray, Shown, NotInTray}, 1},
        {"the tray gone, then a minimise", {StartTray, InTray, EndTray, NotInTray, Minimise, Shown}, 1},
        {"a tray that starts after the window", {NotInTray, Minimise, Shown, StartTray, InTray, Minimise, Hidden}, 1},
        {"a panel's restart, twice",
         {StartTray, InTray, Minimise, Hidden, EndTray, Shown, StartTray, InTray, Minimise, Hidden, EndTray, Shown},
         2},
    };
    // The size the frame paints the icon at.
    const auto iconSize = [&] {
        const int size = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X, frame.get());
        return size > 0 ? size : frame->FromDIP(16);
    };
    auto& log = testsupport::LogCapture::instance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        log.clear();
        std::unique_ptr<testsupport::XEmbedTray> tray;
        const bool trayFirst = row.steps.front() == StartTray;
        if (trayFirst)
            tray = std::make_unique<testsupport::XEmbedTray>(scratch.path().string());
        makeFrame();
        for (std::size_t index = trayFirst ? 1 : 0; index < row.steps.size(); ++index) {
            SCOPED_TRACE(index);
            switch (row.steps[index]) {
            case StartTray:
                tray = std::make_unique<testsupport::XEmbedTray>(scratch.path().string());
                ASSERT_TRUE(tray->IsRunning()) << "trayer did not start";
                break;
            case EndTray:
                tray->End();
                break;
            case Minimise:
                minimise();
                break;
            case Shown: {
                const auto start = std::chrono::steady_clock::now();
                EXPECT_TRUE(testsupport::pumpUntil([&] { return frame->IsShown(); })) << "the window stayed hidden";
                std::cout << row.what << ": shown after "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                   start)
                                 .count()
                          << " ms\n";
                break;
            }
            case Hidden:
                EXPECT_FALSE(frame->IsShown());
                break;
            case InTray:
                ASSERT_TRUE(tray && tray->IsRunning());
                EXPECT_TRUE(testsupport::pumpUntil([&] {
                    return frame->GetTrayIcon()->IsInNotificationArea() &&
                           testsupport::trayStatusShownIn(tray->DockedPicture(), iconSize()) == frame->GetTrayStatus();
                })) << "the tray does not show the icon";
                break;
            case NotInTray:
                EXPECT_TRUE(testsupport::pumpUntil([&] { return !frame->GetTrayIcon()->IsInNotificationArea(); }))
                    << "shown in a tray that is not there";
                break;
            }
        }
        testsupport::pumpEvents();
        std::size_t errors = 0;
        for (const std::string& line : log.errors())
            errors += line.find("the notification area icon could not be set") != std::string::npos;
        EXPECT_EQ(errors, row.errors);
        frame->Destroy();
        testsupport::pumpEvents();
    }
}

