// The real executable closed from every state a desktop session can leave it
// in: a modal dialog, a file chooser or the tray's popup menu open, a probe
// hanging, the window hidden to the tray, an alarm player that ignores
// SIGTERM, the start itself; and by every source: the close box and the
// tray's Exit (both then Yes in the quit question), SIGTERM, SIGINT and
// SIGHUP. Each ends with exit status 0 within the probe time-out and a
// second, the scheduler stopped once, the database closed whole and no
// process of the program's left behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/intl.h>

#include "core/app_config.h"
#include "platform/gtk/status_notifier_item.h"
#include "platform/loopback_servers.h"
#include "support/gui/status_notifier_watcher.h"
#include "support/gui/window_manager.h"
#include "support/gui/xembed_tray.h"
#include "ui/controls/themed_button.h"
#include "ui/dialogs/settings_window.h"
// Last: Xlib's macros clash with names in the headers above.
#include "support/gui/program_fixture.h"
#include "support/gui/session_bus.h"

namespace {

using namespace std::chrono_literals;
using testsupport::hasEnded;
using testsupport::kStartLimit;
using testsupport::queryText;
using testsupport::readAll;
using testsupport::waitFor;

// A probe's time-out, and the second the issue of a close may take beyond it.
constexpr auto kCloseLimit = 6s;

// The live (not yet ended) children of `parent`.
std::set<pid_t> liveChildrenOf(pid_t parent)
{
    std::set<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = readAll(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        fields >> state >> ppid;
        if (ppid == parent && state != 'Z' && state != 'X')
            found.insert(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// Seconds of the day at which the first line of `text` that holds `part`
// was logged ("[2027-01-04 04:33:41.562] ...").
std::optional<double> loggedAt(const std::string& text, const std::string& part)
{
    const auto at = text.find(part);
    if (at == std::string::npos)
        return std::nullopt;
    const auto lineStart = text.rfind('\n', at);
    const std::string line = text.substr(lineStart == std::string::npos ? 0 : lineStart + 1, 25);
    int hours = 0, minutes = 0;
    double seconds = 0;
    if (std::sscanf(line.c_str(), "[%*d-%*d-%*d %d:%d:%lf]", &hours, &minutes, &seconds) != 3)
        return std::nullopt;
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

// Whether `signal` is in one of the masks of /proc/<pid>/status ("SigBlk",
// "SigCgt").
bool inSignalMask(pid_t pid, const std::string& mask, int signal)
{
    std::istringstream status(readAll("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(mask + ":", 0) == 0)
            return (std::stoull(line.substr(mask.size() + 1), nullptr, 16) >> (signal - 1)) & 1u;
    return false;
}

class ProgramCloseBase : public testsupport::ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // What the program leaves running when it ends comes to the test.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        extraEnvironment["NO_AT_BRIDGE"] = "1";
        settings = "[General]\nLanguage=en\nOsNotifications=0\n";
    }

    void writeSettings() { std::ofstream(configFile()) << settings; }

    pid_t startProgram()
    {
        writeSettings();
        childrenBefore = liveChildrenOf(::getpid());
        return start();
    }

    // What every close must leave: exit status 0 within `limit`, the
    // scheduler stopped once (at most once when the start ended before it
    // surely ran), the database closed whole and nothing of the program's
    // still running.
    void expectCleanEnd(pid_t pid, std::chrono::steady_clock::duration limit, bool schedulerSurelyRan = true)
    {
        const auto status = waitForExit(pid, limit);
        ASSERT_TRUE(status.has_value()) << "still running\n" << log();
        EXPECT_EQ(*status, 0) << output();
        if (schedulerSurelyRan)
            EXPECT_EQ(countInLog("Scan scheduler stopped"), 1u) << log();
        else
            EXPECT_LE(countInLog("Scan scheduler stopped"), 1u) << log();
        if (log().find("database opened") != std::string::npos) {
            EXPECT_EQ(countInLog("[INFO] Database closed"), 1u) << log();
            EXPECT_EQ(queryText(databaseFile().string(), "PRAGMA integrity_check;"), "ok");
        }
        std::set<pid_t> left = liveChildrenOf(::getpid());
        for (pid_t earlier : childrenBefore)
            left.erase(earlier);
        EXPECT_TRUE(left.empty()) << left.size() << " process(es) of the program still run, the first "
                                  << (left.empty() ? std::string() : readAll("/proc/" + std::to_string(*left.begin()) + "/cmdline"));
    }

    std::optional<double> loggedAt(const std::string& part) const { return ::loggedAt(log(), part); }

    std::string settings;
    std::set<pid_t> childrenBefore;
};

// Where a state is entered, and what asks for the close.
enum class State { SettingsOpen, ExportChooser, ImportChooser, TrayMenuOpen, ProbeHangs, HiddenToTray, PlayerHangs };
enum class Source { CloseBox, TrayExit, TrayMenuExit, Term, Int, Hup };

struct Row {
    const char* name;
    State state;
    Source source;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name;
}

class ProgramClose : public ProgramCloseBase, public testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        ProgramCloseBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::string openbox = testsupport::findOnPath("openbox");
        if (openbox.empty())
            GTEST_SKIP() << "openbox is not installed";
        std::filesystem::create_directories(scratch.path() / "wm");
        manager = std::make_unique<testsupport::WindowManager>(openbox, (scratch.path() / "wm").string());
        ASSERT_TRUE(manager->IsRunning()) << "openbox did not start";
        // A bus of the test's own, so that nothing is started on demand.
        bus = std::make_unique<testsupport::SessionBus>(scratch.path() / "bus", false);
        ASSERT_TRUE(bus->ok()) << bus->problem();
        extraEnvironment["DBUS_SESSION_BUS_ADDRESS"] = bus->address();
    }

    // A status-notifier panel shows the icon; the older tray is not there.
    void offerPanel()
    {
        panel = std::make_unique<testsupport::FakeStatusNotifierWatcher>(bus->address(), true);
        ASSERT_TRUE(panel->ok()) << panel->problem();
        settings += "HideToTray=1\n";
    }

    // An XEmbed tray shows the icon; no panel is there.
    void offerXEmbedTray()
    {
        std::filesystem::create_directories(scratch.path() / "tray");
        tray = std::make_unique<testsupport::XEmbedTray>((scratch.path() / "tray").string());
        if (!tray->IsRunning())
            GTEST_SKIP() << "trayer is not installed";
        settings += "HideToTray=1\n";
    }

    // A target whose probe the silent server holds until its time-out.
    void watchSilentServer() { prepareDatabase(loopbackTarget(silent.port(), true)); }

    // An audio player first on PATH that ignores SIGTERM, and tells its pid.
    void installStubbornPlayer()
    {
        const auto bin = scratch.path() / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "pw-play") << "#!/bin/sh\n"
                                       << "trap '' TERM\n"
                                       << "echo $$ > '" << playerPidFile().string() << "'\n"
                                       << "exec /bin/sleep 1000\n";
        std::filesystem::permissions(bin / "pw-play", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        extraEnvironment["PATH"] = bin.string() + ":" + (path ? path : "/usr/bin:/bin");
    }
    std::filesystem::path playerPidFile() const { return scratch.path() / "player.pid"; }

    void prepare(State state)
    {
        switch (state) {
        case State::SettingsOpen:
        case State::ExportChooser:
        case State::ImportChooser:
            prepareDatabase(loopbackTarget(9, false));
            break;
        case State::TrayMenuOpen:
            prepareDatabase(loopbackTarget(9, false));
            offerXEmbedTray();
            break;
        case State::ProbeHangs:
            watchSilentServer();
            break;
        case State::HiddenToTray:
            prepareDatabase(loopbackTarget(9, false));
            break;
        case State::PlayerHangs:
            watchSilentServer();
            installStubbornPlayer();
            break;
        }
    }

    // The sidebar's Settings button stands at its foot; the dialog built
    // here is laid out as the program's is, from its foot up (the headings
    // above may take another height in the program's font).
    wxPoint settingsButtonSpot(Window settingsWindow, const wxString& label)
    {
        AppConfig config((scratch.path() / "model.conf").string());
        ui::SettingsWindow model(nullptr, &config);
        const auto* found = testsupport::findChild<ui::ThemedButton>(
            &model, [&](ui::ThemedButton* button) { return button->GetLabel() == label; });
        EXPECT_NE(found, nullptr) << label;
        if (!found)
            return {};
        const wxPoint centre = testsupport::centreInTopLevel(found);
        return {centre.x, desktop.sizeOf(settingsWindow).second - (model.GetClientSize().y - centre.y)};
    }
    std::optional<Window> openSettings(pid_t pid, Window frame)
    {
        std::optional<Window> settingsWindow;
        untilTrue([&] { desktop.click(frame, 55, desktop.sizeOf(frame).second - 22); },
                  [&] { return (settingsWindow = waitForDialog(pid, "Settings", 1s)).has_value(); });
        return settingsWindow;
    }
    // Presses a button of the open settings, which then ends.
    void pressInSettings(pid_t pid, Window settingsWindow, const wxString& label)
    {
        const wxPoint spot = settingsButtonSpot(settingsWindow, label);
        ASSERT_TRUE(untilTrue([&] { desktop.press(settingsWindow, spot.x, spot.y, 1); },
                              [&] { return desktop.windowsOf(pid).count(settingsWindow) == 0; }))
            << "the settings stayed open";
    }

    // The popup menu of the icon in the XEmbed tray, opened with a right
    // click on the icon: the new window straight under the root.
    void openTrayMenu()
    {
        ASSERT_TRUE(waitFor([&] { return tray->HasDockedIcon(); }, kStartLimit)) << "the icon never docked\n"
                                                                               << log();
        const Window icon = tray->DockedIcon();
        const auto before = desktop.mappedTopWindows();
        ASSERT_TRUE(untilTrue([&] { rightClick(icon); },
                              [&] { return (trayMenu = newTopWindow(before)).has_value(); }))
            << "the menu did not open";
    }
    void rightClick(Window window)
    {
        const auto [width, height] = desktop.sizeOf(window);
        desktop.press(window, width / 2, height / 2, 3);
    }

    void enter(State state, pid_t pid, Window frame)
    {
        switch (state) {
        case State::SettingsOpen:
            ASSERT_TRUE(openSettings(pid, frame)) << "the settings did not open";
            break;
        case State::ExportChooser: {
            const auto settingsWindow = openSettings(pid, frame);
            ASSERT_TRUE(settingsWindow) << "the settings did not open";
            ASSERT_NO_FATAL_FAILURE(pressInSettings(pid, *settingsWindow, _("Export...")));
            ASSERT_TRUE(waitForDialog(pid, "Export hosts and services")) << "no file chooser";
            break;
        }
        case State::ImportChooser: {
            const auto settingsWindow = openSettings(pid, frame);
            ASSERT_TRUE(settingsWindow) << "the settings did not open";
            ASSERT_NO_FATAL_FAILURE(pressInSettings(pid, *settingsWindow, _("Import...")));
            // Its question first, under the chooser's title.
            const auto question = waitForDialog(pid, "Import hosts and services");
            ASSERT_TRUE(question) << "no question before the import";
            ASSERT_TRUE(untilTrue([&] { answerYes(*question); },
                                  [&] { return desktop.windowsOf(pid).count(*question) == 0; }));
            ASSERT_TRUE(waitForDialog(pid, "Import hosts and services")) << "no file chooser";
            break;
        }
        case State::TrayMenuOpen:
            ASSERT_NO_FATAL_FAILURE(openTrayMenu());
            break;
        case State::ProbeHangs:
        case State::PlayerHangs:
            ASSERT_TRUE(waitFor([&] { return silent.accepted() > 0; }, kStartLimit)) << "the probe never came";
            if (state == State::PlayerHangs) {
                ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(playerPidFile()); }, kStartLimit))
                    << "no alarm played\n"
                    << log();
            }
            break;
        case State::HiddenToTray: {
            const auto gone = [&] { return titledWindows(pid).empty(); };
            for (int attempt = 0; attempt < 5 && !gone(); ++attempt) {
                desktop.iconify(frame);
                waitFor(gone, 5s);
            }
            ASSERT_TRUE(gone()) << "minimising did not hide the window";
            ASSERT_TRUE(waitFor([&] { return desktop.managedState(frame) == 0; }, 20s)) << "only minimised";
            break;
        }
        }
    }

    // The program's windows with a title of their own: not the tray's icon
    // or its tooltip, which carry the program's name.
    std::map<Window, std::string> titledWindows(pid_t pid)
    {
        std::map<Window, std::string> found = desktop.windowsOf(pid);
        std::erase_if(found, [](const auto& entry) { return entry.second == "tallowbrook"; });
        return found;
    }

    void clickPanelExit()
    {
        ASSERT_TRUE(panel->clickMenuEntry(testsupport::kPanelExitEntry, {})) << panel->lastError();
    }

    // The quit question, asked from the main loop only: by the time it is
    // up, every other window but the main one is gone. Yes is clicked.
    void answerQuitFromTheMainLoop(pid_t pid, Window frame)
    {
        const auto question = waitForDialog(pid, "Quit Tallowbrook");
        ASSERT_TRUE(question) << "no quit question\n" << log();
        EXPECT_EQ(titledWindows(pid), (std::map<Window, std::string>{{frame, "Tallowbrook"},
                                                                          {*question, "Quit Tallowbrook"}}))
            << "the question came while another loop ran";
        if (trayMenu) {
            EXPECT_FALSE(desktop.mappedTopWindows().count(*trayMenu)) << "the menu stayed open";
        }
        ASSERT_TRUE(untilTrue([&] { answerYes(*question); },
                              [&] { return hasEnded(pid) || desktop.windowsOf(pid).count(*question) == 0; }));
    }

    // Asks for the close; returns when it has gone ahead.
    void ask(Source source, pid_t pid, Window frame)
    {
        switch (source) {
        case Source::CloseBox:
            desktop.askToClose(frame);
            ASSERT_NO_FATAL_FAILURE(answerQuitFromTheMainLoop(pid, frame));
            break;
        case Source::TrayExit:
            ASSERT_NO_FATAL_FAILURE(clickPanelExit());
            ASSERT_NO_FATAL_FAILURE(answerQuitFromTheMainLoop(pid, frame));
            break;
        case Source::TrayMenuExit: {
            // Restore, a separator, Exit: the last row.
            // The menu holds the keyboard: Up selects its last item, Exit. A
            // click could come before the menu takes the pointer and end it.
            ASSERT_TRUE(untilTrue(
                [&] {
                    desktop.pressKey(XK_Up);
                    desktop.pressKey(XK_Return);
                },
                [&] { return desktop.mappedTopWindows().count(*trayMenu) == 0; }))
                << "the menu stayed open";
            ASSERT_NO_FATAL_FAILURE(answerQuitFromTheMainLoop(pid, frame));
            break;
        }
        case Source::Term:
            ASSERT_EQ(::kill(pid, SIGTERM), 0);
            break;
        case Source::Int:
            ASSERT_EQ(::kill(pid, SIGINT), 0);
            break;
        case Source::Hup:
            ASSERT_EQ(::kill(pid, SIGHUP), 0);
            break;
        }
    }

    std::unique_ptr<testsupport::WindowManager> manager;
    std::unique_ptr<testsupport::SessionBus> bus;
    std::unique_ptr<testsupport::FakeStatusNotifierWatcher> panel;
    std::unique_ptr<testsupport::XEmbedTray> tray;
    std::optional<Window> trayMenu;
    probetest::TcpServer silent{[](const probetest::Connection& connection) { connection.holdSilently(); }};
};

TEST_P(ProgramClose, EndsCleanly)
{
    const Row& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(prepare(row.state));
    if (IsSkipped())
        return;
    if (row.source == Source::TrayExit || row.state == State::HiddenToTray) {
        ASSERT_NO_FATAL_FAILURE(offerPanel());
    }
    const pid_t pid = startProgram();
    ASSERT_GT(pid, 0);
    const auto frame = desktop.waitForTitledWindow(pid, "Tallowbrook", kStartLimit);
    ASSERT_TRUE(frame) << output();
    if (panel) {
        ASSERT_TRUE(waitFor([&] { return !panel->registeredItems().empty(); }, kStartLimit)) << "no item";
    }
    ASSERT_NO_FATAL_FAILURE(enter(row.state, pid, *frame));

    ASSERT_NO_FATAL_FAILURE(ask(row.source, pid, *frame));
    const auto wentAhead = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> windowGone;
    if (row.state == State::ProbeHangs) {
        ASSERT_TRUE(waitFor([&] { return titledWindows(pid).empty(); }, kCloseLimit));
        windowGone = std::chrono::steady_clock::now();
    }
    ASSERT_NO_FATAL_FAILURE(expectCleanEnd(pid, kCloseLimit - (std::chrono::steady_clock::now() - wentAhead)));
    if (windowGone) {
        // The probe began just before the close: its time-out still had
        // seconds to run when the window left the screen.
        EXPECT_GE(std::chrono::steady_clock::now() - *windowGone, 1s)
            << "the window stayed on the screen until the probe had ended";
    }
    EXPECT_NE(readAll(configFile()).find("Maximized="), std::string::npos) << "no geometry stored";
    if (row.state != State::ProbeHangs) {
        // Nothing waits between the stop and the end: not the deletion of a
        // hidden window for a timer's next turn (up to 5 s).
        const auto stopped = loggedAt("Scan scheduler stopped");
        const auto closed = loggedAt("Database closed");
        ASSERT_TRUE(stopped && closed) << log();
        EXPECT_LT(*closed - *stopped, 1.5) << log();
    }
    if (row.state == State::PlayerHangs) {
        const pid_t player = std::stoi(readAll(playerPidFile()));
        EXPECT_NE(::kill(player, 0), 0) << "the alarm player outlived the program";
    }
}

const Row kRows[] = {
    {"SettingsOpen_TrayExit", State::SettingsOpen, Source::TrayExit},
    {"SettingsOpen_Sigterm", State::SettingsOpen, Source::Term},
    {"ExportChooser_Sigterm", State::ExportChooser, Source::Term},
    {"ExportChooser_Sigint", State::ExportChooser, Source::Int},
    {"ExportChooser_Sighup", State::ExportChooser, Source::Hup},
    {"ExportChooser_TrayExit", State::ExportChooser, Source::TrayExit},
    {"ImportChooser_Sigterm", State::ImportChooser, Source::Term},
    {"TrayMenuOpen_Sigterm", State::TrayMenuOpen, Source::Term},
    {"TrayMenuOpen_ItsExit", State::TrayMenuOpen, Source::TrayMenuExit},
    {"ProbeHangs_CloseBox", State::ProbeHangs, Source::CloseBox},
    {"HiddenToTray_Sigterm", State::HiddenToTray, Source::Term},
    {"HiddenToTray_TrayExit", State::HiddenToTray, Source::TrayExit},
    {"PlayerHangs_Sigterm", State::PlayerHangs, Source::Term},
    {"PlayerHangs_CloseBox", State::PlayerHangs, Source::CloseBox},
};

INSTANTIATE_TEST_SUITE_P(StateAndSource, ProgramClose, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A termination signal while the program starts: when the toolkit is still
// coming up (held back until the handlers are in place), as soon as they
// are, and once the database is open. The start ends there, with what was
// opened closed again, and exit status 0.
enum class Moment { ToolkitStarting, HandlersInPlace, DatabaseOpen };

struct StartRow {
    const char* name;
    Moment moment;
    int signal;
};

std::ostream& operator<<(std::ostream& out, const StartRow& row)
{
    return out << row.name;
}

class ProgramStartSignal : public ProgramCloseBase, public testing::WithParamInterface<StartRow> {};

TEST_P(ProgramStartSignal, EndsTheStartCleanly)
{
    const StartRow& row = GetParam();
    prepareDatabase(loopbackTarget(9, false));
    const pid_t pid = startProgram();
    ASSERT_GT(pid, 0);
    switch (row.moment) {
    case Moment::ToolkitStarting: {
        // A few milliseconds only: looked at without a pause.
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (!hasEnded(pid) && !inSignalMask(pid, "SigBlk", row.signal) && std::chrono::steady_clock::now() < deadline) {
        }
        ASSERT_TRUE(inSignalMask(pid, "SigBlk", row.signal)) << "never seen held back";
        break;
    }
    case Moment::HandlersInPlace:
        ASSERT_TRUE(waitFor([&] { return hasEnded(pid) || inSignalMask(pid, "SigCgt", row.signal); }, kStartLimit));
        break;
    case Moment::DatabaseOpen:
        ASSERT_TRUE(waitForLog("database opened", 1, kStartLimit)) << output();
        break;
    }
    ASSERT_FALSE(hasEnded(pid)) << output();
    ASSERT_EQ(::kill(pid, row.signal), 0);
    // The scheduler may have started before the signal was taken.
    expectCleanEnd(pid, kStartLimit, false);
}

const StartRow kStartRows[] = {
    {"ToolkitStarting_Sigterm", Moment::ToolkitStarting, SIGTERM},
    {"ToolkitStarting_Sigint", Moment::ToolkitStarting, SIGINT},
    {"HandlersInPlace_Sigterm", Moment::HandlersInPlace, SIGTERM},
    {"HandlersInPlace_Sighup", Moment::HandlersInPlace, SIGHUP},
    {"DatabaseOpen_Sigterm", Moment::DatabaseOpen, SIGTERM},
};

INSTANTIATE_TEST_SUITE_P(Moments, ProgramStartSignal, testing::ValuesIn(kStartRows),
                         [](const testing::TestParamInfo<StartRow>& info) { return std::string(info.param.name); });

} // namespace
