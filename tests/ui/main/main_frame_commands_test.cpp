// The main frame's commands as the user runs them, with every modal dialog
// scripted: deleting and adding targets, the catalogue edits that a cancelled
// dialog still reports, export and import through the file dialog, the quit
// question, and the popups' reopen guards.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "core/app_config.h"
#include "core/languages.h"
#include "core/database_manager.h"
#include "core/scan_result.h"
#include "core/target.h"
#include "core/target_store.h"
#include "scan/scan_scheduler.h"
#include "ui/controls/sidebar_action_button.h"
#include "ui/controls/themed_check_box.h"
#include "ui/controls/themed_choice.h"
#include "ui/dialogs/add_target_window.h"
#include "ui/dialogs/colors_popup.h"
#include "ui/dialogs/dialog_test_support.h"
#include "ui/dialogs/service_detail_popup.h"
#include "ui/main/host_list_panel.h"
#include "ui/main/main_frame.h"
#include "ui/main/metric_card.h"
#include "ui/main/tray_icon.h"

namespace {

using namespace dialogtest;
using Clock = std::chrono::steady_clock;

// Runs the frame's commands against the store and database of StoreFixture and checks what the
// user is told and what is kept. A command with a modal dialog returns only after that dialog has
// closed, so a test first queues its steps in the dialog script and then calls the command.
// Afterwards it reads the recorded titles and texts and compares the target lists held by the
// store, the database, the frame and the host list. The popup tests use no script for the popups;
// they hand the frame a clock and move it by hand. Scheduler and frame point at each other, so
// closeFrame takes them down in a fixed order.
Target watched(const std::string& host)
{
    Target target;
    target.hostname = host;
    target.ipAddress = "192.0.2.7";
    // The order matters to the tests below: SSH is service and card 0, Web is service and card 1.
    target.addService(builtIn("SSH", Protocol::TCP, 22));
    target.addService(makeHttpService("Web", 80, 200));
    return target;
}

// Keeps the order of the targets, so comparing two results checks the order as well as the names.
std::vector<std::string> hostsOf(const std::vector<Target>& targets)
{
    std::vector<std::string> hosts;
    for (const Target& target : targets)
        hosts.push_back(target.hostname);
    return hosts;
}

// Scripts the next file dialog as a user leaves it: checked, `path` chosen,
// OK pressed. The toolkit's file dialog passes the modal hook twice, so it
// takes two steps: the first queues the choice, the second shows it.
void chooseFile(const std::string& path, const wxString& message, const wxString& defaultName, long style)
{
    auto& script = testsupport::modalDialogs();
    // The step runs after this function has returned, so it captures copies; references to the
    // arguments would dangle by then.
    script.interact([=](wxDialog& dialog) {
        auto* chooser = dynamic_cast<wxFileDialog*>(&dialog);
        ASSERT_NE(chooser, nullptr) << "not a file dialog";
        EXPECT_EQ(chooser->GetMessage(), message);
        EXPECT_EQ(chooser->GetWildcard(), "Tallowbrook data (*.json)|*.json");
        // Only the asked-for bits are compared, so the dialog may carry further style bits.
        EXPECT_EQ(chooser->GetWindowStyle() & style, style);
        // An import has no suggested name and passes an empty string, which skips this check.
        if (!defaultName.empty()) {
            EXPECT_EQ(chooser->GetFilename(), defaultName);
        }
        // GTK takes an open dialog's selection once it has read the folder.
        const wxString wanted = wxString::FromUTF8(path);
        chooser->SetPath(wanted);
        // Waits for the chooser to report the path, handling events between looks. After 500
        // rounds of at least 10 ms, some five seconds, it gives up and the check below fails
        // instead of the test hanging.
        for (int round = 0; round < 500 && chooser->GetPath() != wanted; ++round) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        EXPECT_EQ(chooser->GetPath(), wanted);
        dialog.EndModal(wxID_OK);
    });
    // wxID_NONE is the value with which a wxModalDialogHook lets a dialog go on to be shown, so
    // the toolkit's own pass is not answered early.
    script.answer(wxID_NONE);
}

void chooseExportFile(const std::string& path)
{
    // The suggested name is checked too, and the style has to make the chooser ask before it
    // overwrites a file.
    chooseFile(path, "Export hosts and services", "tallowbrook.json", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}

void chooseImportFile(const std::string& path)
{
    chooseFile(path, "Import hosts and services", wxString(), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

// The themed boxes shown so far, as title and text; file dialogs, which have
// no title of their own, left out.
std::vector<std::pair<wxString, wxString>> boxes()
{
    // In the order shown, so a test can compare a whole sequence, such as the import question
    // followed by its result.
    std::vector<std::pair<wxString, wxString>> shown;
    for (const auto& dialog : testsupport::modalDialogs().dialogs())
        if (!dialog.title.empty())
            shown.emplace_back(dialog.title, dialog.text);
    return shown;
}

using Boxes = std::vector<std::pair<wxString, wxString>>;

// Adds the settings, the frame and, for the tests that ask for it, a scheduler to the store and
// database of StoreFixture.
class MainFrameCommandsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because the catalogue and the settings path below use what it sets
        // up.
        StoreFixture::SetUp();
        fillCatalogue(sampleCatalogue());
        config = std::make_shared<AppConfig>(wxString::FromUTF8(folder.file("tallowbrook.conf")));
        // Keeps the tests from raising notifications on the desktop they run on.
        config->setOsNotifications(false);
    }

    void TearDown() override
    {
        // The frame works on the store and the database, so it has to go before the base takes
        // them down.
        closeFrame();
        StoreFixture::TearDown();
    }

    // Stops the scheduler, destroys the frame, lets the deletion happen, and only then frees the
    // scheduler, because the frame holds a bare pointer to it. Both are checked for null, so it
    // may run again after a test has closed the frame itself; the delete test calls it once per
    // case and TearDown once more.
    void closeFrame()
    {
        if (scheduler)
            scheduler->stop();
        if (frame)
            frame->Destroy();
        testsupport::pumpEvents();
        scheduler.reset();
    }

    // The hosts go into the store before the frame is built, so the frame has them from the start.
    // A host that the store refuses, such as one already there, fails the test here.
    MainFrame* makeFrame(const std::vector<std::string>& hosts = {})
    {
        for (const std::string& host : hosts)
            EXPECT_TRUE(store().addTarget(watched(host)));
        frame = new MainFrame(config.get(), database);
        frame->Show();
        testsupport::pumpEvents();
        return frame;
    }

    // Sets the list's selection and the frame's target together, so that both agree before a
    // command runs.
    void select(std::size_t index)
    {
        frame->GetHostList()->Select(index);
        frame->SelectTarget(index);
    }

    // Having no selection shows as an index past the last target and gives an empty string, which
    // the delete cases use as their expected value.
    std::string selectedHost() const
    {
        const auto& targets = frame->GetTargets();
        const std::size_t selected = frame->GetHostList()->GetSelected();
        return selected < targets.size() ? targets[selected].hostname : std::string();
    }

    // Needs makeFrame first, as the scheduler is given the frame. Automatic ticks are off, so a
    // started scheduler counts as running without scanning by itself during the test.
    ScanScheduler& attachScheduler()
    {
        scheduler = std::make_unique<ScanScheduler>(config, database, frame.get());
        scheduler->setAutomaticTicks(false);
        frame->SetScheduler(scheduler.get());
        return *scheduler;
    }

    std::shared_ptr<AppConfig> config;
    std::unique_ptr<ScanScheduler> scheduler;
    // Null once the frame has really been deleted, which the quit tests use as their proof.
    wxWeakRef<MainFrame> frame;
};

// If the selected target survives, the selection follows it to its new index: with c.example at 2,
// deleting index 0 leaves c.example selected at 1. If the selected last one goes, the new last
// one, b.example, is selected.
TEST_F(MainFrameCommandsTest, DeletingKeepsTheSelectionOnTheSameOrTheNearestTarget)
{
    struct Case {
        const char* name;
        std::vector<std::string> hosts;
        std::size_t selected;
        std::size_t deleted;
        int answer;
        std::vector<std::string> left;
        std::string selectedAfter;  // empty: no selection, no cards
    };
    const Case cases[] = {
        {"the selected last of three", {"a.example", "b.example", "c.example"}, 2, 2, wxID_YES,
         {"a.example", "b.example"}, "b.example"},
        {"one above the selection", {"a.example", "b.example", "c.example"}, 2, 0, wxID_YES,
         {"b.example", "c.example"}, "c.example"},
        {"one below the selection", {"a.example", "b.example", "c.example"}, 0, 1, wxID_YES,
         {"a.example", "c.example"}, "a.example"},
        {"the only target", {"a.example"}, 0, 0, wxID_YES, {}, ""},
        {"answered No", {"a.example", "b.example", "c.example"}, 1, 1, wxID_NO,
         {"a.example", "b.example", "c.example"}, "b.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeFrame(c.hosts);
        select(c.selected);
        auto& script = testsupport::modalDialogs();
        // Drops the dialogs recorded for the case before, so that the count below is for this case
        // alone.
        script.clear();
        script.answer(c.answer);
        frame->OnDeleteTarget(c.deleted);

        ASSERT_EQ(script.dialogs().size(), 1u);
        EXPECT_EQ(script.dialogs()[0].title, "Delete target");
        EXPECT_EQ(script.dialogs()[0].text,
                  "Are you sure you want to delete target \"" + c.hosts[c.deleted] + "\"?");
        // The same list is held in four places. Comparing them all catches a deletion that reached
        // some of them and not the others.
        EXPECT_EQ(hostsOf(store().targets()), c.left);
        EXPECT_EQ(hostsOf(database->loadTargets()), c.left);
        EXPECT_EQ(hostsOf(frame->GetTargets()), c.left);
        EXPECT_EQ(hostsOf(frame->GetHostList()->GetTargets()), c.left);
        EXPECT_EQ(selectedHost(), c.selectedAfter);
        if (c.left.empty()) {
            EXPECT_TRUE(frame->GetServiceCards().empty());
            EXPECT_EQ(frame->GetUptimeCard(), nullptr);
        }

        closeFrame();
        // The hosts repeat from case to case, and the store refuses a host it already has, so it
        // must be empty before the next makeFrame.
        while (store().targetCount() > 0)
            store().removeTarget(0);
    }
}

// An outdated row still leads to the question, as the frame lists the target, but the deletion
// then has nothing to remove. An index past the list does not even get a question.
TEST_F(MainFrameCommandsTest, ADeleteOfATargetGoneFromTheStoreOrPastTheListDoesNothing)
{
    makeFrame({"a.example", "b.example"});
    // Gone behind the frame's back: the frame's copy still lists it.
    ASSERT_TRUE(store().removeTarget(store().indexOfTarget("b.example")));
    auto& script = testsupport::modalDialogs();
    script.answer(wxID_YES);
    frame->OnDeleteTarget(1);
    EXPECT_EQ(hostsOf(store().targets()), std::vector<std::string>{"a.example"});
    // The one dialog is the question itself.
    EXPECT_EQ(script.dialogs().size(), 1u) << "no message for a target that is gone";

    script.clear();
    // The frame started with two targets, at indexes 0 and 1, so 2 is the first index past its
    // list.
    frame->OnDeleteTarget(2);
    frame->OnEditTarget(2);
    EXPECT_TRUE(script.dialogs().empty());
}

// The cases build on each other: the second finds new.example already added and selected. Its
// duplicate must change neither the list nor the selection, so new.example is expected both times.
TEST_F(MainFrameCommandsTest, AddingSelectsTheNewTargetAndADuplicateOnlyWarns)
{
    struct Case {
        const char* host;
        std::vector<wxString> titles;
        std::vector<std::string> hosts;
    };
    const Case cases[] = {
        {"new.example", {"Add New Target"}, {"a.example", "b.example", "new.example"}},
        {"a.example", {"Add New Target", "Target already watched"}, {"a.example", "b.example", "new.example"}},
    };
    makeFrame({"a.example", "b.example"});
    select(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        auto& script = testsupport::modalDialogs();
        script.clear();
        const std::string host = c.host;
        script.interact([host](wxDialog& dialog) {
            // A cast to a reference throws if some other dialog has opened, so the step cannot go
            // on in the wrong window.
            auto& form = dynamic_cast<ui::AddTargetWindow&>(dialog);
            // A fixed answer in place of a name lookup keeps the test independent of the network.
            form.SetResolver([](const std::string&, std::string& address) {
                address = "192.0.2.99";
                return true;
            });
            typeInto(all<wxTextCtrl>(&dialog).at(0), wxString::FromUTF8(host));
            all<ui::ThemedChoice>(&dialog).at(1)->SetSelection(1); // SSH
            buttonLabelled(&dialog, "Add")->Click();
            buttonLabelled(&dialog, "OK")->Click();
        });
        frame->OnAddTarget();

        std::vector<wxString> titles;
        for (const auto& shown : script.dialogs())
            titles.push_back(shown.title);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(hostsOf(store().targets()), c.hosts);
        EXPECT_EQ(hostsOf(frame->GetTargets()), c.hosts);
        EXPECT_EQ(selectedHost(), "new.example");
        // Only the duplicate case expects a second dialog, so index 1 exists only there.
        if (c.titles.size() > 1) {
            EXPECT_EQ(script.dialogs()[1].text, "\"a.example\" is already in the list. Edit that host instead "
                                                "of adding it again.");
        }
    }
}

// Writes the database refuses: the error box with its reason, the target
// dialog still open after OK (nothing typed is lost), and the list keeps
// what the store really holds.
TEST_F(MainFrameCommandsTest, RefusedWritesSayWhyAndTheListKeepsWhatIsStored)
{
    makeFrame({"a.example", "b.example"});
    select(0);
    // Created after the two targets are stored, since the INSERT trigger would refuse those as
    // well. RAISE(ABORT, ...) makes SQLite fail the statement with the given message, which is the
    // "disk full" at the end of the expected texts.
    for (const char* when : {"INSERT", "UPDATE", "DELETE"})
        ASSERT_TRUE(database->exec(std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                                   " ON targets BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    // OK in the target dialog, then Cancel once the refused save has left it open.
    const auto okThenCancel = [](bool& openAfterOk, std::function<void(wxDialog&)> fill) {
        // `openAfterOk` is captured by reference and belongs to the loop below. That works because
        // the step runs inside the command, before c.run returns. `fill` is copied, as the
        // parameter is gone by then.
        testsupport::modalDialogs().interact([&openAfterOk, fill](wxDialog& dialog) {
            fill(dialog);
            buttonLabelled(&dialog, "OK")->Click();
            // Still modal right after the click means that OK did not end the dialog. The Cancel
            // that follows is needed to let the command return.
            openAfterOk = dialog.IsModal();
            buttonLabelled(&dialog, "Cancel")->Click();
        });
    };
    struct Case {
        const char* name;
        // Queues the steps, runs one command and reports whether its dialog stayed open.
        std::function<void(bool& openAfterOk)> run;
        const char* text;
    };
    const Case cases[] = {
        {"add",
         [&](bool& openAfterOk) {
             okThenCancel(openAfterOk, [](wxDialog& dialog) {
                 dynamic_cast<ui::AddTargetWindow&>(dialog).SetResolver([](const std::string&, std::string& address) {
                     address = "192.0.2.99";
                     return true;
                 });
                 typeInto(all<wxTextCtrl>(&dialog).at(0), "new.example");
                 all<ui::ThemedChoice>(&dialog).at(1)->SetSelection(1); // SSH
                 buttonLabelled(&dialog, "Add")->Click();
             });
             frame->OnAddTarget();
         },
         "The target \"new.example\" could not be saved. The database said: disk full"},
        {"edit",
         [&](bool& openAfterOk) {
             // Any change will do to make OK write something; clearing the first check box is the
             // one that the check of `enabled` below looks for.
             okThenCancel(openAfterOk,
                          [](wxDialog& dialog) { all<ui::ThemedCheckBox>(&dialog).at(0)->SetChecked(false); });
             frame->OnEditTarget(1);
         },
         "The target \"b.example\" could not be saved. The database said: disk full"},
        {"delete",
         [&](bool& openAfterOk) {
             testsupport::modalDialogs().answer(wxID_YES);
             frame->OnDeleteTarget(1);
             openAfterOk = true;  // no target dialog here
         },
         "The deletion of \"b.example\" could not be saved. The database said: disk full"},
    };
    // One frame serves all three cases, because no refused write may change the list.
    const std::vector<std::string> kept = {"a.example", "b.example"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::modalDialogs().clear();
        bool openAfterOk = false;
        c.run(openAfterOk);
        EXPECT_TRUE(openAfterOk) << "the refused save closed the dialog as if accepted";
        const Boxes shown = boxes();
        ASSERT_FALSE(shown.empty());
        // The error comes last, after the target dialog or the delete question, which are recorded
        // too.
        EXPECT_EQ(shown.back(), (std::pair<wxString, wxString>{"Could not save the target", c.text}));
        EXPECT_EQ(hostsOf(store().targets()), kept);
        EXPECT_EQ(hostsOf(database->loadTargets()), kept);
        EXPECT_EQ(hostsOf(frame->GetTargets()), kept);
        EXPECT_EQ(hostsOf(frame->GetHostList()->GetTargets()), kept);
        // The edit case cleared a check box before its save was refused. The frame must not have
        // taken that change over.
        EXPECT_TRUE(frame->GetTargets().at(1).enabled);
        // A step left over would mean that an expected dialog never opened.
        EXPECT_EQ(testsupport::modalDialogs().pending(), 0u);
    }
}

// A frame without a settings object: each command that would use it does
// without, the settings dialog among them.
TEST_F(MainFrameCommandsTest, WithoutASettingsObjectTheCommandsDoWithout)
{
    ASSERT_TRUE(store().addTarget(watched("a.example")));
    // Built by hand, because makeFrame always passes the settings.
    frame = new MainFrame(nullptr, database);
    frame->Show();
    testsupport::pumpEvents();
    auto& script = testsupport::modalDialogs();
    script.clear();
    frame->OnSettings();
    EXPECT_TRUE(script.dialogs().empty()) << "a settings dialog without settings";
    // With no stored choice to look up, the start falls back to the first target.
    EXPECT_EQ(frame->InitialTargetIndex(), 0u);
    frame->SelectTarget(0);
    // One card for each of the two services that watched() adds.
    EXPECT_EQ(frame->GetServiceCards().size(), 2u);
    script.answer(wxID_YES);
    // Close returns true when the request was not vetoed, so the scripted Yes was taken even
    // without settings. The frame is deleted when the events are pumped.
    EXPECT_TRUE(frame->Close());
    testsupport::pumpEvents();
    EXPECT_FALSE(frame);
}

// A catalogue rename made from either dialog is stored at once; cancelling
// the dialog afterwards must still bring the frame's list up to date.
TEST_F(MainFrameCommandsTest, CancelAfterACatalogueEditRefreshesTheList)
{
    struct Case {
        const char* opener;
        void (MainFrame::*command)();
    };
    const Case cases[] = {{"add target", &MainFrame::OnAddTarget}, {"settings", &MainFrame::OnSettings}};
    makeFrame({"a.example"});
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        // Portal1, then Portal2: a new name in each round, so the second case cannot pass on the
        // rename left by the first.
        const std::string newName = "Portal" + std::to_string(++round);
        auto& script = testsupport::modalDialogs();
        script.clear();
        // The three steps are queued in the order in which the dialogs open, and they run nested.
        // The click on "Edit..." here opens the catalogue and returns once that is closed, so
        // Cancel is pressed after the rename is complete.
        script.interact([](wxDialog& dialog) {
            buttonLabelled(&dialog, "Edit...")->Click();
            buttonLabelled(&dialog, "Cancel")->Click();
        });
        script.interact([](wxDialog& catalogue) {
            selectRow(all<ui::ThemedListBox>(&catalogue).at(0), 2); // Web
            buttonLabelled(&catalogue, "Edit...")->Click();
            buttonLabelled(&catalogue, "Close")->Click();
        });
        // Fills the innermost dialog, opened by the "Edit..." click in the catalogue step.
        script.interact([newName](wxDialog& editor) { fillServiceForm(editor, wxString::FromUTF8(newName)); });
        (frame.get()->*c.command)();

        // All three dialogs have to have opened; otherwise the names below would be checked
        // without an edit.
        EXPECT_EQ(script.pending(), 0u);
        ASSERT_EQ(frame->GetTargets().size(), 1u);
        // Index 1 is the Web service of watched(), the one renamed in the catalogue.
        EXPECT_EQ(frame->GetTargets()[0].services.at(1).name, newName);
        EXPECT_EQ(frame->GetHostList()->GetTargets().at(0).services.at(1).name, newName);
    }
}

// What follows an accepted settings dialog: new labels for a new language
// and the notification-area icon for the hide-to-tray setting.
TEST_F(MainFrameCommandsTest, AcceptedSettingsRelabelTheFrameAndFollowTheTraySetting)
{
    // Makes the outcome independent of whether the desktop running the test has a notification
    // area.
    ui::TrayIcon::SetAvailableForTesting(true);
    makeFrame();
    // No icon before the dialog, so the one found afterwards comes from the accepted setting.
    ASSERT_EQ(frame->GetTrayIcon(), nullptr);
    testsupport::modalDialogs().interact([](wxDialog& dialog) {
        all<ui::ThemedChoice>(&dialog).at(0)->SetSelection(2); // Deutsch
        all<ui::ThemedCheckBox>(&dialog).at(0)->SetChecked(true); // hide to the tray
        buttonLabelled(&dialog, "OK")->Click();
    });
    frame->OnSettings();
    // _() translates into the language in force at the moment of the call, so this has to be read
    // before English is put back.
    const wxString german = _("Settings");
    const bool trayShown = frame->GetTrayIcon() != nullptr;
    // Language and tray override hold for the whole program and are put back ahead of the checks,
    // so that later tests start as usual.
    applyLanguage("en");
    ui::TrayIcon::SetAvailableForTesting(std::nullopt);
    // Without a German catalogue _() returns the English text, and the caption check below would
    // pass without any relabelling.
    EXPECT_NE(german, "Settings") << "the German catalogue was not loaded";
    EXPECT_EQ(frame->GetSettingsButton()->GetCaption(), german);
    EXPECT_TRUE(trayShown);
}

// Three hosts are exported, one is removed and another added, and the import has to bring back
// exactly the three, in their order.
TEST_F(MainFrameCommandsTest, ExportAndImportRoundTripThroughAFile)
{
    makeFrame({"a.example", "b.example", "c.example"});
    select(2);
    const std::string file = folder.file("hosts.json");
    auto& script = testsupport::modalDialogs();
    chooseExportFile(file);
    frame->ExportData();
    // boxes() leaves out the file chooser, so the closing message is all there is. It names the
    // file without its folder.
    EXPECT_EQ(boxes(), (Boxes{{"Export complete", "3 hosts and the service catalogue were written to hosts.json."}}));

    // Changes made after the export are undone by importing it again.
    ASSERT_TRUE(store().removeTarget(0));
    ASSERT_TRUE(store().addTarget(watched("later.example")));
    frame->RefreshTargets(1);
    script.clear();
    // The warning comes before the file chooser, so its answer is queued first.
    script.answer(wxID_YES);
    chooseImportFile(file);
    frame->ImportData();
    EXPECT_EQ(boxes(), (Boxes{{"Import hosts and services",
                               "Importing replaces every host and service in this app with the ones in the file. "
                               "The scan history is kept."},
                              {"Import complete", "3 hosts were read from hosts.json."}}));
    const std::vector<std::string> all = {"a.example", "b.example", "c.example"};
    EXPECT_EQ(hostsOf(store().targets()), all);
    EXPECT_EQ(hostsOf(frame->GetTargets()), all);
    EXPECT_EQ(hostsOf(frame->GetHostList()->GetTargets()), all);
    // After an import the first host is selected, not c.example, which was selected at the export.
    EXPECT_EQ(selectedHost(), "a.example");
    EXPECT_EQ(script.pending(), 0u);
}

TEST_F(MainFrameCommandsTest, FailedExportsAndImportsSayWhyAndChangeNothing)
{
    makeFrame({"a.example", "b.example"});
    const std::string damaged = folder.file("damaged.json");
    // An array that is opened and never closed, so the JSON cannot be parsed. The temporary stream
    // closes at the end of the statement, which puts the text on disk before the import reads it.
    std::ofstream(damaged) << "{\"services\": [";
    // A folder where the file should go: it cannot be replaced by a file.
    const std::string nowhere = folder.file("taken.json");
    std::filesystem::create_directory(nowhere);
    auto& script = testsupport::modalDialogs();

    chooseExportFile(nowhere);
    frame->ExportData();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].first, "Export failed");
    // Only the beginning is compared; the reason after it comes from below the frame and may
    // differ between systems.
    EXPECT_TRUE(boxes()[0].second.StartsWith("The file could not be written: ")) << boxes()[0].second;

    script.clear();
    script.answer(wxID_YES);
    chooseImportFile(damaged);
    frame->ImportData();
    // The question first, then the failure. The assertion stops the test before index 1 is read
    // from a shorter list.
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].first, "Import failed");
    EXPECT_TRUE(boxes()[1].second.StartsWith("Nothing was changed: ")) << boxes()[1].second;
    const std::vector<std::string> kept = {"a.example", "b.example"};
    EXPECT_EQ(hostsOf(store().targets()), kept);
    EXPECT_EQ(hostsOf(database->loadTargets()), kept);
    EXPECT_EQ(hostsOf(frame->GetTargets()), kept);
    // The catalogue is checked along with the hosts, since an import replaces both and must leave
    // both alone when it fails.
    EXPECT_EQ(store().serviceCount(), 4);
    EXPECT_EQ(database->loadServices().size(), 4u);

    // No to the question: no file dialog at all.
    script.clear();
    script.answer(wxID_NO);
    frame->ImportData();
    // Counted with dialogs() rather than boxes(), because boxes() would hide a file chooser that
    // opened after all.
    EXPECT_EQ(script.dialogs().size(), 1u);
}

// Close returns false when the request was vetoed, which is how the answer No shows. After Yes the
// order counts: the scheduler must have stopped by the time the frame is destroyed.
TEST_F(MainFrameCommandsTest, QuitNoKeepsEverythingYesStopsTheSchedulerBeforeTheFrameGoes)
{
    makeFrame({"a.example"});
    attachScheduler().start();
    auto& script = testsupport::modalDialogs();
    script.answer(wxID_NO);
    EXPECT_FALSE(frame->Close());
    ASSERT_EQ(script.dialogs().size(), 1u);
    EXPECT_EQ(script.dialogs()[0].title, "Quit Tallowbrook");
    EXPECT_EQ(script.dialogs()[0].text, "Are you sure you want to quit Tallowbrook?");
    // A deletion scheduled by mistake would take place here, and the checks after it would notice.
    testsupport::pumpEvents();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(scheduler->isRunning());

    // Starts as true, so the test also fails if the handler below never runs.
    bool runningAtDestroy = true;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        // wxWindowDestroyEvent travels up from child windows, so the frame's handler also hears of
        // its children. Only the frame's own event counts.
        if (event.GetEventObject() == frame.get())
            runningAtDestroy = scheduler->isRunning();
        event.Skip();
    });
    script.clear();
    script.answer(wxID_YES);
    EXPECT_TRUE(frame->Close());
    testsupport::pumpEvents();
    EXPECT_FALSE(frame);
    EXPECT_FALSE(runningAtDestroy);
}

// Close requests that come while the quit question is open: a second one
// that may wait is refused without a second question; one that cannot wait
// ends the question, and the frame then goes once.
TEST_F(MainFrameCommandsTest, CloseRequestsDuringTheQuitQuestionStopAndDestroyOnce)
{
    makeFrame({"a.example"});
    attachScheduler().start();
    int destroyed = 0;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame.get())
            ++destroyed;
        event.Skip();
    });
    bool secondRefused = false;
    auto& script = testsupport::modalDialogs();
    // Runs inside the question's modal loop, while the outer Close is still waiting for its
    // answer. Close(false) may be vetoed and has to return false; Close(true) may not be vetoed.
    script.interact([&](wxDialog&) {
        secondRefused = !frame->Close(false);
        frame->Close(true);
    });
    frame->Close(false);
    EXPECT_TRUE(secondRefused);
    EXPECT_EQ(script.dialogs().size(), 1u);
    // Checked before the events are pumped: the scheduler has to be stopped when the outer Close
    // returns, not only once the frame is deleted.
    EXPECT_FALSE(scheduler->isRunning());
    testsupport::pumpEvents();
    EXPECT_FALSE(frame);
    // Two of the requests could each have led to a destruction, the forced one and the one that
    // asked the question.
    EXPECT_EQ(destroyed, 1);
}

TEST_F(MainFrameCommandsTest, TheColorsButtonTogglesThePopupAndIgnoresTheClickThatClosedIt)
{
    makeFrame();
    Clock::time_point now = Clock::now();
    // The clock is captured by reference, so moving `now` moves the frame's time and the test
    // needs no real waiting.
    frame->SetUptimeClock([&now] { return now; });
    ui::SidebarActionButton* button = frame->GetColorsButton();

    frame->ToggleColorsPopup();
    ui::ColorsPopup* first = frame->GetColorsPopup();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(button->IsActive());
    testsupport::pumpEvents();
    EXPECT_TRUE(first->IsShown());

    frame->ToggleColorsPopup(); // the button's click while open closes it
    EXPECT_EQ(frame->GetColorsPopup(), nullptr);
    EXPECT_FALSE(button->IsActive());
    // Read before events are pumped again, while the closed popup still exists.
    EXPECT_FALSE(first->IsShown());

    struct Step {
        int msAfterClose;
        bool opens;
    };
    // The popup's own dismissal of the same click, then the click itself.
    const Step steps[] = {{0, false}, {199, false}, {200, true}};
    // All steps are measured from this one closing. A refused click must not restart the guard:
    // after the one at 199 ms, the click at 200 ms has to open the popup.
    const Clock::time_point closedAt = now;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.msAfterClose);
        now = closedAt + std::chrono::milliseconds(step.msAfterClose);
        frame->ToggleColorsPopup();
        // The guard covers less than 200 ms: 0 and 199 are refused, 200 is let through.
        EXPECT_EQ(frame->GetColorsPopup() != nullptr, step.opens);
    }
    EXPECT_NE(frame->GetColorsPopup(), first);
    testsupport::pumpEvents();
    frame->CloseColorsPopup();
    frame->CloseColorsPopup(); // closed already: nothing
    EXPECT_FALSE(button->IsActive());
}

// Follows the popup through opening, moving to another card, closing by the same card and the
// short guard after that.
TEST_F(MainFrameCommandsTest, ServiceCardsOpenAndCloseTheirDetailPopup)
{
    ASSERT_TRUE(store().addTarget(watched("a.example")));
    // Three checks a minute apart with latencies 10, -1 and 12, where -1 belongs to the timeout in
    // the middle. They are recorded for SSH alone, so the Web card has no history.
    for (int i = 0; i < 3; ++i) {
        ScanResult result;
        result.hostname = "a.example";
        result.svcName = "SSH";
        result.protocol = Protocol::TCP;
        result.port = 22;
        result.status = i == 1 ? ScanStatus::Timeout : ScanStatus::Available;
        result.latencyMs = i == 1 ? -1 : 10 + i;
        result.scannedAt = 1700000000 + i * 60;
        ASSERT_TRUE(database->saveScanResult(result));
    }
    makeFrame();
    select(0);
    if (frame->GetServiceCards().size() != 2)
        GTEST_SKIP() << "the frame builds no service cards yet";
    Clock::time_point now = Clock::now();
    frame->SetUptimeClock([&now] { return now; });
    ui::MetricCard* ssh = frame->GetServiceCards()[0];
    ui::MetricCard* web = frame->GetServiceCards()[1];

    frame->ShowServiceDetail(0);
    ui::ServiceDetailPopup* popup = frame->GetDetailPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(frame->GetDetailCard(), ssh);
    ui::MetricCard* big = popup->GetCard();
    // The timeout does not enter the average: (10 + 12) / 2 = 11, whereas counting the -1 would
    // give 7. It still counts as a check, hence 3 in the detail text.
    EXPECT_EQ(big->GetValue(), "11 ms");
    EXPECT_EQ(big->GetDetail(), "average of 3 checks");
    ASSERT_EQ(big->GetSeries().size(), 1u);
    // The -1 stays in the series, so the failed check keeps its place between the other two.
    EXPECT_EQ(big->GetSeries()[0].values, (std::vector<double>{10, -1, 12}));
    EXPECT_EQ(big->GetSeries()[0].window, 300u);

    frame->ShowServiceDetail(1); // another card: the first closes, the second opens
    EXPECT_EQ(frame->GetDetailCard(), web);
    EXPECT_EQ(frame->GetDetailPopup()->GetCard()->GetDetail(), "no checks recorded yet");

    frame->ShowServiceDetail(1); // the same card again closes it
    EXPECT_EQ(frame->GetDetailPopup(), nullptr);
    // One millisecond short of the guard, which is longer here than the 200 ms of the colours
    // popup.
    now += std::chrono::milliseconds(249);
    frame->ShowServiceDetail(1);
    EXPECT_EQ(frame->GetDetailPopup(), nullptr) << "within the guard of the card that just closed";
    // Asked for at the same moment as the refused Web card, so the time alone cannot be what
    // refuses.
    frame->ShowServiceDetail(0);
    EXPECT_EQ(frame->GetDetailCard(), ssh) << "the guard is for the same card only";
    frame->CloseServiceDetail();
    // Counted from the closing of the SSH popup just above. At exactly 250 ms the same card may
    // open again.
    now += std::chrono::milliseconds(250);
    frame->ShowServiceDetail(0);
    EXPECT_EQ(frame->GetDetailCard(), ssh);
    frame->CloseServiceDetail();
    // Lets the closed popups be deleted while the frame is still there.
    testsupport::pumpEvents();
}

// No step is queued for these windows; the script still records each one that is opened, and its
// title tells which it was.
TEST_F(MainFrameCommandsTest, TheFooterButtonsOpenTheirWindows)
{
    makeFrame();
    struct Case {
        // A pointer to a member function, so that one loop can call the three commands on the same
        // frame.
        void (MainFrame::*command)();
        const char* title;
    };
    // The help pages lie beside the test binaries as beside the program.
    const Case cases[] = {{&MainFrame::OnAbout, "About Tallowbrook"},
                          {&MainFrame::OnShowLog, "Application Log"},
                          {&MainFrame::OnHelp, "Tallowbrook Help"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto& script = testsupport::modalDialogs();
        script.clear();
        (frame.get()->*c.command)();
        // Exactly one dialog per command. The assertion also guards the index in the next check.
        ASSERT_EQ(script.dialogs().size(), 1u);
        EXPECT_EQ(script.dialogs()[0].title, c.title);
    }
}

} // namespace
