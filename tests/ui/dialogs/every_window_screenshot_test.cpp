// Every dialog, popup and message box, and the main window, in the two
// languages with the longest texts and on a dark and a light theme: a
// picture of each for a person to look at, and the layout faults that can
// be found without eyes (cut-off texts and hints, overlapping siblings,
// children past their parent's edge, texts in nearly their background's
// colour, windows larger than the screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "appearance/theme_registry.h"
#include "core/app_config.h"
#include "core/languages.h"
#include "core/scan_result.h"
#include "dialog_test_support.h"
#include "layout_audit.h"
#include "ui/dialogs/screen_capture.h"
#include "ui/controls/themed_choice.h"
#include "scan/scan_scheduler.h"
#include "ui/controls/message_dialog.h"
#include "ui/dialogs/about_window.h"
#include "ui/dialogs/add_target_window.h"
#include "ui/dialogs/colors_popup.h"
#include "ui/dialogs/help_window.h"
#include "ui/dialogs/log_window.h"
#include "ui/dialogs/service_catalogue_window.h"
#include "ui/dialogs/service_detail_popup.h"
#include "ui/dialogs/service_edit_window.h"
#include "ui/dialogs/settings_window.h"
#include "ui/main/main_frame.h"
#include "ui/main/metric_card.h"
#include "ui/main/tray_icon.h"

namespace {

using namespace dialogtest;

// One parameter of the suite: language goes to applyLanguage, theme to selectTheme, and name ends
// both the picture's file name and the test's name. GoogleTest accepts just letters, digits and
// underscores in test names, so name must keep to those.
struct Look {
    const char* language;
    int theme;
    const char* name; // screenshot suffix
};

// Each row runs the whole parameterised suite once more. The names must differ, or GoogleTest
// rejects the suite and the pictures would share file names.
const Look kLooks[] = {
    {"uk", kDarkTheme, "uk_dark"},
    {"uk", kLightTheme, "uk_light"},
    {"de", kDarkTheme, "de_dark"},
    {"de", kLightTheme, "de_light"},
};

Target sampleTarget(const std::string& host, const std::string& group, const std::vector<Service>& services)
{
    Target target;
    target.hostname = host;
    target.ipAddress = "192.168.178.20";
    target.description = "Build server in the basement rack";
    target.group = group;
    target.services = services;
    return target;
}

// Adds to the store fixture what the windows need to look lived in: a language, a theme, a filled
// catalogue, two targets and a config. The windows read the store themselves, so most tests just
// construct one and inspect it.
class EveryWindowTest : public StoreFixture, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override
    {
        // The base comes first: the lines below already use its store and its folder.
        StoreFixture::SetUp();
        // Comparing the result with the request stops the test when a language does not load;
        // otherwise pictures filed under "uk" or "de" would show other texts. A fatal failure here
        // skips the test body, but TearDown still runs.
        ASSERT_EQ(applyLanguage(GetParam().language), GetParam().language);
        appearance::selectTheme(GetParam().theme);
        fillCatalogue(sampleCatalogue());
        // A name as long as users give them, to see where rows and choices cut it.
        fillCatalogue({makeHttpService("Intranet portal behind the office VPN gateway", 8443, 200)});
        // A local copy, so that the indexes below keep their meaning while targets are added.
        // Index 4 is used, so the catalogue must hold at least five entries by now.
        const std::vector<Service> services = store().services();
        ASSERT_TRUE(store().addTarget(sampleTarget("build-server-01.office.example.org", "Production",
                                                   {services[0], services[2], services[4]})));
        ASSERT_TRUE(store().addTarget(sampleTarget("nas.local", "Staging", {services[1]})));
        config = std::make_shared<AppConfig>(wxString::FromUTF8(folder.file("tallowbrook.conf")));
        config->setOsNotifications(false);
    }

    void TearDown() override
    {
        // Index 0 stays valid while the list shrinks, so the two targets go in two rounds.
        while (store().targetCount() > 0)
            store().removeTarget(0);
        // The translations behind _() are process-wide, so later tests would otherwise run in this
        // test's language.
        applyLanguage("en");
        StoreFixture::TearDown();
    }

    // Pictures the shown window and checks its layout.
    static void inspect(wxWindow* window, const std::string& name, layoutaudit::Exemption exempt = nullptr)
    {
        // An empty result means that no picture was written. As an EXPECT it still lets the layout
        // be checked. With the name "settings" and the look "uk_dark" the picture is called
        // "settings_uk_dark".
        EXPECT_FALSE(testsupport::saveScreenshot(window, name + "_" + GetParam().name).empty());
        const auto problems = layoutaudit::problemsOf(window, exempt);
        EXPECT_TRUE(problems.empty()) << name << ":" << layoutaudit::joined(problems);
    }

    // Shows a dialog without its modal loop, pictures and checks it.
    static void inspectDialog(wxDialog* dialog, const std::string& name)
    {
        inspect(dialog, name);
        // The helper takes the dialog over: Destroy only queues a top-level window for deletion,
        // and the events pumped next carry it out. Callers must not use the pointer afterwards.
        dialog->Destroy();
        testsupport::pumpEvents();
    }

    // Shared because the scheduler takes the shared pointer, while the settings dialog and the
    // main frame get the bare one and need this member to outlive them.
    std::shared_ptr<AppConfig> config;
};

// GoogleTest finds this through the namespace of Look, so the two must stay together. Without it a
// failure would print the struct's raw bytes.
void PrintTo(const Look& look, std::ostream* out)
{
    *out << look.name;
}

// Names the runs, as in "SettingsDialog/uk_dark", where GoogleTest would otherwise number them.
std::string lookName(const ::testing::TestParamInfo<Look>& info)
{
    return info.param.name;
}

TEST_P(EveryWindowTest, TargetDialogInAddAndEditMode)
{
    inspectDialog(new ui::AddTargetWindow(nullptr), "add_target_add");
    inspectDialog(new ui::AddTargetWindow(nullptr, store().targets()[0]), "add_target_edit");
}

// A choice's list open over its dialog: as wide as its longest item and on
// the screen.
TEST_P(EveryWindowTest, TheCatalogueChoiceOpen)
{
    auto* dialog = new ui::AddTargetWindow(nullptr);
    dialog->Show();
    testsupport::pumpEvents(10);
    ui::ThemedChoice* catalogue = nullptr;
    // The catalogue choice is recognised by what it holds: it is read-only and has as many items
    // as the store has services. If several choices matched, the last would win, so another
    // read-only choice of that length in the dialog would mislead this test.
    for (ui::ThemedChoice* choice : all<ui::ThemedChoice>(dialog))
        if (choice->HasFlag(wxCB_READONLY) && choice->GetCount() == store().services().size())
            catalogue = choice;
    ASSERT_NE(catalogue, nullptr);
    catalogue->Popup();
    testsupport::pumpEvents(20);
    wxWindow* list = catalogue->GetPopupWindow();
    ASSERT_NE(list, nullptr);
    // The open list is a window of its own and may reach beyond the dialog. So the area around
    // both is taken from the screen, and the look's name is added here because inspect is not
    // used.
    screencapture::saveScreenArea(dialog->GetScreenRect().Union(list->GetScreenRect()),
                                  std::string("add_target_catalogue_open_") + GetParam().name);
    const auto problems = layoutaudit::problemsOf(list);
    EXPECT_TRUE(problems.empty()) << layoutaudit::joined(problems);
    // The widest item is measured in the choice's own font; the long portal name from SetUp is
    // among the items.
    int widest = 0;
    for (unsigned i = 0; i < catalogue->GetCount(); ++i)
        widest = std::max(widest, catalogue->GetTextExtent(catalogue->GetString(i)).x);
    // Text extents are in pixels but the inset is in device-independent units, so it is converted
    // first: at 150 % scaling, 10 units would count as 15 pixels.
    EXPECT_GE(list->GetClientSize().x, widest + catalogue->FromDIP(ui::ThemedChoice::kTextInsetDip));
    // The list is closed before the dialog it belongs to is destroyed.
    catalogue->Dismiss();
    dialog->Destroy();
    testsupport::pumpEvents();
}

TEST_P(EveryWindowTest, ServiceCatalogueAndServiceEditDialogs)
{
    inspectDialog(new ui::ServiceCatalogueWindow(nullptr), "service_catalogue");
    inspectDialog(new ui::ServiceEditWindow(nullptr), "service_edit_add");
    // The toolkit hides a focused field's hint: the name's hint, focus elsewhere.
    auto* hinted = new ui::ServiceEditWindow(nullptr);
    // The dialog is shown and its events run first, so that its initial focus has settled before
    // the next step moves it.
    hinted->Show();
    testsupport::pumpEvents(10);
    // The button is looked up by its translated label, so the search works in whichever language
    // SetUp applied.
    buttonLabelled(hinted, _("Cancel"))->SetFocus();
    inspectDialog(hinted, "service_edit_add_hint");
    inspectDialog(new ui::ServiceEditWindow(nullptr, 2), "service_edit_edit");
}

TEST_P(EveryWindowTest, SettingsDialog)
{
    inspectDialog(new ui::SettingsWindow(nullptr, config.get()), "settings");
}

TEST_P(EveryWindowTest, LogViewer)
{
    const std::string path = folder.file("tallowbrook.log");
    {
        // The inner block closes the stream, which puts all lines on disk before the window opens
        // the file.
        std::ofstream log(path);
        // The minutes stay two digits wide: i = 0 gives 10, i = 49 gives 59 and i = 50 starts
        // again at 10.
        for (int i = 0; i < 60; ++i)
            log << "2026-12-26 23:" << (10 + i % 50) << ":04.512 [INFO ] Scan pass " << i
                << " finished: 3 of 3 services answered, slowest 48 ms (build-server-01.office.example.org)\n";
        log << "2026-12-26 23:59:59.001 [WARN ] nas.local SSH (TCP:22) timed out after 2000 ms\n";
    }
    // The file is read while events run, so the loop below waits for 61 lines, the 60 passes and
    // the warning. It gives up after 60 rounds, and the window is then inspected with what has
    // arrived.
    auto* window = new ui::LogWindow(nullptr, path);
    // Lets the reader deliver the file.
    for (int i = 0; i < 60 && window->LineCount() < 61; ++i)
        testsupport::pumpEvents(4);
    inspectDialog(window, "log_window");
}

TEST_P(EveryWindowTest, HelpWindowAndAboutDialog)
{
    auto* help = new ui::HelpWindow(nullptr);
    // A help window without its page builds no controls, so its picture would be empty and its
    // layout check would pass on nothing.
    ASSERT_TRUE(help->HasContent()) << "no help page beside the test binaries";
    inspectDialog(help, "help_window");
    inspectDialog(new ui::AboutWindow(nullptr), "about_window");
}

TEST_P(EveryWindowTest, EveryKindOfMessageBox)
{
    // The table is built inside the test because _() translates at the moment it runs. As a static
    // table it could be filled before SetUp has applied the language.
    struct Case {
        int kind;
        const char* name;
        wxString title;
        wxString text;
    };
    // Texts the program really shows, so their translations are pictured.
    const Case cases[] = {
        {ui::MessageDialog::Info, "message_info", _("No services"),
         _("Please add at least one service to the target.")},
        {ui::MessageDialog::Warning, "message_warning", _("Service already in catalogue"),
         wxString::Format(_("The catalogue already has \"%s\" on this endpoint. Edit that entry instead of adding it "
                            "again."),
                          "HTTPS (HTTPS:443)")},
        {ui::MessageDialog::Error, "message_error", _("Could not resolve host"),
         wxString::Format(_("Could not resolve hostname \"%s\".\nPlease check the name and your network connection."),
                          "build-server-01.office.example.org")},
        {ui::MessageDialog::Error, "message_database_moved", _("Database file moved"),
         _("The database file was moved or replaced while Tallowbrook was running. Restart Tallowbrook to use it.")},
        {ui::MessageDialog::Question, "message_question", _("Remove service"),
         wxString::Format(_("Remove \"%s\" from the catalogue?\nHosts already watching it are left as they are."),
                          "Mail (TCP:587)")},
    };
    for (const Case& c : cases) {
        // Names the box in failure messages, since all cases share the same lines.
        SCOPED_TRACE(c.name);
        inspectDialog(new ui::MessageDialog(nullptr, c.title, c.text, c.kind), c.name);
    }
}

// The popups open from a window of the main frame's size.
class PopupHost {
public:
    PopupHost()
    {
        // The anchor lies low in the frame, from y = 600 to 750, which leaves 600 pixels above it
        // for a popup that opens upwards.
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(0, 0), wxSize(1280, 780));
        auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(1280, 780));
        anchor = new wxPanel(panel, wxID_ANY, wxPoint(20, 600), wxSize(284, 150));
        frame->Show();
        testsupport::pumpEvents();
    }
    ~PopupHost()
    {
        // Popups are built on this frame, so tests declare the host first and destroy their popup
        // before the host goes out of scope.
        frame->Destroy();
        testsupport::pumpEvents();
    }
    // A copy would hold the same frame and destroy it a second time.
    PopupHost(const PopupHost&) = delete;
    PopupHost& operator=(const PopupHost&) = delete;

    // Both are plain pointers into the toolkit's window tree: the anchor is a descendant of the
    // frame and is deleted with it.
    wxFrame* frame;
    wxWindow* anchor;
};

TEST_P(EveryWindowTest, AppearancePopup)
{
    PopupHost host;
    auto* popup = new ui::ColorsPopup(host.frame);
    popup->ShowAbove(host.anchor);
    inspect(popup, "colors_popup");
    // Hidden first, then destroyed, with events run while the host still exists, so that the popup
    // is gone before its frame.
    popup->HidePopup();
    popup->Destroy();
    testsupport::pumpEvents();
}

TEST_P(EveryWindowTest, ServiceDetailPopup)
{
    PopupHost host;
    const wxString title = wxString::FromUTF8("build-server-01.office.example.org \u2022 HTTPS");
    auto* popup = new ui::ServiceDetailPopup(host.frame, title, 1);
    ui::MetricCard* card = popup->GetCard();
    card->SetValue("42 ms", _("Available"));
    std::vector<double> samples;
    // The series has 300 samples. Every 47th is -1, the value resultFor also gives a check without
    // an answer, and this puts gaps in the chart. The others lie between 28 and 58: i = 1 gives 40
    // + 1.33 + 1, about 42.3.
    for (int i = 0; i < 300; ++i)
        samples.push_back(i % 47 == 0 ? -1.0 : 40.0 + 12.0 * std::sin(i / 9.0) + (i % 7));
    card->SetSeries({ChartSeries{samples, 1, "Latency", 300}});
    card->SetValueFormatter([](double v) { return wxString::Format("%.0f ms", v); });
    popup->SetDetails({{_("UPTIME"), "98.7 %"},
                       {_("Available"), "296"},
                       {_("Unavailable"), "4"},
                       {"Minimum", "31 ms"},
                       {"Average", "46 ms"},
                       {"Maximum", "212 ms"}});
    // The popup need not count as shown straight after this call, so the loop below polls for it.
    // It stops after 300 rounds instead of hanging.
    popup->ShowFor(host.anchor);
    // Lets the opening zoom run out.
    for (int i = 0; i < 300 && !popup->IsShown(); ++i)
        testsupport::pumpEvents(1);
    // Being shown does not yet mean standing still: these further rounds let the popup reach its
    // final size, which the audit measures.
    testsupport::pumpEvents(60);
    inspect(popup, "service_detail_popup");
    // Closing takes time as well. The loop waits until the popup is hidden, so that it is not
    // destroyed in the middle of closing.
    popup->ClosePopup();
    for (int i = 0; i < 300 && popup->IsShown(); ++i)
        testsupport::pumpEvents(1);
    popup->Destroy();
    testsupport::pumpEvents();
}

// Builds a result as a scan would deliver it. The latency counts only for an available service: a
// Timeout passed with 3 still gets -1. The scan time is fixed, so that pictures do not depend on
// the clock.
ScanResult resultFor(const std::string& host, const Service& service, ScanStatus status, int latency)
{
    ScanResult result;
    result.hostname = host;
    result.svcName = service.name;
    result.protocol = service.protocol;
    result.port = service.port;
    result.status = status;
    result.latencyMs = status == ScanStatus::Available ? latency : -1;
    result.scannedAt = 1798326000;
    return result;
}

TEST_P(EveryWindowTest, MainWindow)
{
    // A static override, so it is set before the frame is built and lifted with nullopt at the
    // end; otherwise it would reach later tests.
    ui::TrayIcon::SetAvailableForTesting(false);
    auto* frame = new MainFrame(config.get(), database);
    frame->Show();
    testsupport::pumpEvents();
    ScanScheduler scheduler(config, database, frame);
    // With its own ticks off, the scheduler adds nothing to the results posted below, and the
    // picture stays the same from run to run.
    scheduler.setAutomaticTicks(false);
    frame->SetScheduler(&scheduler);
    // Twenty passes give the cards a history: latencies of 10 to 16 and 40 to 50 ms for the first
    // target. The second target times out in passes 4, 9, 14 and 19. As 19 is the last pass, the
    // picture shows it in its failed state.
    for (int pass = 0; pass < 20; ++pass) {
        const Target& first = store().targets()[0];
        scheduler.postResult(resultFor(first.hostname, first.services[0], ScanStatus::Available, 10 + pass % 7));
        scheduler.postResult(resultFor(first.hostname, first.services[1], ScanStatus::Available, 40 + pass % 11));
        const Target& second = store().targets()[1];
        scheduler.postResult(resultFor(second.hostname, second.services[0],
                                       pass % 5 == 4 ? ScanStatus::Timeout : ScanStatus::Available, 3));
        testsupport::pumpEvents(2);
    }
    testsupport::pumpEvents(10);
    // The sidebar widens for its buttons' labels: nothing in it is clipped.
    inspect(frame, "main_frame");
    // The frame and the scheduler point at each other. So the scheduler stops first, the frame
    // then forgets it, and the frame is deleted by the pumped events while the scheduler is still
    // in scope.
    scheduler.stop();
    frame->SetScheduler(nullptr);
    frame->Destroy();
    testsupport::pumpEvents();
    ui::TrayIcon::SetAvailableForTesting(std::nullopt);
}

// The audit itself: each kind of fault it is meant to see, in a window made
// to show it, and nothing in the same window laid out soundly.
TEST(LayoutAudit, FindsEachKindOfFault)
{
    // One window to build and the fault it must raise. Except in the sound case, exactly one
    // problem is expected, so a layout that trips two checks at once does not fit this table.
    struct Case {
        const char* fault;
        std::function<void(wxPanel*)> build;
        const char* expected; // part of the one problem found; empty: none
    };
    const Case cases[] = {
        {"sound", [](wxPanel* p) { new wxStaticText(p, wxID_ANY, "Fits", wxPoint(10, 10)); }, ""},
        {"cut-off text",
         [](wxPanel* p) {
             // The forced width of 40 pixels is far below what the label needs.
             new wxStaticText(p, wxID_ANY, "A label much wider than its room", wxPoint(10, 10), wxSize(40, 20));
         },
         "for its text"},
        {"overlap",
         [](wxPanel* p) {
             // The panels share the square from (40,40) to (59,59). The audit compares each pair
             // once, so this makes one problem, not two.
             new wxPanel(p, wxID_ANY, wxPoint(10, 10), wxSize(50, 50));
             new wxPanel(p, wxID_ANY, wxPoint(40, 40), wxSize(50, 50));
         },
         "overlaps"},
        {"past the edge", [](wxPanel* p) { new wxPanel(p, wxID_ANY, wxPoint(280, 10), wxSize(50, 50)); },
         "runs past the edge"},
        {"invisible text",
         [](wxPanel* p) {
             // Replaces the white set before build. Grey 40 on grey 30 has a contrast of about
             // 1.13, below the least allowed 2.0.
             p->SetBackgroundColour(wxColour(30, 30, 30));
             auto* text = new wxStaticText(p, wxID_ANY, "Dark on dark", wxPoint(10, 10));
             text->SetForegroundColour(wxColour(40, 40, 40));
         },
         "contrast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "audit", wxPoint(0, 0), wxSize(300, 200));
        // A frame fits its only child to its client area, so the panel itself is not reported as
        // running past the edge. In the edge case above, a child from x = 280 with a width of 50
        // ends at 330, outside the panel.
        auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
        panel->SetBackgroundColour(*wxWHITE);
        c.build(panel);
        frame->Show();
        testsupport::pumpEvents();
        const auto problems = layoutaudit::problemsOf(frame);
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(problems.empty()) << layoutaudit::joined(problems);
        } else {
            // Fatal, because the next line reads the first problem.
            ASSERT_EQ(problems.size(), 1u) << layoutaudit::joined(problems);
            EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
        }
        frame->Destroy();
        testsupport::pumpEvents();
    }
}

// Ten parameterised tests in four looks make 40 runs; the audit's own test is a plain TEST and
// runs once.
INSTANTIATE_TEST_SUITE_P(LongestTextsOnDarkAndLight, EveryWindowTest, ::testing::ValuesIn(kLooks), lookName);

} // namespace
