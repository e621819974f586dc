// What a user keeps: hosts and services carried out to a file and back in
// after every host was deleted, and the look, language and scan period set
// in one run and found again in the next. Driven through the real
// executable's windows with synthetic input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "core/app_config.h"
#include "core/database_manager.h"
#include "core/service.h"
#include "core/target.h"
#include "platform/loopback_servers.h"
#include "core/languages.h"
#include "ui/controls/themed_button.h"
#include "ui/controls/themed_choice.h"
#include "ui/controls/themed_list_box.h"
#include "ui/controls/themed_spin_ctrl.h"
#include "ui/main/host_list_layout.h"
#include "ui/dialogs/colors_popup.h"
#include "ui/dialogs/settings_window.h"
// Last: Xlib's macros clash with names in the headers above.
#include "support/gui/program_fixture.h"

namespace {

using namespace std::chrono_literals;
using testsupport::centreInTopLevel;
using testsupport::findChild;
using testsupport::readAll;
using testsupport::waitFor;

// One line of JSON per target, in the order given, so comparing two results also compares the
// order, and a failed comparison prints the differing hosts.
std::string asJson(const std::vector<Target>& targets)
{
    std::string text;
    for (const Target& target : targets)
        text += target.toJson().dump() + "\n";
    return text;
}

std::string asJson(const std::vector<Service>& services)
{
    std::string text;
    for (const Service& service : services)
        text += service.toJson().dump() + "\n";
    return text;
}

// Runs the real program on a prepared database and settings file, and finds where to click by
// building the same dialogs inside the test process. Helpers that assert fatally return only from
// themselves, so a test that must stop there checks HasFatalFailure afterwards.
class DataAcceptance : public testsupport::ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // A skip or a fatal failure in the base's SetUp returns only from that function, so it has
        // to be looked for before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Keeps GTK's accessibility bridge from being loaded into the program.
        extraEnvironment["NO_AT_BRIDGE"] = "1";
        // Known starting values, so that theme 2 and a period of 45 set later are real changes.
        // The temporary stream is flushed and closed at the end of the statement, before any
        // program starts.
        std::ofstream(configFile()) << "[General]\nTheme=0\nScanPeriod=30\n";
    }

    // The sidebar's buttons stand at its foot, the host rows' delete icons at
    // their right end; the window is laid out the same on every start.
    wxPoint settingsSpot(Window frame) { return fromBottom(frame, 55, 22); }
    // The same button opens the appearance popup and puts it away again.
    wxPoint colorsSpot(Window frame) { return fromBottom(frame, 150, 22); }
    // The host list fills the sidebar's top, laid out as HostListLayout says.
    wxPoint deleteSpotOfFirstHost(Window frame, const std::vector<Target>& targets)
    {
        // A layout of the test's own, fed with the same rows, gives the spot without asking the
        // running program. The rows are built from the caller's list, which therefore has to match
        // what the sidebar shows.
        ui::HostListLayout layout;
        const auto rows = ui::buildHostListRows(targets, "Ungrouped");
        layout.SetRows(rows);
        layout.SetSize(wxSize(kSidebarWidth, desktop.sizeOf(frame).second / 2));
        std::size_t row = 0;
        while (row < rows.size() && rows[row].isHeader)
            ++row;
        EXPECT_LT(row, rows.size());
        // ActionX is used as the icon's left edge, so half the icon's size is added to reach its
        // middle; the row's half height does the same downwards.
        const double x = layout.ActionX(ui::HostListLayout::kDelete) + ui::HostListLayout::kIconSize / 2;
        const double y = layout.RowScreenY(row) + layout.RowHeight(row) / 2;
        return wxPoint(static_cast<int>(x), static_cast<int>(y));
    }
    static constexpr int kSidebarWidth = 220;

    // Turns a distance from the lower edge into a y from the top: in a frame 700 high, a distance
    // of 22 gives y 678.
    wxPoint fromBottom(Window frame, int x, int distance)
    {
        return wxPoint(x, desktop.sizeOf(frame).second - distance);
    }

    // The settings dialog built here is laid out as the program's is.
    struct SettingsSpots {
        wxPoint exportButton, importButton, okButton, languageChoice, scanPeriodText;
    };
    // Measures a dialog that is built but never used, on a settings file of its own so the
    // program's is left alone. Labels are looked up and laid out in the language in force at the
    // call, so the spots fit only a program window in that same language.
    SettingsSpots settingsSpots()
    {
        AppConfig config((scratch.path() / "model.conf").string());
        ui::SettingsWindow model(nullptr, &config);
        const auto button = [&](const wxString& label) {
            const auto* found =
                findChild<ui::ThemedButton>(&model, [&](ui::ThemedButton* b) { return b->GetLabel() == label; });
            // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
            // returns a value; a missing button is reported and gives a default point.
            EXPECT_NE(found, nullptr) << label;
            return found ? centreInTopLevel(found) : wxPoint();
        };
        SettingsSpots spots;
        spots.exportButton = button(_("Export..."));
        spots.importButton = button(_("Import..."));
        spots.okButton = button(_("OK"));
        const auto* choice = findChild<ui::ThemedChoice>(&model, [](ui::ThemedChoice*) { return true; });
        const auto* spin = findChild<ui::ThemedSpinCtrl>(&model, [](ui::ThemedSpinCtrl*) { return true; });
        EXPECT_TRUE(choice && spin);
        if (choice)
            spots.languageChoice = centreInTopLevel(choice);
        if (spin) {
            // The search needs a parent that is not const. The spot wanted is the text field
            // inside the control, where a click gives the focus for typing; without one the
            // control's own middle serves.
            const auto* text = findChild<wxTextCtrl>(const_cast<ui::ThemedSpinCtrl*>(spin),
                                                     [](wxTextCtrl*) { return true; });
            spots.scanPeriodText = centreInTopLevel(text ? static_cast<const wxWindow*>(text) : spin);
        }
        return spots;
    }

    // The title is a parameter because it is translated once the language changes. The dialog is
    // looked for with no wait of its own, leaving the waiting to clickUntil; the result is empty
    // if it never opened.
    std::optional<Window> openSettings(pid_t pid, Window frame, const std::string& title = "Settings")
    {
        std::optional<Window> settings;
        clickUntil(frame, settingsSpot(frame),
                   [&] { return (settings = waitForDialog(pid, title, 0s)).has_value(); }, "data-settings-not-opened");
        return settings;
    }

    // Presses a button that closes the dialog.
    void pressToClose(pid_t pid, Window dialog, wxPoint spot, const std::string& name)
    {
        // Closed means that the window is no longer among those of the process.
        ASSERT_TRUE(clickUntil(dialog, spot, [&] { return desktop.windowsOf(pid).count(dialog) == 0; }, name))
            << "the dialog stayed open";
    }

    // Opens the settings and presses one of its buttons.
    void pressInSettings(pid_t pid, Window frame, wxPoint spot)
    {
        const auto settings = openSettings(pid, frame);
        ASSERT_TRUE(settings) << "the settings did not open";
        pressToClose(pid, *settings, spot, "data-settings-button-not-taken");
    }

    // The toolkit's file chooser takes a typed path: in the save form in its
    // name field, in the open form in its location field.
    void chooseFile(pid_t pid, const std::string& title, const std::string& path, bool saving)
    {
        const auto chooser = waitForDialog(pid, title);
        ASSERT_TRUE(chooser) << "no file chooser \"" << title << "\"";
        // Keys typed before the chooser has set up its fields are lost: the
        // whole path is typed again over the field's text until it is taken.
        const bool taken = untilTrue(
            [&] {
                desktop.focus(*chooser);
                // Ctrl+L brings up the location field of the open form; the save form needs no
                // such step.
                if (!saving)
                    desktop.pressKey(XK_l, true);
                // Selects whatever an earlier attempt left in the field, so the path typed next
                // replaces it instead of being added to it.
                desktop.pressKey(XK_a, true);
                desktop.type(path);
                desktop.pressKey(XK_Return);
            },
            [&] { return desktop.windowsOf(pid).count(*chooser) == 0; });
        ASSERT_TRUE(taken) << "the file chooser stayed open";
    }

    void confirmInfo(pid_t pid, const std::string& title)
    {
        const auto box = waitForDialog(pid, title);
        ASSERT_TRUE(box) << "no \"" << title << "\" box";
        ASSERT_TRUE(pressBoxButton(pid, *box, ui::MessageDialog::Info, wxID_OK, "data-info-not-confirmed"));
    }

    void answerQuestion(pid_t pid, const std::string& title)
    {
        const auto box = waitForDialog(pid, title);
        ASSERT_TRUE(box) << "no \"" << title << "\" question";
        ASSERT_TRUE(pressBoxButton(pid, *box, ui::MessageDialog::Question, wxID_YES, "data-question-not-answered"));
    }
};

// Carries settings of its own besides the plain fields: a scan period, an alarm mode, a service
// and a probe override, so the round trip has something to lose in each.
Target watchedHost(std::uint16_t port)
{
    Target target;
    target.hostname = "127.0.0.1";
    target.ipAddress = "127.0.0.1";
    target.description = "answers on loopback";
    target.group = "Lab";
    target.scanPeriod = 120;
    target.alarmModeOverride = 0;
    // The name is also the key of the override below, so the two must stay the same.
    target.services.push_back(makeHttpService("HTTP", port, 200));
    // The service's own expectation is overridden for this host.
    target.httpProbeOverrides["HTTP"].expectedStatus = 204;
    return target;
}

// Disabled, so that nothing is probed on port 22 of the machine running the test, and the export
// is seen to include hosts that are switched off.
Target quietHost()
{
    Target target;
    target.hostname = "localhost";
    target.ipAddress = "127.0.0.1";
    target.description = "not probed";
    target.group = "Lab";
    target.enabled = false;
    Service ssh;
    ssh.name = "SSH";
    ssh.protocol = Protocol::TCP;
    ssh.port = 22;
    target.services.push_back(ssh);
    return target;
}

} // namespace

TEST_F(DataAcceptance, ExportDeleteEveryHostImportGivesTheSameHostsServicesAndOverrides)
{
    // Answers 204, which is what the host's override expects, not the 200 of the service itself.
    // It has to exist before the hosts are built, as they take its port.
    probetest::TcpServer server([](const probetest::Connection& connection) {
        connection.readRequestHead();
        connection.sendText("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    });
    prepareDatabase({watchedHost(server.port()), quietHost()});
    std::string targetsBefore, servicesBefore;
    {
        // The state to compare with is read back from the database rather than taken from the
        // objects above, so both sides of the final comparison have gone through the same loading.
        // It is closed before the program opens the file.
        DatabaseManager db;
        ASSERT_TRUE(db.open(databaseFile().string()));
        targetsBefore = asJson(db.loadTargets());
        servicesBefore = asJson(db.loadServices());
        db.close();
    }
    const std::string exported = (scratch.path() / "home" / "hosts.json").string();

    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto frame = waitForWindow(pid);
    ASSERT_TRUE(frame) << output();
    // The window can be there before the hosts are loaded, so the clicks wait for the log to say
    // that the database is open.
    ASSERT_TRUE(waitForLog("database opened", 1, 20s)) << log();

    pressInSettings(pid, *frame, settingsSpots().exportButton);
    chooseFile(pid, "Export hosts and services", exported, true);
    confirmInfo(pid, "Export complete");
    ASSERT_TRUE(std::filesystem::exists(exported)) << output();
    // Looks for the host that is not probed, by its name.
    EXPECT_NE(readAll(exported).find("localhost"), std::string::npos) << readAll(exported);

    // Mirrors the sidebar's list and shrinks with it, as the spot to click is worked out from it
    // before each deletion.
    std::vector<Target> listed = {watchedHost(server.port()), quietHost()};
    while (!listed.empty()) {
        SCOPED_TRACE(listed.size());
        ASSERT_TRUE(clickUntil(*frame, deleteSpotOfFirstHost(*frame, listed),
                               [&] { return waitForDialog(pid, "Delete target", 0s).has_value(); },
                               "data-delete-not-asked"));
        answerQuestion(pid, "Delete target");
        // Whichever host the first row held, the entry left describes the same shape, one host in
        // the group "Lab", so it need not be the one that remains.
        listed.pop_back();
        // The list is drawn anew in the same step that deletes the row.
        ASSERT_TRUE(waitFor(
            [&] {
                // The database file is the witness that the deletion was carried out, not merely
                // that the question was closed: the count has to go from 2 to 1 and then to 0.
                return testsupport::queryText(databaseFile().string(), "SELECT COUNT(*) FROM targets;") ==
                       std::to_string(listed.size());
            },
            20s));
    }
    // With nothing left, whatever is found at the end can only have come from the import.
    EXPECT_EQ(testsupport::queryText(databaseFile().string(), "SELECT COUNT(*) FROM targets;"), "0");

    pressInSettings(pid, *frame, settingsSpots().importButton);
    // The import asks before it shows the file chooser, the reverse of a save followed by its
    // confirmation, so the question has to be answered first.
    answerQuestion(pid, "Import hosts and services");
    chooseFile(pid, "Import hosts and services", exported, false);
    confirmInfo(pid, "Import complete");

    // The program has ended before the file is read, so everything it had to write is written.
    closeAndExpectCleanExit(pid, *frame);
    DatabaseManager db;
    ASSERT_TRUE(db.open(databaseFile().string()));
    EXPECT_EQ(asJson(db.loadTargets()), targetsBefore);
    EXPECT_EQ(asJson(db.loadServices()), servicesBefore);
    db.close();
}

namespace {

// The translation of `text` in the program's catalogue for `language`.
std::string translated(const wxString& language, const char* text)
{
    // The language is switched for the whole test process, so the text is copied out before
    // English is put back; later label lookups and layouts depend on that.
    applyLanguage(language);
    const std::string result = wxGetTranslation(text).utf8_string();
    applyLanguage("en");
    return result;
}

// Reads one value from the text of a settings file, and gives an empty string if the key is
// absent. The line break in front keeps a key from matching the end of a longer one; the section
// header ensures that every key has one before it.
std::string setting(const std::string& config, const std::string& key)
{
    const auto at = config.find("\n" + key + "=");
    if (at == std::string::npos)
        return {};
    // Skips the line break, the key and the equals sign. In "[General]\nTheme=0\n" the match is at
    // 9, the value starts at 9 + 5 + 2 = 16 and ends at the break at 17, giving "0". Without a
    // closing break the length is huge and substr stops at the end of the text.
    const auto start = at + key.size() + 2;
    return config.substr(start, config.find('\n', start) - start);
}

} // namespace

TEST_F(DataAcceptance, ThemeLanguageAndScanPeriodSetInOneRunAreInForceInTheNext)
{
    Target host = quietHost();
    prepareDatabase(host);
    // Serves as the row in the popup, the number stored in the settings and the index for themeAt,
    // which therefore have to agree.
    constexpr std::size_t kTheme = 2;
    // Measured while the test process is still in English, as the program is until its language is
    // changed.
    const SettingsSpots spots = settingsSpots();
    const std::string german = translated("de", "Settings");
    // An untranslated title would make the later searches for the German window prove nothing.
    ASSERT_NE(german, "Settings");
    // Once the language is changed the settings are laid out in German.
    applyLanguage("de");
    const SettingsSpots germanSpots = settingsSpots();
    // Back to English before anything else is built or looked up here.
    applyLanguage("en");
    const auto& languages = supportedLanguages();
    std::size_t languageRow = 0;
    while (languageRow < languages.size() && languages[languageRow].code != "de")
        ++languageRow;
    ASSERT_LT(languageRow, languages.size());

    // Where the theme rows lie in the appearance popup, from one built here.
    wxPoint themeRow;
    {
        wxFrame parent(nullptr, wxID_ANY, "model");
        // Made with new and ended with Destroy, as the toolkit expects of its top-level windows.
        auto* popup = new ui::ColorsPopup(&parent);
        const auto* list = findChild<ui::ThemedListBox>(popup, [](ui::ThemedListBox*) { return true; });
        ASSERT_NE(list, nullptr);
        // The list shows every theme: its rows share its height.
        const int rowHeight = list->GetSize().y / static_cast<int>(list->GetCount());
        const wxPoint middle = centreInTopLevel(list);
        // From the list's middle up to its top, down past the rows before the wanted one, then
        // half a row further. With 8 rows in 240 pixels and the middle at y 150, a row is 30 high
        // and row 2 is clicked at 150 - 120 + 60 + 15 = 105.
        themeRow = wxPoint(middle.x, middle.y - list->GetSize().y / 2 + static_cast<int>(kTheme) * rowHeight +
                                         rowHeight / 2);
        popup->Destroy();
    }

    // Each run has a name, under which its output is found.
    pid_t pid = start("first");
    ASSERT_GT(pid, 0);
    auto frame = waitForWindow(pid);
    ASSERT_TRUE(frame) << output("first");

    // The look, in the appearance popup.
    const auto before = desktop.mappedTopWindows();
    // The popup is recognised as the top window that was not in the set taken just before the
    // click.
    std::optional<Window> popup;
    ASSERT_TRUE(clickUntil(*frame, colorsSpot(*frame), [&] { return (popup = newTopWindow(before)).has_value(); },
                           "data-appearance-not-opened"))
        << "the appearance popup did not open";
    // The choice has to reach the settings file while the popup is still open, without any OK.
    ASSERT_TRUE(clickUntil(*popup, themeRow,
                           [&] { return setting(readAll(configFile()), "Theme") == std::to_string(kTheme); },
                           "data-theme-not-taken"))
        << readAll(configFile());
    ASSERT_TRUE(clickUntil(*frame, colorsSpot(*frame),
                           [&] { return desktop.mappedTopWindows().count(*popup) == 0; }, "data-appearance-not-closed"))
        << "the appearance popup stayed open";

    // Language and scan period, in the settings.
    auto settings = openSettings(pid, *frame);
    ASSERT_TRUE(settings) << "the settings did not open";
    // "System default" comes first, then the languages.
    pickFromChoice(*settings, spots.languageChoice, static_cast<int>(languageRow) + 1,
                   static_cast<int>(languages.size()) + 1);
    // pickFromChoice may have failed fatally, which does not end the test by itself.
    ASSERT_FALSE(HasFatalFailure());
    pressToClose(pid, *settings, spots.okButton, "data-settings-ok-not-taken");
    ASSERT_FALSE(HasFatalFailure());
    // Read once, without waiting: the language has to be stored by the time the dialog is gone.
    ASSERT_EQ(setting(readAll(configFile()), "Language"), "de") << readAll(configFile());

    // Typed keys that come before the field has the focus are lost; the
    // settings say what was taken, and the period is typed again if need be.
    const bool periodTaken = untilTrue(
        [&] {
            // Finding the dialog under its German title also shows that the language took effect
            // in the running program, without a restart.
            const auto again = openSettings(pid, *frame, german);
            // Leaves this attempt; the condition below is still false, so untilTrue can try again.
            if (!again)
                return;
            desktop.focus(*again);
            // The German spots are needed here, since longer or shorter labels may move the fields
            // and buttons.
            desktop.click(*again, germanSpots.scanPeriodText.x, germanSpots.scanPeriodText.y);
            desktop.pressKey(XK_a, true);
            desktop.type("45");
            desktop.click(*again, germanSpots.okButton.x, germanSpots.okButton.y);
            // The dialog has to be gone before the file is read, and before another attempt clicks
            // the main window.
            waitUntilGone(pid, *again);
        },
        [&] { return setting(readAll(configFile()), "ScanPeriod") == "45"; });
    ASSERT_TRUE(periodTaken) << readAll(configFile());
    closeAndExpectCleanExit(pid, *frame);

    // A new process, which can know the three choices only from what the first one stored.
    pid = start("second");
    ASSERT_GT(pid, 0);
    frame = waitForWindow(pid);
    ASSERT_TRUE(frame) << output("second");
    const appearance::Theme* theme = appearance::themeAt(kTheme);
    ASSERT_NE(theme, nullptr);
    EXPECT_TRUE(waitFor(
        [&] {
            const auto picture = desktop.capture(*frame);
            // More than a quarter of the window has to be in the theme's background colour: over
            // 120000 pixels of an 800 by 600 window. It is tried repeatedly because an early
            // capture may come before the window is painted.
            return picture.count(testsupport::rgb(theme->background())) > picture.pixels.size() / 4;
        },
        20s))
        << "the window is not in the chosen theme";
    settings = openSettings(pid, *frame, german);
    ASSERT_TRUE(settings) << "no settings titled \"" << german << "\"";
    // Esc instead of OK, so this run stores nothing through the dialog and the values checked
    // below are those of the first run.
    ASSERT_TRUE(untilTrue(
        [&] {
            desktop.focus(*settings);
            desktop.pressKey(XK_Escape);
        },
        [&] { return desktop.windowsOf(pid).count(*settings) == 0; }))
        << "Esc did not close the settings";
    closeAndExpectCleanExit(pid, *frame);
    // Read after the second run has ended, so a start or a close that overwrote the choices would
    // show as well.
    std::string stored = readAll(configFile());
    EXPECT_EQ(setting(stored, "Theme"), std::to_string(kTheme)) << stored;
    EXPECT_EQ(setting(stored, "Language"), "de") << stored;
    EXPECT_EQ(setting(stored, "ScanPeriod"), "45") << stored;
}
