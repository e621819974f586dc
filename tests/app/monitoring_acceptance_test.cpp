// The program tried as a user would try it: a server of their own watched
// through its real executable, from the first answer through an outage and
// back, and a close while probes run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <wx/textctrl.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "core/target_store.h"
#include "platform/loopback_servers.h"
#include "ui/controls/themed_button.h"
#include "ui/controls/themed_choice.h"
#include "ui/controls/themed_list_box.h"
#include "ui/dialogs/add_target_window.h"
#include "support/gui/gui_environment.h"
#include "support/gui/program_fixture.h"
#include "support/gui/session_bus.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Desktop;
using testsupport::rgb;
using testsupport::waitFor;

// The shortest scan period a user can set.
constexpr int kScanPeriod = 30;
// A pass of one probe that times out (5 s) comes within a period and a bit.
constexpr auto kPassLimit = std::chrono::seconds(kScanPeriod + 15);

const std::string kProbeLine = "Scan probe: 127.0.0.1 / Own HTTP => status=";

// An HTTP server the test can make stop answering: connections are still
// taken, but nothing comes back, which the probe reports as a timeout, the
// one outcome that counts as down.
class SwitchableHttpServer {
public:
    SwitchableHttpServer()
        : server([this](const probetest::Connection& connection) {
              connection.readRequestHead();
              if (answering)
                  connection.sendText("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
              else
                  connection.holdSilently();
          })
    {
    }
    std::uint16_t port() const { return server.port(); }
    std::atomic<bool> answering{true};

private:
    probetest::TcpServer server;
};

class MonitoringAcceptance : public testsupport::ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The first theme, as the program starts with it; the colours of a
        // service card's value are read from the same theme here.
        std::ofstream(configFile()) << "[General]\nTheme=0\nScanPeriod=" << kScanPeriod
                                    << "\nAlarmMode=1\nOsNotifications=1\n";
        extraEnvironment["NO_AT_BRIDGE"] = "1";
        const appearance::Theme* theme = appearance::currentTheme();
        ASSERT_NE(theme, nullptr);
        errorColour = rgb(theme->error());
        // The first service card has the first accent kind; its value is
        // drawn in the accent lightened or darkened for legibility.
        valueColour = rgb(appearance::scaleSaturation(theme->accent(0), appearance::saturationLevel() / 11.0)
                              .ChangeLightness(theme->isDark() ? 135 : 80));
    }

    // Waits until the window shows `wanted`, saving what it showed last.
    bool waitForPicture(Window window, const std::string& name,
                        const std::function<bool(const Desktop::Picture&)>& wanted)
    {
        Desktop::Picture last;
        const bool seen = waitFor(
            [&] {
                last = desktop.capture(window);
                return wanted(last);
            },
            20s);
        savePicture(last, name);
        return seen;
    }

    // Where the add dialog's parts lie, from one built here on a copy of the
    // catalogue the program will load.
    struct AddTargetSpots {
        wxPoint hostField, catalogueChoice, addButton, okButton;
        wxRect servicesList;
        int serviceRow = 0;
        int serviceCount = 0;
    };
    AddTargetSpots addTargetSpots(const Service& service)
    {
        const auto copy = scratch.path() / "model.db";
        std::filesystem::copy_file(databaseFile(), copy);
        auto db = std::make_shared<DatabaseManager>();
        EXPECT_TRUE(db->open(copy.string()));
        TargetStore::instance().setDatabase(db);
        AddTargetSpots spots;
        const auto& services = TargetStore::instance().services();
        spots.serviceCount = static_cast<int>(services.size());
        spots.serviceRow = static_cast<int>(std::find(services.begin(), services.end(), service) - services.begin());
        EXPECT_LT(spots.serviceRow, spots.serviceCount);
        ui::AddTargetWindow model(nullptr);
        const auto button = [&](const wxString& label) {
            const auto* found =
                testsupport::findChild<ui::ThemedButton>(&model, [&](ui::ThemedButton* b) { return b->GetLabel() == label; });
            EXPECT_NE(found, nullptr) << label;
            return found ? testsupport::centreInTopLevel(found) : wxPoint();
        };
        spots.addButton = button(_("Add"));
        spots.okButton = button(_("OK"));
        const auto* host = testsupport::findChild<wxTextCtrl>(&model, [](wxTextCtrl*) { return true; });
        const auto* choice = testsupport::findChild<ui::ThemedChoice>(
            &model, [&](ui::ThemedChoice* c) { return static_cast<int>(c->GetCount()) == spots.serviceCount; });
        const auto* list = testsupport::findChild<ui::ThemedListBox>(&model, [](ui::ThemedListBox*) { return true; });
        EXPECT_TRUE(host && choice && list);
        if (list) {
            const wxPoint middle = testsupport::centreInTopLevel(list);
            // Inside its frame, which is drawn in a colour of its own.
            spots.servicesList =
                wxRect(middle - wxPoint(list->GetSize().x / 2, list->GetSize().y / 2), list->GetSize()).Deflate(4);
        }
        if (host && choice) {
            spots.hostField = testsupport::centreInTopLevel(host);
            spots.catalogueChoice = testsupport::centreInTopLevel(choice);
        }
        db->close();
        return spots;
    }

    // The user's way: the sidebar's "Add target", the service picked from
    // the catalogue and added, the host typed, OK.
    void addTarget(pid_t pid, Window frame, const AddTargetSpots& spots, const std::string& host)
    {
        std::optional<Window> dialog;
        ASSERT_TRUE(clickUntil(frame, wxPoint(kSidebarWidth / 2, desktop.sizeOf(frame).second - 67),
                               [&] { return (dialog = waitForDialog(pid, "Add New Target", 0s)).has_value(); },
                               "acceptance-add-target-not-opened"))
            << "the add dialog did not open";
        pickFromChoice(*dialog, spots.catalogueChoice, spots.serviceRow, spots.serviceCount);
        ASSERT_FALSE(HasFatalFailure());
        // The new target's list of services starts empty: Add has taken
        // once a row shows in it.
        const wxRect& list = spots.servicesList;
        ASSERT_TRUE(testsupport::textInk(desktop.capture(*dialog), list.x, list.y, list.width, list.height).empty());
        ASSERT_TRUE(clickUntil(
            *dialog, spots.addButton,
            [&] {
                return !testsupport::textInk(desktop.capture(*dialog), list.x, list.y, list.width, list.height).empty();
            },
            "acceptance-add-service-not-taken"))
            << "the service was not added";
        // Typing reaches the field once it has the focus; the dialog says so
        // with its warning when the host stayed empty, and it is typed again.
        const bool closed = untilTrue(
            [&] {
                if (const auto warning = waitForDialog(pid, "No hostname", 0s)) {
                    clickBoxButton(*warning, ui::MessageDialog::Warning, wxID_OK);
                    waitUntilGone(pid, *warning);
                }
                desktop.focus(*dialog);
                desktop.click(*dialog, spots.hostField.x, spots.hostField.y);
                // Keys sent before the toolkit has moved its focus to the field are lost.
                std::this_thread::sleep_for(500ms);
                desktop.pressKey(XK_a, true);
                desktop.type(host);
                desktop.click(*dialog, spots.okButton.x, spots.okButton.y);
            },
            [&] { return desktop.windowsOf(pid).count(*dialog) == 0; });
        if (!closed)
            saveScreen("acceptance-add-target-stuck");
        ASSERT_TRUE(closed) << "the add dialog stayed open";
    }
    static constexpr int kSidebarWidth = 220;

    // The service cards fill the upper half of the window; the adapter cards
    // below draw their "Unavailable" in the same colours.
    static std::size_t cardPixels(const Desktop::Picture& picture, std::uint32_t colour)
    {
        return picture.count(colour, 0, picture.height / 2);
    }

    // A latency such as "1 ms" in the value colour covers several hundred
    // pixels, the "--" of a card without a result under a hundred; "timeout"
    // in the error colour covers more, the chart's gap marks far fewer.
    static constexpr std::size_t kValueText = 250;

    std::uint32_t errorColour = 0;
    std::uint32_t valueColour = 0;
};

} // namespace

TEST_F(MonitoringAcceptance, ServerGoingSilentGivesOneOutageAlarmAndTheCardFollowsItBack)
{
    testsupport::SessionBus bus(scratch.path() / "bus");
    ASSERT_TRUE(bus.ok()) << bus.problem();
    extraEnvironment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    SwitchableHttpServer server;
    // The user's server is in the catalogue; the one host listed is not
    // probed (and keeps the example hosts out).
    Service own = makeHttpService("Own HTTP", server.port(), 200);
    Target placeholder = loopbackTarget(9, false);
    placeholder.hostname = "localhost";
    prepareDatabase({placeholder}, {own});
    const AddTargetSpots spots = addTargetSpots(own);

    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    ASSERT_NO_FATAL_FAILURE(addTarget(pid, *window, spots, "127.0.0.1"));

    // Up: the first pass answers and the card shows the latency.
    ASSERT_TRUE(waitForLog(kProbeLine + "0 ", 1, kPassLimit)) << log();
    EXPECT_TRUE(waitForPicture(*window, "acceptance-answering", [&](const Desktop::Picture& p) {
        return cardPixels(p, valueColour) >= kValueText && cardPixels(p, errorColour) < kValueText;
    })) << "the card shows no latency";

    // Down: the next pass times out, the card fails and the alarm comes.
    server.answering = false;
    ASSERT_TRUE(waitForLog(kProbeLine + "1 ", 1, kPassLimit)) << log();
    ASSERT_TRUE(waitForLog("[WARN] outage: 127.0.0.1 / Own HTTP", 1, 10s)) << log();
    EXPECT_TRUE(waitFor([&] { return bus.notificationCount() >= 1; }, 10s)) << bus.notifications();
    EXPECT_NE(bus.notifications().find("127.0.0.1"), std::string::npos) << bus.notifications();
    EXPECT_TRUE(waitForPicture(*window, "acceptance-outage", [&](const Desktop::Picture& p) {
        return cardPixels(p, errorColour) >= kValueText;
    })) << "the card does not fail";

    // Up again: the outage ends with the next answer.
    server.answering = true;
    ASSERT_TRUE(waitForLog(kProbeLine + "0 ", 2, kPassLimit)) << log();
    EXPECT_TRUE(waitForPicture(*window, "acceptance-recovered", [&](const Desktop::Picture& p) {
        return cardPixels(p, valueColour) >= kValueText && cardPixels(p, errorColour) < kValueText;
    })) << "the card stays failed";

    EXPECT_EQ(countInLog("[WARN] outage: "), 1u) << log();
    EXPECT_EQ(bus.notificationCount(), 1u) << bus.notifications();
    closeAndExpectCleanExit(pid, *window);
}

// The close stops the scheduler while a probe hangs on a silent server; the
// process ends within the probe's time-out and leaves a sound database.
TEST_F(MonitoringAcceptance, CloseWithProbesRunningEndsPromptlyAndLeavesTheDatabaseIntact)
{
    probetest::TcpServer silent([](const probetest::Connection& connection) { connection.holdSilently(); });
    SwitchableHttpServer answering;
    Target second = loopbackTarget(answering.port(), true);
    second.hostname = "localhost";
    prepareDatabase({loopbackTarget(silent.port(), true), second});

    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    ASSERT_TRUE(waitFor([&] { return silent.accepted() > 0; }, kPassLimit)) << "the probe never came";
    ASSERT_TRUE(waitForLog("Scan probe: localhost / HTTP => status=0 ", 1, kPassLimit)) << log();

    closeMainWindow(pid, *window);
    const auto status = waitForExit(pid, 30s);
    ASSERT_TRUE(status.has_value()) << "the close hung on the probe";
    EXPECT_EQ(*status, 0) << output();
    EXPECT_NE(log().find("Scan scheduler stopped"), std::string::npos) << log();
    EXPECT_EQ(testsupport::queryText(databaseFile().string(), "PRAGMA integrity_check;"), "ok");
}
