/*
 * Tests the themed dialog's keys, focus, title bar and accent colour. The choice of action for a
 * key is checked first as a plain function over a table, then on a live dialog whose char hook is
 * sent synthetic keys while a handler collects the ids of clicked buttons. Title-bar tests ask for
 * recording on a window, call ApplyTheme and read the requests back in order. Focus changes and
 * window destruction are partly deferred, so the event queue is pumped between steps. Theme and
 * saturation are shared by the whole process, and tests that change them end on theme 0 and level
 * 8.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "platform/gtk/title_bar_attributes.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "support/gui/synthetic_input.h"
#include "ui/controls/themed_button.h"
#include "ui/controls/themed_choice.h"
#include "ui/controls/themed_dialog.h"

// Last: Xlib's macros clash with names in the headers above.
#include <gdk/gdkx.h>
#include <X11/extensions/XTest.h>

namespace {

using ui::DialogKeyAction;
using ui::DialogKeyFocus;

// One row of the table below; name goes into the failure trace, since the key code and flags alone
// say little.
struct KeyCase {
    const char* name;
    int keyCode;
    DialogKeyFocus focus;
    DialogKeyAction expected;
};

TEST(DialogKeyAction, EnterEscAndEverythingElse)
{
    // inDialog, onButton, focusedButtonUsable, defaultButtonUsable
    const DialogKeyFocus field{true, false, false, true};
    const DialogKeyFocus fieldNoDefault{true, false, false, false};
    const DialogKeyFocus button{true, true, true, true};
    // The default button is usable here, yet the table expects Skip: Return on a disabled button
    // must not set off a different button than the one the user is on.
    const DialogKeyFocus disabledButton{true, true, false, true};
    // Both buttons are usable, so a Skip for this focus can come only from the first flag, which
    // outranks Return and Esc alike.
    const DialogKeyFocus elsewhere{false, true, true, true};
    // The numbers are wxWidgets key codes: 13 is WXK_RETURN, 27 is WXK_ESCAPE and 370 is
    // WXK_NUMPAD_ENTER. The keypad key has a code of its own and must be matched separately.
    const std::vector<KeyCase> cases = {
        {"Return in a field clicks the default", 13, field, DialogKeyAction::ClickDefaultButton},
        {"keypad Enter in a field clicks the default", 370, field, DialogKeyAction::ClickDefaultButton},
        {"Return on a button clicks that button", 13, button, DialogKeyAction::ClickFocusedButton},
        {"keypad Enter on a button clicks that button", 370, button, DialogKeyAction::ClickFocusedButton},
        {"Return without a usable default goes on", 13, fieldNoDefault, DialogKeyAction::Skip},
        {"Return on a disabled button does not fall back", 13, disabledButton, DialogKeyAction::Skip},
        {"Esc in a field cancels", 27, field, DialogKeyAction::Cancel},
        {"Esc on a button cancels", 27, button, DialogKeyAction::Cancel},
        {"Esc without a default cancels", 27, fieldNoDefault, DialogKeyAction::Cancel},
        {"Space goes on", 32, button, DialogKeyAction::Skip},
        {"a letter goes on", 'A', field, DialogKeyAction::Skip},
        {"Return while another window has the focus", 13, elsewhere, DialogKeyAction::Skip},
        {"Esc while another window has the focus", 27, elsewhere, DialogKeyAction::Skip},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::dialogKeyAction(c.keyCode, c.focus), c.expected);
    }
}

// A dialog like the form dialogs: a text field and two buttons.
class FormDialog : public ui::ThemedDialog {
public:
    explicit FormDialog(wxWindow* parent)
        : ThemedDialog(parent, "Form")
    {
        // The dialog is the parent of all three controls and deletes them with itself, so the
        // pointers kept here are valid only as long as the dialog is.
        field = new wxTextCtrl(this, wxID_ANY, "text");
        apply = new ui::ThemedButton(this, wxID_APPLY, "Apply", 0);
        ok = new ui::ThemedButton(this, wxID_OK, "OK", 0);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(field, 0, wxEXPAND | wxALL, 10);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(apply, 0, wxALL, 5);
        row->Add(ok, 0, wxALL, 5);
        column->Add(row, 0, wxALIGN_CENTER);
        // The fitted size is computed from what the sizers hold at this moment, so the controls
        // are added before it.
        SetSizerAndFit(column);
        ApplyTheme();
    }

    wxTextCtrl* field;
    ui::ThemedButton* apply;
    ui::ThemedButton* ok;
};

class ThemedDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The script of modal dialogs is shared between tests; what an earlier one left there must
        // not answer for this one.
        testsupport::modalDialogs().clear();
        dialog = new FormDialog(nullptr);
        // Record the clicks and keep the dialog's own button handling out.
        dialog->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { clicks.push_back(event.GetId()); });
        dialog->Show();
        testsupport::pumpEvents();
    }
    void TearDown() override
    {
        // Destroy only schedules the deletion of a top-level window. Pumping afterwards carries it
        // out before the next test begins.
        dialog->Destroy();
        testsupport::pumpEvents();
        appearance::selectTheme(0);
        appearance::setSaturationLevel(8);
    }

    // Sends the key to the dialog's char hook; true when it was left to the toolkit.
    bool hook(int keyCode) { return testsupport::sendKey(dialog, wxEVT_CHAR_HOOK, keyCode); }

    FormDialog* dialog = nullptr;
    // Button ids in the order clicked. The handler that fills it does not call Skip, so a click on
    // OK is recorded without closing the dialog.
    std::vector<int> clicks;
};

TEST_F(ThemedDialogTest, SetDefaultButtonMakesItPrimaryAndFocusedAfterPendingEvents)
{
    // The primary look changes at once, but the focus is also requested a second time through the
    // event queue. That later request wins over the SetFocus on the field below.
    dialog->SetDefaultButton(dialog->ok);
    EXPECT_TRUE(dialog->ok->IsPrimary());
    EXPECT_FALSE(dialog->apply->IsPrimary());
    dialog->field->SetFocus(); // as the toolkit may do while showing the dialog
    testsupport::pumpEvents();
    EXPECT_EQ(wxWindow::FindFocus(), dialog->ok);
    EXPECT_EQ(dialog->GetDefaultButton(), dialog->ok);
}

TEST_F(ThemedDialogTest, EnterInATextFieldActivatesTheDefaultButton)
{
    dialog->SetDefaultButton(dialog->ok);
    // Lets the pending focus request run first; otherwise it would take the focus away from the
    // field again after the SetFocus below.
    testsupport::pumpEvents();
    dialog->field->SetFocus();
    testsupport::pumpEvents();
    ASSERT_EQ(wxWindow::FindFocus(), dialog->field);
    // False means the dialog used the key up. Each of the two Enter keys adds one click, hence two
    // ids in the list.
    EXPECT_FALSE(hook(WXK_RETURN));
    EXPECT_FALSE(hook(WXK_NUMPAD_ENTER));
    EXPECT_EQ(clicks, (std::vector<int>{wxID_OK, wxID_OK}));
}

TEST_F(ThemedDialogTest, EnterOnAnotherButtonActivatesThatButton)
{
    dialog->SetDefaultButton(dialog->ok);
    testsupport::pumpEvents();
    // The focused button goes before the default one: Return gives wxID_APPLY although OK is the
    // default.
    dialog->apply->SetFocus();
    testsupport::pumpEvents();
    EXPECT_FALSE(hook(WXK_RETURN));
    EXPECT_EQ(clicks, std::vector<int>{wxID_APPLY});
}

TEST_F(ThemedDialogTest, EnterWithoutUsableDefaultIsPassedOn)
{
    dialog->field->SetFocus();
    testsupport::pumpEvents();
    EXPECT_TRUE(hook(WXK_RETURN)); // none set
    // Null removes the default and takes the primary look off the former button.
    dialog->SetDefaultButton(nullptr);
    EXPECT_EQ(dialog->GetDefaultButton(), nullptr);
    EXPECT_FALSE(dialog->ok->IsPrimary());
    EXPECT_TRUE(hook(WXK_RETURN));

    dialog->SetDefaultButton(dialog->ok);
    testsupport::pumpEvents();
    // The default is still set but disabled, which counts as having none: the key is passed on and
    // no click is recorded.
    dialog->ok->Enable(false);
    dialog->field->SetFocus();
    testsupport::pumpEvents();
    EXPECT_TRUE(hook(WXK_RETURN));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ThemedDialogTest, KeysWhileAnotherTopLevelWindowHasTheFocusAreNotHandled)
{
    dialog->SetDefaultButton(dialog->ok);
    testsupport::pumpEvents();
    // The popup has the dialog as its parent, which is not enough to make it part of the dialog:
    // what counts is the top-level window that holds the focus.
    auto* popup = new wxFrame(dialog, wxID_ANY, "popup", wxDefaultPosition, wxSize(200, 80));
    auto* popupField = new wxTextCtrl(popup, wxID_ANY, "x");
    popup->Show();
    popupField->SetFocus();
    testsupport::pumpEvents();
    // If the popup did not get the focus, the dialog would rightly act on the keys and the
    // failures below would mislead.
    ASSERT_EQ(wxWindow::FindFocus(), popupField);
    EXPECT_TRUE(hook(WXK_RETURN));
    EXPECT_TRUE(hook(WXK_ESCAPE));
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(dialog->IsShown());
    popup->Destroy();
    testsupport::pumpEvents();
}

TEST_F(ThemedDialogTest, EscClosesADialogShownWithoutModalLoop)
{
    // No default button is set, and the dialog runs under Show, so there is no modal loop for Esc
    // to end.
    dialog->field->SetFocus();
    testsupport::pumpEvents();
    EXPECT_FALSE(hook(WXK_ESCAPE));
    testsupport::pumpEvents();
    // The pointer is used here and again in TearDown, so Esc has to hide the dialog and leave its
    // destruction to the owner.
    EXPECT_FALSE(dialog->IsShown());
}

namespace {

// A real left click on the middle of `window`, through the X server's input
// queue as a mouse gives it. On return the toolkit holds it, queued ahead
// of the calls that wait for an idle moment.
void clickThroughServer(wxWindow* window)
{
    // The fake pointer moves over the whole X screen, so the target is needed in screen
    // coordinates and not in those of the parent.
    const wxRect rect = window->GetScreenRect();
    Display* display = gdk_x11_get_default_xdisplay();
    // A screen number of -1 means the screen the pointer is on. The move comes first, because a
    // button event lands wherever the pointer is.
    XTestFakeMotionEvent(display, -1, rect.x + rect.width / 2, rect.y + rect.height / 2, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // Waits until the server has handled the requests. False keeps the events that came back in
    // the queue; True would throw away the very click just made.
    XSync(display, False);
}

} // namespace

// On a busy machine the user's first click reaches the dialog before the
// default button's second focus runs: what the click did stays, a field
// keeps the focus and a choice's list stays open with it (a list that
// loses it closes).
TEST_F(ThemedDialogTest, ClickBeforeTheSecondFocusKeepsItsEffect)
{
    auto* choice = new ui::ThemedChoice(dialog, false);
    choice->Append("first");
    choice->Append("second");
    choice->SetSelection(0);
    dialog->GetSizer()->Add(choice, 0, wxEXPAND | wxALL, 10);
    // Recomputes the minimum size and fits the dialog around the added choice, so that it has a
    // place on screen to be clicked.
    dialog->GetSizer()->SetSizeHints(dialog);
    testsupport::pumpEvents();
    struct Case {
        const char* name;
        wxWindow* clicked;
        std::function<bool()> kept;
    };
    // Each check is run twice, first to wait for the click and then to see that its effect lasts.
    // For the choice, the focus has to be on the list inside the popup and not on the choice.
    const std::vector<Case> cases = {
        {"text field", dialog->field, [&] { return wxWindow::FindFocus() == dialog->field; }},
        {"choice", choice,
         [&] { return choice->IsPopupShown() && wxWindow::FindFocus() == choice->GetPopupControl()->GetControl(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each round from a button that is neither the target nor the default, so an effect
        // left by the previous round cannot pass as this one's.
        dialog->apply->SetFocus();
        testsupport::pumpEvents();
        // Nothing is pumped between this and the click, so the second focus request is still
        // pending when the click arrives.
        dialog->SetDefaultButton(dialog->ok);
        clickThroughServer(c.clicked);
        EXPECT_TRUE(testsupport::pumpUntil(c.kept, std::chrono::seconds(5))) << "the click did not take";
        // Now the pending focus request has its turn; the check is repeated after it, because this
        // is where the field or the list could lose the focus.
        testsupport::pumpEvents();
        EXPECT_TRUE(c.kept());
        EXPECT_NE(wxWindow::FindFocus(), dialog->ok);
        if (choice->IsPopupShown())
            choice->Dismiss();
        testsupport::pumpEvents();
    }
}

// Esc ends a modal dialog with wxID_CANCEL, also one with only a Close button.
TEST(ThemedDialogModal, EscEndsTheModalLoopWithCancel)
{
    auto& script = testsupport::modalDialogs();
    script.clear();
    ui::ThemedDialog dialog(nullptr, "Only close");
    // The single button is wxID_CLOSE, so Esc cannot be answered by clicking a Cancel button and
    // the dialog must supply wxID_CANCEL itself.
    auto* close = new ui::ThemedButton(&dialog, wxID_CLOSE, "Close", 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(close, 0, wxALL, 20);
    dialog.SetSizerAndFit(sizer);
    dialog.ApplyTheme();
    dialog.SetDefaultButton(close);
    // ShowModal blocks until the dialog ends, so the step that presses Esc has to be handed over
    // beforehand.
    script.interact([](wxDialog& shown) {
        testsupport::pumpEvents();
        testsupport::pressKey(WXK_ESCAPE, wxWindow::FindFocus() ? nullptr : &shown);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    ASSERT_EQ(script.dialogs().size(), 1u);
    EXPECT_EQ(script.dialogs()[0].title, "Only close");
    EXPECT_EQ(script.dialogs()[0].buttons, std::vector<int>{wxID_CLOSE});
}

TEST_F(ThemedDialogTest, TitleBarAsksForTheThemesColoursInOrder)
{
    struct Expect {
        int theme;
        std::uint32_t dark;
        std::uint32_t background;
        std::uint32_t text;
        const char* variant;
    };
    // Colours are packed with red in the lowest byte, then green, then blue: 6, 11, 23 becomes 6 +
    // 2816 + 1507328 = 1510150.
    const std::vector<Expect> cases = {
        {1, 1, 6u + 11u * 256u + 23u * 65536u, 150u + 190u * 256u + 245u * 65536u, "dark"}, // Blue
        {0, 0, 250u + 250u * 256u + 251u * 65536u, 40u + 40u * 256u + 44u * 65536u, "light"}, // Default
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.theme);
        appearance::selectTheme(e.theme);
        // Recording starts after the theme is selected and just before ApplyTheme, so the four
        // requests are those of this one call.
        platform::recordTitleBarRequests(dialog);
        dialog->ApplyTheme();
        const auto requests = platform::titleBarRequests(dialog);
        // Asserted, since the lines below index the list. The order is the dark flag, the
        // background, the text colour and the background once more under another attribute.
        ASSERT_EQ(requests.size(), 4u);
        EXPECT_EQ(requests[0].attribute, 20);
        EXPECT_EQ(requests[0].value, e.dark);
        EXPECT_EQ(requests[1].attribute, 35);
        EXPECT_EQ(requests[1].value, e.background);
        EXPECT_EQ(requests[2].attribute, 36);
        EXPECT_EQ(requests[2].value, e.text);
        EXPECT_EQ(requests[3].attribute, 34);
        EXPECT_EQ(requests[3].value, e.background);
        // Wrapped in a std::string so that the characters are compared and not two pointers.
        EXPECT_EQ(std::string(platform::appliedThemeVariant(dialog)), e.variant);
        EXPECT_EQ(dialog->GetBackgroundColour(), appearance::currentTheme()->dialogBackground());
        EXPECT_EQ(dialog->GetForegroundColour(), appearance::currentTheme()->text());
    }
}

TEST(ThemedDialogTitleBar, VariantIsAppliedOnceTheWindowIsRealised)
{
    appearance::selectTheme(3); // Amber, dark
    auto* dialog = new ui::ThemedDialog(nullptr, "late");
    // The variant cannot be set on a native window that is not there yet, so it has to be
    // remembered and applied when Show creates one.
    dialog->ApplyTheme(); // before the native window exists
    dialog->Show();
    testsupport::pumpEvents();
    EXPECT_EQ(std::string(platform::appliedThemeVariant(dialog)), "dark");
    dialog->Destroy();
    testsupport::pumpEvents();
    appearance::selectTheme(0);
}

TEST(TitleBarAttributes, AreForgottenWithTheWindowAndNeverFail)
{
    platform::setTitleBarAttribute(nullptr, platform::kTitleBarDarkMode, 1); // nothing happens
    platform::recordTitleBarRequests(nullptr);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "plain");
    auto* child = new wxTextCtrl(frame, wxID_ANY); // not a top-level window: only recorded
    platform::recordTitleBarRequests(child);
    platform::recordTitleBarRequests(frame);
    // Recording works for a child window, but the theme variant belongs to top-level windows, so
    // it stays empty here.
    platform::setTitleBarAttribute(child, platform::kTitleBarDarkMode, 1);
    EXPECT_EQ(std::string(platform::appliedThemeVariant(child)), "");
    platform::setTitleBarAttribute(frame, platform::kTitleBarCaptionColour, platform::titleBarColourValue(wxColour(1, 2, 3)));
    ASSERT_EQ(platform::titleBarRequests(frame).size(), 1u);
    EXPECT_EQ(platform::titleBarRequests(frame)[0].value, 1u + 2u * 256u + 3u * 65536u);
    // Kept only as a key for the lookup and not to be dereferenced after Destroy. A later window
    // may get the same address, so records that outlived the frame could be taken for its own.
    const wxWindow* gone = frame;
    frame->Destroy();
    testsupport::pumpEvents();
    EXPECT_TRUE(platform::titleBarRequests(gone).empty());
}

// The program asks for the title-bar colours on every theme change: without
// a test asking to record them, nothing is kept (the variant still applies).
TEST(TitleBarAttributes, AreKeptOnlyForWindowsATestRecords)
{
    auto* dialog = new ui::ThemedDialog(nullptr, "unrecorded");
    dialog->Show();
    testsupport::pumpEvents();
    // Ends on theme 1, so the dark variant checked below comes from the last of three switches.
    for (int theme : {1, 0, 1}) {
        appearance::selectTheme(theme);
        dialog->ApplyTheme();
    }
    EXPECT_TRUE(platform::titleBarRequests(dialog).empty());
    EXPECT_EQ(std::string(platform::appliedThemeVariant(dialog)), "dark");

    platform::recordTitleBarRequests(dialog);
    dialog->ApplyTheme();
    EXPECT_EQ(platform::titleBarRequests(dialog).size(), 4u);
    platform::recordTitleBarRequests(dialog); // starts again, empty
    EXPECT_TRUE(platform::titleBarRequests(dialog).empty());
    dialog->Destroy();
    testsupport::pumpEvents();
    appearance::selectTheme(0);
}

TEST(ThemedDialogAccent, IsTheSaturationScaledAccent)
{
    appearance::selectTheme(0);
    // Level 11 is full strength and gives the accent unchanged. Level 0 turns each channel into
    // the largest one, 237, which is a grey, and level 8 scales the saturation by 8/11.
    appearance::setSaturationLevel(11);
    EXPECT_EQ(ui::ThemedDialog::GetAccentColour(), wxColour(47, 128, 237));
    appearance::setSaturationLevel(0);
    EXPECT_EQ(ui::ThemedDialog::GetAccentColour(), wxColour(237, 237, 237));
    appearance::setSaturationLevel(8);
    EXPECT_EQ(ui::ThemedDialog::GetAccentColour(), appearance::scaleSaturation(wxColour(47, 128, 237), 8.0 / 11.0));
}

} // namespace
