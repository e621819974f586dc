// The real executable, started as a user would start it: its own home and
// XDG folders (the lock lives beside the database), its own temporary
// folder, the test's display, and only loopback to probe.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>

#include "core/database_manager.h"
#include "core/service.h"
#include "core/target.h"
#include "platform/gtk/status_notifier_item.h"
#include "platform/loopback_servers.h"
#include "support/gui/status_notifier_watcher.h"
#include "support/gui/tray_picture.h"
#include "support/gui/window_manager.h"
#include "support/gui/xembed_tray.h"
#include "support/gui/program_fixture.h"
#include "support/gui/session_bus.h"

namespace {

using namespace std::chrono_literals;
using testsupport::hasEnded;
using testsupport::kStartLimit;
using testsupport::ProgramFixture;
using testsupport::queryText;
using testsupport::readAll;
using testsupport::waitFor;

} // namespace

TEST_F(ProgramFixture, StartsWithItsDatabaseInTheDataFolderAndEndsOnClose)
{
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    EXPECT_TRUE(std::filesystem::exists(databaseFile()));
    EXPECT_NE(log().find("[INFO] database opened: " + databaseFile().string()), std::string::npos) << log();
    // The data folder is made private to the user, the lock file in it too,
    // and nothing is ever written to the lock file.
    struct stat folder {}, lock {};
    ASSERT_EQ(::stat(dataFolder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((dataFolder() / "Tallowbrook_SingleInstance").c_str(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 0777, 0600u);
    EXPECT_EQ(lock.st_size, 0);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "tmp" / "Tallowbrook_SingleInstance"));
    closeAndExpectCleanExit(pid, *window);
}

TEST_F(ProgramFixture, SecondCopyUnderAnotherTmpdirShowsTheBoxExitsNonZeroAndTouchesNoFileOfTheFirst)
{
    prepareDatabase(loopbackTarget(9, false));
    const pid_t first = start("first");
    ASSERT_GT(first, 0);
    const auto frame = waitForWindow(first);
    ASSERT_TRUE(frame) << output("first");

    std::map<std::string, std::string> before;
    for (const char* suffix : {"", "-wal", "-shm"})
        before[suffix] = readAll(databaseFile().string() + suffix);
    ASSERT_FALSE(before[""].empty());

    // Another temporary folder (another terminal, pam_tmpdir): the same data,
    // so the same lock.
    std::filesystem::create_directories(scratch.path() / "tmp2");
    extraEnvironment["TMPDIR"] = (scratch.path() / "tmp2").string();
    const pid_t second = start("second");
    ASSERT_GT(second, 0);
    const auto box = waitForWindow(second);
    ASSERT_TRUE(box) << output("second");
    EXPECT_NE(log().find("[INFO] single instance: another Tallowbrook already holds the lock - aborting startup"),
              std::string::npos);
    desktop.askToClose(*box);
    const auto status = waitForExit(second, kStartLimit);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);

    for (const auto& [suffix, bytes] : before)
        EXPECT_EQ(readAll(databaseFile().string() + suffix), bytes) << "tallowbrook.db" << suffix;
    EXPECT_EQ(desktop.windowsOf(first).size(), 1u) << "the first copy runs on";
    closeAndExpectCleanExit(first, *frame);
}

TEST_F(ProgramFixture, DataFolderThatIsAFileGivesTheErrorLineAndAWindowWithoutTargets)
{
    std::ofstream(dataFolder()) << "not a folder";
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    EXPECT_NE(log().find("[ERROR] database could not be opened: "), std::string::npos) << log();
    EXPECT_EQ(log().find("database opened"), std::string::npos);
    EXPECT_EQ(readAll(dataFolder()), "not a folder");
    closeAndExpectCleanExit(pid, *window);
}

// A start whose one target is probed on a loopback server that accepts and
// never answers: the probe runs until its time-out.
class HangingProbeProgram : public ProgramFixture {
protected:
    void startWhileAProbeHangs()
    {
        prepareDatabase(loopbackTarget(silent.port(), true));
        pid = start();
        ASSERT_GT(pid, 0);
        window = waitForWindow(pid);
        ASSERT_TRUE(window) << output();
        ASSERT_TRUE(waitFor([&] { return silent.accepted() > 0; }, kStartLimit)) << "the probe never came";
    }

    probetest::TcpServer silent{[](const probetest::Connection& connection) { connection.holdSilently(); }};
    pid_t pid = -1;
    std::optional<Window> window;
};

// The close waits for the running probe (bounded by its time-out) and then
// ends the process; no worker outlives the window.
TEST_F(HangingProbeProgram, CloseEndsTheProcess)
{
    ASSERT_NO_FATAL_FAILURE(startWhileAProbeHangs());
    closeMainWindow(pid, *window);
    const auto status = waitForExit(pid, 30s);
    ASSERT_TRUE(status.has_value()) << "the close hung on the probe";
    EXPECT_EQ(*status, 0) << output();
}

// SIGTERM (logout, `systemctl --user stop`, `kill`) is the close that cannot
// be refused: no question, the geometry stored, the scheduler stopped once
// the running probe has had its time-out, exit 0; a second signal adds
// nothing. SIGINT and SIGHUP take the same road.
TEST_F(HangingProbeProgram, TerminationSignalClosesWithoutAQuestion)
{
    ASSERT_NO_FATAL_FAILURE(startWhileAProbeHangs());
    EXPECT_EQ(readAll(configFile()).find("[Window]"), std::string::npos) << "geometry stored before the close";

    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // The second while the first one's close waits for the probe.
    ASSERT_TRUE(waitForLog("received: closing", 1, 5s)) << log();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // The probe began before the signal: its 5 s time-out, then a second.
    const auto status = waitForExit(pid, 6s);
    ASSERT_TRUE(status.has_value()) << "still running 6 s after SIGTERM\n" << log();
    EXPECT_EQ(*status, 0) << output();
    EXPECT_LE(std::chrono::steady_clock::now() - signalled, 6s);

    EXPECT_NE(log().find("[INFO] SIGTERM received: closing without a question"), std::string::npos) << log();
    EXPECT_EQ(countInLog("received: closing"), 1u) << "the second signal added nothing";
    EXPECT_EQ(countInLog("Scan scheduler stopped"), 1u) << log();
    const std::string settings = readAll(configFile());
    for (const char* key : {"[Window]", "X=", "Y=", "Width=", "Height=", "Maximized="})
        EXPECT_NE(settings.find(key), std::string::npos) << key << " missing from\n" << settings;
    EXPECT_EQ(queryText(databaseFile().string(), "PRAGMA integrity_check;"), "ok");
}

// The other two signals, one of them while the quit question is open: the
// question's loop is ended first, and the frame goes only after it returned.
TEST_F(ProgramFixture, InterruptAndHangUpCloseLikeTermination)
{
    struct Case {
        int signal;
        const char* line;
        bool questionOpen;
    };
    const Case cases[] = {
        {SIGINT, "[INFO] SIGINT received: closing without a question", true},
        {SIGHUP, "[INFO] SIGHUP received: closing without a question", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::filesystem::remove(configFile());
        const pid_t pid = start();
        ASSERT_GT(pid, 0);
        const auto window = waitForWindow(pid);
        ASSERT_TRUE(window) << output();
        if (c.questionOpen) {
            desktop.askToClose(*window);
            ASSERT_TRUE(waitFor([&] { return desktop.windowsOf(pid).size() == 2; }, kStartLimit))
                << "no quit question";
        }
        ASSERT_EQ(::kill(pid, c.signal), 0);
        const auto status = waitForExit(pid, kStartLimit);
        ASSERT_TRUE(status.has_value()) << log();
        EXPECT_EQ(*status, 0) << output();
        EXPECT_NE(log().find(c.line), std::string::npos) << log();
        EXPECT_NE(readAll(configFile()).find("Maximized="), std::string::npos) << readAll(configFile());
    }
}

TEST_F(ProgramFixture, ServerThatResetsMidRequestDoesNotKillTheProgram)
{
    probetest::TcpServer resetting([](const probetest::Connection& connection) {
        char first[4];
        connection.waitReadable(3000);
        (void)!::recv(connection.fd(), first, sizeof first, 0);
        const linger abort{1, 0};
        ::setsockopt(connection.fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    });
    prepareDatabase(loopbackTarget(resetting.port(), true));
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    ASSERT_TRUE(waitFor([&] { return resetting.accepted() > 0; }, kStartLimit));
    // The probe's outcome reaches the log once the worker has dealt with the reset.
    ASSERT_TRUE(waitFor([&] { return log().find("scan pass complete") != std::string::npos; }, kStartLimit)) << log();
    EXPECT_FALSE(hasEnded(pid)) << "the program died: " << output();
    closeAndExpectCleanExit(pid, *window);
}

// The stored theme is clamped before it is applied, and the frame writes the
// appearance in force back at once; a saturation never set keeps the default.
TEST_F(ProgramFixture, StoredAppearanceIsClampedAndWrittenBack)
{
    struct Case {
        const char* stored;
        const char* theme;
        const char* saturation;
    };
    const Case cases[] = {
        {"Theme=7\nSaturation=-1\n", "Theme=4", "Saturation=8"},
        {"Theme=-3\nSaturation=3\n", "Theme=0", "Saturation=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::ofstream(configFile()) << "[General]\n" << c.stored;
        const pid_t pid = start();
        ASSERT_GT(pid, 0);
        const auto window = waitForWindow(pid);
        ASSERT_TRUE(window) << output();
        const std::string stored = readAll(configFile());
        EXPECT_NE(stored.find(c.theme), std::string::npos) << stored;
        EXPECT_NE(stored.find(c.saturation), std::string::npos) << stored;
        closeAndExpectCleanExit(pid, *window);
    }
}

TEST_F(ProgramFixture, LockThatCannotBeTakenLetsTheProgramRunUnguarded)
{
    std::filesystem::create_directories(dataFolder() / "Tallowbrook_SingleInstance");
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    EXPECT_NE(log().find("[ERROR] single instance: the lock \"Global\\Tallowbrook_SingleInstance\" could not be "
                         "taken (error "),
              std::string::npos)
        << log();
    closeAndExpectCleanExit(pid, *window);
}

// On a desktop whose panel shows status-notifier items (a fake watcher and
// host on the test's own bus, openbox to minimise): minimising hides the
// window to the item, the panel's activation brings it back, and Exit from
// the panel's menu ends the program, once the quit question is answered,
// with exit status 0.
TEST_F(ProgramFixture, StatusNotifierPanelHidesRestoresAndExits)
{
    const std::string openbox = testsupport::findOnPath("openbox");
    if (openbox.empty())
        GTEST_SKIP() << "openbox is not installed";
    std::filesystem::create_directories(scratch.path() / "wm");
    testsupport::WindowManager manager(openbox, (scratch.path() / "wm").string());
    ASSERT_TRUE(manager.IsRunning()) << "openbox did not start";
    testsupport::SessionBus bus(scratch.path() / "bus", false);
    ASSERT_TRUE(bus.ok()) << bus.problem();
    testsupport::FakeStatusNotifierWatcher panel(bus.address(), true);
    ASSERT_TRUE(panel.ok()) << panel.problem();
    extraEnvironment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    prepareDatabase(loopbackTarget(9, false));
    std::ofstream(configFile()) << "[General]\nHideToTray=1\nOsNotifications=0\n";

    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    ASSERT_TRUE(waitFor([&] { return !panel.registeredItems().empty(); }, kStartLimit)) << "the item never registered: " << log();
    using Item = platform::StatusNotifierItem;

    // The window manager may still be framing the new window: minimise again
    // until it is off the screen.
    const auto gone = [&] { return desktop.windowsOf(pid).empty(); };
    for (int attempt = 0; attempt < 5 && !gone(); ++attempt) {
        desktop.iconify(*window);
        waitFor(gone, 5s);
    }
    ASSERT_TRUE(gone()) << "minimising did not hide the window";
    // Minimised by the window manager first, then hidden by the program,
    // which the window manager then no longer manages.
    ASSERT_TRUE(waitFor([&] { return desktop.managedState(*window) == 0; }, 20s)) << "the window was only minimised";
    ASSERT_TRUE(panel.callItem(Item::kItemPath, "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 0, 0),
                               {}))
        << panel.lastError();
    ASSERT_TRUE(waitFor([&] { return desktop.windowsOf(pid).count(*window) == 1; }, 20s))
        << "Activate did not bring the window back";

    ASSERT_TRUE(panel.clickMenuEntry(testsupport::kPanelExitEntry, {})) << panel.lastError();
    answerQuitQuestion(pid, *window);
    const auto status = waitForExit(pid, kStartLimit);
    ASSERT_TRUE(status.has_value()) << "Exit from the menu did not end the program";
    EXPECT_EQ(*status, 0) << output();
}

// A restored copy renamed over the database while the program records into
// it: the next recording finds it, the window says so once, and after the
// program ends the copy is sound, holds exactly its own rows and has nothing
// of the program's beside it.
TEST_F(ProgramFixture, DatabaseReplacedWhileRecordingIsToldOnceAndTheCopyKeepsOnlyItsOwnRows)
{
    probetest::TcpServer answering([](const probetest::Connection& connection) {
        connection.readRequestHead();
        connection.sendText("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    Target watched = loopbackTarget(answering.port(), true);
    watched.scanPeriod = 30;  // the shortest, so a second pass comes soon
    prepareDatabase(watched);
    const std::string copy = (dataFolder() / "restored-copy.db").string();
    {
        DatabaseManager restored;
        ASSERT_TRUE(restored.open(copy));
        ASSERT_TRUE(restored.initialize());
        Target theirs;
        theirs.hostname = "theirs.example";
        ASSERT_TRUE(restored.saveTarget(theirs));
        for (std::int64_t at = 1; at <= 5; ++at) {
            ScanResult result;
            result.hostname = "theirs.example";
            result.svcName = "SSH";
            result.scannedAt = at;
            ASSERT_TRUE(restored.saveScanResult(result));
        }
    }

    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    ASSERT_TRUE(waitForLog("Scan probe: 127.0.0.1 / HTTP => status=0 ", 1, kStartLimit)) << log();
    ASSERT_EQ(std::rename(copy.c_str(), databaseFile().c_str()), 0);

    const auto box = waitForDialog(pid, "Database file moved", 60s);
    ASSERT_TRUE(box) << log();
    EXPECT_EQ(countInLog("[ERROR] Database file " + databaseFile().string() + " was moved"), 1u) << log();
    clickBoxButton(*box, ui::MessageDialog::Error, wxID_OK);
    EXPECT_TRUE(waitUntilGone(pid, *box));
    closeAndExpectCleanExit(pid, *window);
    EXPECT_EQ(countInLog("[ERROR] Database file "), 1u) << "said again at the close";

    for (const char* beside : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(std::filesystem::exists(databaseFile().string() + beside)) << beside;
    const std::string file = databaseFile().string();
    EXPECT_EQ(queryText(file, "PRAGMA integrity_check;"), "ok");
    EXPECT_EQ(queryText(file, "SELECT group_concat(hostname, ',') FROM targets;"), "theirs.example");
    EXPECT_EQ(queryText(file, "SELECT COUNT(*) || ' ' || group_concat(DISTINCT hostname) FROM scan_results;"),
              "5 theirs.example");
}

// On a desktop whose tray is of the XEmbed kind (trayer, openbox to
// minimise) and no status-notifier panel: a tray that starts after the
// program shows the icon with the current status, minimising hides the
// window to it, the tray's end (a crashed panel) brings the window back,
// and a minimise while no tray is there leaves the window minimised, where
// the window manager still offers it.
TEST_F(ProgramFixture, SystemTrayThatComesAndGoesNeverLosesTheWindow)
{
    const std::string openbox = testsupport::findOnPath("openbox");
    if (openbox.empty() || testsupport::findOnPath("trayer").empty())
        GTEST_SKIP() << "openbox or trayer is not installed";
    for (const char* folder : {"wm", "tray"})
        std::filesystem::create_directories(scratch.path() / folder);
    testsupport::WindowManager manager(openbox, (scratch.path() / "wm").string());
    ASSERT_TRUE(manager.IsRunning()) << "openbox did not start";
    // A bus without a watcher: no status-notifier panel.
    testsupport::SessionBus bus(scratch.path() / "bus", false);
    ASSERT_TRUE(bus.ok()) << bus.problem();
    extraEnvironment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    // A server that never answers: the first pass ends in a time-out, an
    // outage.
    probetest::TcpServer silent{[](const probetest::Connection& connection) { connection.holdSilently(); }};
    prepareDatabase(loopbackTarget(silent.port(), true));
    std::ofstream(configFile()) << "[General]\nHideToTray=1\nOsNotifications=0\n";
    const std::string failed = "[ERROR] the notification area icon could not be set";

    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    ASSERT_TRUE(waitForLog("[WARN] outage: 127.0.0.1 / HTTP", 1, kStartLimit)) << log();
    ASSERT_TRUE(waitForLog(failed, 1, kStartLimit)) << log();

    // The size the program paints its icon at, on the same display.
    const int size = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X) > 0 ? wxSystemSettings::GetMetric(wxSYS_SMALLICON_X)
                                                                      : 16;
    auto tray = std::make_unique<testsupport::XEmbedTray>((scratch.path() / "tray").string());
    ASSERT_TRUE(tray->IsRunning()) << "trayer did not start";
    EXPECT_TRUE(waitFor([&] { return testsupport::trayStatusShownIn(tray->DockedPicture(), size) == ui::Outage; }, 20s))
        << "the tray that came later does not show the outage";

    // The icon docked in the tray is a window of the program's too.
    const auto gone = [&] { return desktop.windowsOf(pid).count(*window) == 0; };
    // The window manager may still be framing the new window: minimise
    // again until it is off the screen.
    for (int attempt = 0; attempt < 5 && !gone(); ++attempt) {
        desktop.iconify(*window);
        waitFor(gone, 5s);
    }
    ASSERT_TRUE(gone()) << "minimising did not hide the window to the tray";
    ASSERT_TRUE(waitFor([&] { return desktop.managedState(*window) == 0; }, 20s)) << "the window was only minimised";

    const auto ended = std::chrono::steady_clock::now();
    tray->End();
    ASSERT_TRUE(waitFor([&] { return desktop.windowsOf(pid).count(*window) == 1; }, 20s))
        << "the window stayed hidden after the tray ended";
    std::cout << "back on the screen "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ended).count()
              << " ms after the tray ended\n";

    desktop.iconify(*window);
    ASSERT_TRUE(waitFor([&] { return desktop.managedState(*window) == 3; }, 20s)) << "not minimised";
    // A hide to the missing tray would follow the minimise at once.
    EXPECT_FALSE(waitFor([&] { return desktop.managedState(*window) != 3; }, 2s))
        << "the window left the window manager's hands";
    EXPECT_EQ(countInLog(failed), 2u) << "the ERROR line once for each run of failures: " << log();

    ::kill(pid, SIGTERM);
    const auto status = waitForExit(pid, kStartLimit);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0) << output();
}

