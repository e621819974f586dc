// The main frame as the program builds it: its window tree, size, colours,
// labels, the results event, the close and the notification-area icon.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "appearance/app_icon.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "core/app_config.h"
#include "core/database_manager.h"
#include "core/languages.h"
#include "core/network_adapter.h"
#include "core/scan_result.h"
#include "core/service.h"
#include "core/target.h"
#include "core/target_store.h"
#include "platform/gtk/title_bar_attributes.h"
#include "scan/scan_scheduler.h"
#include "support/core/database_test_support.h"
#include "support/core/scratch_folder.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "ui/controls/circle_icon_button.h"
#include "ui/controls/pager_arrow_button.h"
#include "ui/controls/sidebar_action_button.h"
#include "ui/main/card_page_view.h"
#include "ui/main/host_list_panel.h"
#include "ui/main/main_frame.h"
#include "ui/main/metric_card.h"
#include "ui/main/tray_icon.h"

namespace {

constexpr int kLightTheme = 0;
constexpr int kDarkTheme = 1;

Target watched(const std::string& host, const std::string& group)
{
    Target target;
    target.hostname = host;
    target.ipAddress = "10.0.0.1";
    target.group = group;
    target.services.push_back(Service("ICMP", Protocol::ICMP, 0, true));
    target.services.push_back(Service("HTTPS", Protocol::HTTPS, 443, true));
    return target;
}

ScanResult resultFor(const std::string& host, ScanStatus status)
{
    ScanResult result;
    result.hostname = host;
    result.svcName = "ICMP";
    result.protocol = Protocol::ICMP;
    result.status = status;
    result.latencyMs = status == ScanStatus::Available ? 12 : -1;
    result.scannedAt = 1700000000;
    return result;
}

void emptyStore()
{
    TargetStore& store = TargetStore::instance();
    while (store.targetCount() > 0)
        store.removeTarget(0);
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        emptyStore();
        config = std::make_shared<AppConfig>(wxString::FromUTF8(scratch.file("tallowbrook.conf")));
        // No desktop notifications from the outages the tests make.
        config->setOsNotifications(false);
        // No session bus: the system tray alone, as the tests say.
        ui::TrayIcon::SetBusAddressForTesting(std::string());
        previousTheme = appearance::currentThemeIndex();
        previousSaturation = appearance::saturationLevel();
    }

    void TearDown() override
    {
        if (scheduler)
            scheduler->stop();
        if (frame)
            frame->Destroy();
        testsupport::pumpEvents();
        scheduler.reset();
        ui::TrayIcon::SetAvailableForTesting(std::nullopt);
        ui::TrayIcon::SetBusAddressForTesting(std::nullopt);
        appearance::selectTheme(previousTheme);
        appearance::setSaturationLevel(previousSaturation);
        appearance::setBloomEnabled(true);
        appearance::setBoldBordersEnabled(true);
        emptyStore();
    }

    MainFrame* makeFrame()
    {
        frame = new MainFrame(config.get(), database);
        frame->Show();
        testsupport::pumpEvents();
        return frame;
    }

    // A scheduler that never probes: the test posts results through it.
    ScanScheduler& attachScheduler()
    {
        scheduler = std::make_unique<ScanScheduler>(config, database, frame.get());
        scheduler->setAutomaticTicks(false);
        frame->SetScheduler(scheduler.get());
        return *scheduler;
    }

    void deliver(const std::vector<ScanResult>& batch)
    {
        for (const ScanResult& result : batch)
            scheduler->postResult(result);
        testsupport::pumpEvents();
    }

    testsupport::ScratchFolder scratch;
    std::shared_ptr<AppConfig> config;
    std::shared_ptr<DatabaseManager> database = std::make_shared<DatabaseManager>();
    std::unique_ptr<ScanScheduler> scheduler;
    wxWeakRef<MainFrame> frame;
    int previousTheme = 0;
    int previousSaturation = 8;
};

} // namespace

TEST_F(MainFrameTest, EmptyStoreGivesAnEmptyListAndNoCards)
{
    makeFrame();
    EXPECT_TRUE(frame->GetTargets().empty());
    EXPECT_TRUE(frame->GetHostList()->GetTargets().empty());
    EXPECT_TRUE(frame->GetCardPages()->GetCards().empty());
    EXPECT_TRUE(frame->GetServiceCards().empty());
    EXPECT_EQ(frame->GetUptimeCard(), nullptr);
}

TEST_F(MainFrameTest, StoredSelectionPicksTheInitialTarget)
{
    for (const char* host : {"alpha.example", "beta.example", "gamma.example"})
        ASSERT_TRUE(TargetStore::instance().addTarget(watched(host, "")));
    config->setSelectedHost("beta.example");
    makeFrame();
    EXPECT_EQ(frame->GetTargets().size(), 3u);
    EXPECT_EQ(frame->GetHostList()->GetTargets().size(), 3u);
    EXPECT_EQ(frame->GetHostList()->GetSelected(), 1u);
}

TEST_F(MainFrameTest, WithoutAdaptersBothCardsSaySoAndBothArrowsAreDisabled)
{
    makeFrame();
    const wxString noAdapter = _("no active network adapter");
    EXPECT_EQ(frame->GetInterfaceCard()->GetDetail(), noAdapter);
    EXPECT_EQ(frame->GetNetworkCard()->GetDetail(), noAdapter);
    EXPECT_EQ(frame->GetInterfaceCard()->GetValue(), _("Unavailable"));
    EXPECT_FALSE(frame->GetPrevAdapterButton()->IsEnabled());
    EXPECT_FALSE(frame->GetNextAdapterButton()->IsEnabled());
}

TEST_F(MainFrameTest, ClientSizeIsTheDefaultAndTheMinimumIsTheFittingSize)
{
    makeFrame();
    const wxSize fitting = frame->GetSizer()->ComputeFittingClientSize(frame.get());
    EXPECT_EQ(frame->GetMinClientSize(), fitting);
    EXPECT_LE(fitting.x, 1280);
    EXPECT_LE(fitting.y, 780);
    EXPECT_EQ(frame->GetClientSize(), wxSize(1280, 780));
}

TEST_F(MainFrameTest, ApplyThemeStoresTheFourAppearanceSettingsAndColoursTheTitleBar)
{
    struct Case {
        int theme;
        int saturation;
        bool bloom;
        bool boldBorders;
    };
    const Case cases[] = {{3, 5, false, true}, {kDarkTheme, 11, true, false}, {kLightTheme, 0, false, false}};
    makeFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        appearance::selectTheme(c.theme);
        appearance::setSaturationLevel(c.saturation);
        appearance::setBloomEnabled(c.bloom);
        appearance::setBoldBordersEnabled(c.boldBorders);
        platform::recordTitleBarRequests(frame.get());
        frame->ApplyTheme();

        AppConfig stored(config->getPath());
        stored.load();
        EXPECT_EQ(stored.getTheme(), c.theme);
        EXPECT_EQ(stored.getSaturation(), c.saturation);
        EXPECT_EQ(stored.getBloom(), c.bloom);
        EXPECT_EQ(stored.getBoldBorders(), c.boldBorders);

        const appearance::Theme* theme = appearance::currentTheme();
        EXPECT_EQ(frame->GetBackgroundColour(), theme->background());
        EXPECT_EQ(frame->GetVersionLabel()->GetForegroundColour(), theme->mutedText());
        const auto requests = platform::titleBarRequests(frame.get());
        ASSERT_EQ(requests.size(), 4u);
        EXPECT_EQ(requests[0].attribute, platform::kTitleBarDarkMode);
        EXPECT_EQ(requests[0].value, theme->isDark() ? 1u : 0u);
        EXPECT_EQ(requests[1].value, platform::titleBarColourValue(theme->sidebarBackground()));
        EXPECT_EQ(requests[2].value, platform::titleBarColourValue(theme->text()));
        EXPECT_EQ(requests[3].value, platform::titleBarColourValue(theme->sidebarBackground()));
    }
}

// German after English, then Ukrainian after German: a text kept from the
// language before shows as English, then as German.
TEST_F(MainFrameTest, RelabelFollowsALanguageSwitch)
{
    ASSERT_TRUE(TargetStore::instance().addTarget(watched("alpha.example", "Servers")));
    ASSERT_TRUE(TargetStore::instance().addTarget(watched("beta.example", "")));
    makeFrame();
    // First no adapter at all, then one whose counters cannot be read.
    std::vector<NetworkAdapter> listed;
    frame->SetAdapterSource([&listed] { return listed; },
                            [](const NetworkAdapter&) { return InterfaceCounters{0, 0, false}; });
    NetworkAdapter gone;
    gone.name = "eth0";
    gone.ipv4Address = "192.0.2.7";
    gone.luid = 2;
    gone.valid = true;
    for (const std::vector<NetworkAdapter>& adapters : {std::vector<NetworkAdapter>{}, {gone}}) {
        listed = adapters;
        frame->RefreshAdapters();
        for (const char* code : {"de", "uk", "en"}) {
            SCOPED_TRACE(std::string(code) + (adapters.empty() ? ", no adapter" : ", adapter gone"));
            ASSERT_EQ(applyLanguage(code), code);
            frame->Relabel();
            EXPECT_EQ(frame->GetSettingsButton()->GetCaption(), _("Settings"));
            EXPECT_EQ(frame->GetColorsButton()->GetCaption(), _("Colors"));
            EXPECT_EQ(frame->GetAddTargetButton()->GetCaption(), _("Add target"));
            EXPECT_EQ(frame->GetLogButton()->GetToolTipText(), _("Application log"));
            EXPECT_EQ(frame->GetHelpButton()->GetToolTipText(), _("Help"));
            EXPECT_EQ(frame->GetAboutButton()->GetToolTipText(), _("About Tallowbrook"));
            EXPECT_TRUE(frame->GetVersionLabel()->GetLabel().StartsWith(_("VERSION ")));
            EXPECT_EQ(frame->GetInterfaceCard()->GetTitle(), _("INTERFACE"));
            EXPECT_EQ(frame->GetNetworkCard()->GetTitle(), _("NETWORK INTERFACE"));

            const std::vector<ui::HostListPanel::Row>& rows = frame->GetHostList()->GetRows();
            ASSERT_EQ(rows.size(), 4u);
            EXPECT_EQ(rows[0].text, "SERVERS");
            EXPECT_EQ(rows[2].text, _("Ungrouped").Upper());

            EXPECT_EQ(frame->GetNetworkCard()->GetValue(), _("Unavailable"));
            if (adapters.empty()) {
                EXPECT_EQ(frame->GetInterfaceCard()->GetValue(), _("Unavailable"));
                EXPECT_EQ(frame->GetInterfaceCard()->GetDetail(), _("no active network adapter"));
                EXPECT_EQ(frame->GetNetworkCard()->GetDetail(), _("no active network adapter"));
            } else {
                EXPECT_EQ(frame->GetInterfaceCard()->GetValue(), "192.0.2.7");
                ASSERT_FALSE(frame->GetInterfaceCard()->GetRows().empty());
                EXPECT_EQ(frame->GetInterfaceCard()->GetRows()[0].first, _("Adapter"));
                EXPECT_EQ(frame->GetNetworkCard()->GetDetail(), _("adapter is no longer present"));
            }
        }
    }
    EXPECT_EQ(frame->GetSettingsButton()->GetCaption(), "Settings");
    applyLanguage("de");
    EXPECT_NE(_("Settings"), "Settings") << "the German catalogue was not loaded";
    applyLanguage("en");
}

// Each result batch is taken from the scheduler, so the next result posts a
// new event; the close stops the scheduler before the frame goes.
TEST_F(MainFrameTest, ResultBatchesAreTakenAndTheCloseStopsTheScheduler)
{
    ASSERT_TRUE(TargetStore::instance().addTarget(watched("alpha.example", "")));
    makeFrame();
    attachScheduler().start();
    EXPECT_EQ(frame->GetTrayStatus(), ui::NoResults);
    deliver({resultFor("alpha.example", ScanStatus::Available)});
    EXPECT_EQ(frame->GetTrayStatus(), ui::AllAnswering);
    deliver({resultFor("alpha.example", ScanStatus::Timeout)});
    EXPECT_EQ(frame->GetTrayStatus(), ui::Outage);
    EXPECT_TRUE(scheduler->takeResults().empty()) << "the frame left results behind";

    testsupport::modalDialogs().clear();
    testsupport::modalDialogs().answer(wxID_YES);
    EXPECT_TRUE(frame->Close());
    EXPECT_EQ(testsupport::modalDialogs().dialogs().size(), 1u) << "the quit question";
    EXPECT_FALSE(scheduler->isRunning());
    testsupport::pumpEvents();
    EXPECT_FALSE(frame) << "the frame was not destroyed";
}

// No notification area of any kind: nothing shown, no hiding, and the
// ERROR line once however often the appearance changes, with the one icon
// object kept rather than built anew at every change, and its icon kept
// installed for a tray that comes later.
TEST_F(MainFrameTest, WithoutATrayHostThereIsNoIconAndMinimisingDoesNotHide)
{
    ui::TrayIcon::SetAvailableForTesting(false);
    config->setHideToTray(true);
    auto& log = testsupport::LogCapture::instance();
    log.clear();
    makeFrame();
    ui::TrayIcon* icon = frame->GetTrayIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->IsInNotificationArea());
    EXPECT_TRUE(icon->IsIconInstalled());
    EXPECT_TRUE(log.contains("the notification area icon could not be set (size "));
    EXPECT_TRUE(log.contains("); minimizing to the tray is off"));

    for (int change = 0; change < 10; ++change) {
        appearance::setSaturationLevel(change);
        frame->ApplyTheme();
    }
    EXPECT_EQ(log.errors().size(), 1u) << "the line once while it keeps failing";
    EXPECT_EQ(frame->GetTrayIcon(), icon) << "the icon was built anew";

    wxIconizeEvent iconize(frame->GetId(), true);
    iconize.SetEventObject(frame.get());
    frame->ProcessWindowEvent(iconize);
    EXPECT_TRUE(frame->IsShown());

    // Once it succeeds, a later failure is told again.
    ui::TrayIcon::SetAvailableForTesting(true);
    frame->ApplyTheme();
    EXPECT_TRUE(icon->IsInNotificationArea());
    ui::TrayIcon::SetAvailableForTesting(false);
    frame->ApplyTheme();
    frame->ApplyTheme();
    EXPECT_EQ(log.errors().size(), 2u);
}

TEST_F(MainFrameTest, TrayIconHidesAndRestoresAndRepaintsOnlyOnAStatusChange)
{
    ui::TrayIcon::SetAvailableForTesting(true);
    config->setHideToTray(true);
    ASSERT_TRUE(TargetStore::instance().addTarget(watched("alpha.example", "")));
    makeFrame();
    attachScheduler();
    ui::TrayIcon* icon = frame->GetTrayIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->IsIconInstalled());
    const int painted = icon->GetIconSetCount();

    wxIconizeEvent iconize(frame->GetId(), true);
    iconize.SetEventObject(frame.get());
    frame->ProcessWindowEvent(iconize);
    EXPECT_FALSE(frame->IsShown());
    frame->RestoreFromTray();
    EXPECT_TRUE(frame->IsShown());

    // A step is a result batch, or (no status) the deletion of the target.
    struct Step {
        std::optional<ScanStatus> status;
        int repaints;  // expected count after this step, beyond the first paint
        int trayStatus;
    };
    const Step steps[] = {{ScanStatus::Available, 1, ui::AllAnswering}, {ScanStatus::Available, 1, ui::AllAnswering},
                          {ScanStatus::Timeout, 2, ui::Outage},          {ScanStatus::Timeout, 2, ui::Outage},
                          {ScanStatus::Available, 3, ui::AllAnswering},  {ScanStatus::Timeout, 4, ui::Outage},
                          {std::nullopt, 5, ui::AllAnswering}};
    for (const Step& step : steps) {
        if (step.status) {
            deliver({resultFor("alpha.example", *step.status)});
        } else {
            testsupport::modalDialogs().clear();
            testsupport::modalDialogs().answer(wxID_YES);
            frame->OnDeleteTarget(0);
            ASSERT_TRUE(frame->GetTargets().empty());
        }
        EXPECT_EQ(icon->GetIconSetCount(), painted + step.repaints);
        EXPECT_EQ(frame->GetTrayStatus(), step.trayStatus);
    }

    config->setHideToTray(false);
    frame->UpdateTrayIcon();
    EXPECT_EQ(frame->GetTrayIcon(), nullptr);
}

TEST_F(MainFrameTest, TrayExitRestoresAndClosesTheFrame)
{
    ui::TrayIcon::SetAvailableForTesting(true);
    config->setHideToTray(true);
    makeFrame();
    attachScheduler().start();
    frame->Hide();
    testsupport::modalDialogs().clear();
    testsupport::modalDialogs().answer(wxID_YES);
    wxCommandEvent exit(wxEVT_MENU, ui::TrayIcon::kExitId);
    frame->GetTrayIcon()->ProcessEvent(exit);
    EXPECT_FALSE(scheduler->isRunning());
    testsupport::pumpEvents();
    EXPECT_FALSE(frame);
}

TEST_F(MainFrameTest, ScreenshotsOnALightAndADarkTheme)
{
    for (const auto& target : {watched("alpha.example", "Office"), watched("beta.example", "Office"),
                               watched("gamma.example", "")})
        ASSERT_TRUE(TargetStore::instance().addTarget(target));
    makeFrame();
    for (int theme : {kLightTheme, kDarkTheme}) {
        appearance::selectTheme(theme);
        frame->ApplyTheme();
        EXPECT_FALSE(testsupport::saveScreenshot(frame.get(), "main_frame_theme" + std::to_string(theme)).empty());
    }
}
