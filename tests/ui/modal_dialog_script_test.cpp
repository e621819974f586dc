// The window tests' modal-dialog hook itself.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "ui/controls/message_dialog.h"

namespace {

// The script is one object shared by all tests in the process, so each test starts with it cleared
// and puts back the settings it may have changed.
class ModalDialogScriptTest : public testing::Test {
protected:
    void SetUp() override { testsupport::modalDialogs().clear(); }
    void TearDown() override
    {
        auto& script = testsupport::modalDialogs();
        script.clear();
        script.defaultAnswer = wxID_CANCEL;
        script.watchdogMs = 10000;
    }
};

TEST_F(ModalDialogScriptTest, UnscriptedDialogsAreAnsweredUnseenAndRecorded)
{
    // With nothing scripted, the default answer Cancel counts as no. The toolkit's own message box
    // below has to be caught by the same hook.
    EXPECT_FALSE(ui::MessageDialog::AskQuestion(nullptr, "Quit", "Quit now?"));
    wxMessageDialog native(nullptr, "Native text", "Native title");
    EXPECT_EQ(native.ShowModal(), wxID_CANCEL);
    const auto& shown = testsupport::modalDialogs().dialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Quit");
    EXPECT_EQ(shown[0].text, "Quit now?");
    EXPECT_EQ(shown[0].result, wxID_CANCEL);
    EXPECT_FALSE(shown[0].shown);
    EXPECT_EQ(shown[1].title, "Native title");
    EXPECT_EQ(shown[1].text, "Native text");
}

TEST_F(ModalDialogScriptTest, AnswersAreUsedInOrder)
{
    auto& script = testsupport::modalDialogs();
    script.answer(wxID_YES);
    script.answer(wxID_NO);
    EXPECT_TRUE(ui::MessageDialog::AskQuestion(nullptr, "1", "first"));
    // Each dialog takes one answer from the front: 2 waiting, then 1, then 0.
    EXPECT_EQ(script.pending(), 1u);
    EXPECT_FALSE(ui::MessageDialog::AskQuestion(nullptr, "2", "second"));
    EXPECT_EQ(script.pending(), 0u);
    ASSERT_EQ(script.dialogs().size(), 2u);
    EXPECT_EQ(script.dialogs()[0].result, wxID_YES);
    EXPECT_EQ(script.dialogs()[1].result, wxID_NO);
}

TEST_F(ModalDialogScriptTest, WrappedTextIsRecordedAsOneLine)
{
    // Thirty times 14 characters, less the trimmed last space, makes 419, enough for the dialog to
    // wrap. The line breaks must not reach the record.
    wxString message;
    for (int i = 0; i < 30; ++i)
        message += "several words ";
    message.Trim();
    ui::MessageDialog::ShowError(nullptr, "Long", message);
    ASSERT_EQ(testsupport::modalDialogs().dialogs().size(), 1u);
    EXPECT_EQ(testsupport::modalDialogs().dialogs()[0].text, message);
}

TEST_F(ModalDialogScriptTest, WatchdogEndsADialogThatTheScriptLeftOpen)
{
    auto& script = testsupport::modalDialogs();
    script.watchdogMs = 300;
    // An interaction makes the dialog really open, and this one does nothing to close it. The
    // watchdog then ends it with wxID_ABORT and reports a test failure, which the next line
    // expects and so keeps from failing this test.
    script.interact([](wxDialog&) {});
    EXPECT_NONFATAL_FAILURE(ui::MessageDialog::ShowInfo(nullptr, "Forgotten", "nobody ends me"), "watchdog");
    ASSERT_EQ(script.dialogs().size(), 1u);
    EXPECT_TRUE(script.dialogs()[0].shown);
    EXPECT_EQ(script.dialogs()[0].result, wxID_ABORT);
}

} // namespace
