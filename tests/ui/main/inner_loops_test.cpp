// The inner loops of the GUI thread, each of a real kind (a themed message
// box, the toolkit's file chooser, a popup menu), ended from inside, with
// what runs after them queued for the main loop and new dialogs refused
// while they end.
#include "ui/main/inner_loops.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "ui/controls/message_dialog.h"

namespace {

class InnerLoopsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::modalDialogs().clear();
        // Registered after the harness's script, so it is asked first: every
        // dialog below is shown for real (interact), none answered unseen.
        ui::InnerLoops::Get().StartWatching();
        frame = new wxFrame(nullptr, wxID_ANY, "inner loops");
        frame->Show();
        testsupport::pumpEvents();
    }

    void TearDown() override
    {
        ui::InnerLoops::Get().StopWatching();
        frame->Destroy();
        testsupport::pumpEvents();
    }

    // Ends every loop from inside the innermost one and notes what runs
    // afterwards; a dialog asked for meanwhile must not be shown.
    void endFromInside()
    {
        ui::InnerLoops& loops = ui::InnerLoops::Get();
        runningInside = loops.Running();
        loops.EndAll([this] {
            thenRan = true;
            runningAtThen = ui::InnerLoops::Get().Running();
        });
        wxDialog late(frame, wxID_ANY, "late");
        lateResult = late.ShowModal();
    }

    wxFrame* frame = nullptr;
    bool runningInside = false;
    bool thenRan = false;
    bool runningAtThen = true;
    int lateResult = 0;
};

// Each kind of loop, run inside a modal dialog's own loop: the innermost
// ends first, then the dialog, and only then, from the main loop, what was
// to follow.
TEST_F(InnerLoopsTest, EveryKindEndsInnermostFirstAndWhatFollowsWaitsForTheMainLoop)
{
    struct Case {
        const char* name;
        // Runs the inner loop; `inside` is to run from within it.
        std::function<void(wxWindow* parent, const std::function<void()>& inside)> run;
    };
    auto& script = testsupport::modalDialogs();
    const std::vector<Case> cases = {
        {"message box",
         [&script](wxWindow* parent, const std::function<void()>& inside) {
             script.interact([inside](wxDialog&) { inside(); });
             EXPECT_FALSE(ui::MessageDialog::AskQuestion(parent, "Question", "Go on?"));
         }},
        {"file chooser",
         [&script](wxWindow* parent, const std::function<void()>& inside) {
             // Its ShowModal runs the dialog's own, and each is hooked.
             script.interact([](wxDialog&) {});
             script.interact([inside](wxDialog&) { inside(); });
             wxFileDialog chooser(parent, "Choose", wxString(), "file.json", "*.json", wxFD_SAVE);
             EXPECT_EQ(chooser.ShowModal(), wxID_CANCEL);
         }},
        {"popup menu",
         [](wxWindow* parent, const std::function<void()>& inside) {
             wxMenu menu;
             menu.Append(wxID_ANY, "Item");
             wxTimer opened;
             opened.Bind(wxEVT_TIMER, [inside](wxTimerEvent&) { inside(); });
             opened.StartOnce(300);
             const ui::InnerLoops::MenuLoop loop(&menu);
             parent->PopupMenu(&menu, 10, 10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.clear();
        thenRan = false;
        runningAtThen = true;
        std::vector<std::string> returned;
        script.interact([&](wxDialog& outer) {
            c.run(&outer, [this] { endFromInside(); });
            returned.push_back("inner");
            EXPECT_FALSE(thenRan) << "ran while the outer dialog's loop was still on the stack";
        });
        wxDialog outer(frame, wxID_ANY, "outer");
        EXPECT_EQ(outer.ShowModal(), wxID_CANCEL);
        returned.push_back("outer");
        EXPECT_EQ(returned, (std::vector<std::string>{"inner", "outer"}));
        EXPECT_TRUE(runningInside);
        EXPECT_EQ(lateResult, wxID_CANCEL) << "a dialog was shown while the loops ended";
        EXPECT_FALSE(thenRan) << "not queued for the main loop";
        testsupport::pumpEvents();
        EXPECT_TRUE(thenRan);
        EXPECT_FALSE(runningAtThen);
        EXPECT_FALSE(ui::InnerLoops::Get().Running());
    }
    // Once the ending is over, dialogs are shown again.
    script.clear();
    script.interact([](wxDialog& dialog) { dialog.EndModal(wxID_OK); });
    wxDialog again(frame, wxID_ANY, "again");
    EXPECT_EQ(again.ShowModal(), wxID_OK);
}

// On the way out nothing new is shown at all, and with nothing running what
// follows still waits for the main loop.
TEST_F(InnerLoopsTest, RefusedFromNowOnNothingIsShown)
{
    ui::InnerLoops& loops = ui::InnerLoops::Get();
    loops.RefuseFromNowOn();
    EXPECT_TRUE(loops.RefusesNew());
    auto& script = testsupport::modalDialogs();
    script.clear();
    script.interact([](wxDialog& dialog) { dialog.EndModal(wxID_OK); });
    wxDialog refused(frame, wxID_ANY, "refused");
    EXPECT_EQ(refused.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(script.dialogs().empty()) << "the dialog was shown";

    bool ran = false;
    loops.EndAll([&] { ran = true; });
    EXPECT_FALSE(ran);
    testsupport::pumpEvents();
    EXPECT_TRUE(ran);
    loops.StopWatching();
    EXPECT_FALSE(loops.RefusesNew());
}

} // namespace
