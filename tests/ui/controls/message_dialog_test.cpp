/*
 * Drives the message box from inside its own modal loop. A call such as AskQuestion blocks until
 * the box closes, so a test first hands the shared dialog script a callback that presses keys or
 * clicks while the box is up, then makes the call and checks its answer and what the script
 * recorded. Layout tests build a box without showing it, and icon tests render bitmaps and compare
 * single pixels. Theme, saturation and bloom are global settings that steer the rendering, so the
 * fixture sets them back after each test.
 */
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "support/gui/synthetic_input.h"
#include "ui/controls/message_dialog.h"
#include "ui/controls/themed_button.h"

namespace {

using ui::MessageDialog;

// The dialog script and the appearance settings outlive a test. The script is cleared on both
// sides so that no callback or record reaches another test; theme 0, saturation 8 and bloom on are
// the state handed to the next one.
class MessageDialogTest : public testing::Test {
protected:
    void SetUp() override { testsupport::modalDialogs().clear(); }
    void TearDown() override
    {
        appearance::selectTheme(0);
        appearance::setSaturationLevel(8);
        appearance::setBloomEnabled(true);
        testsupport::modalDialogs().clear();
    }
};

// Null when the dialog has no window with this id or when that window is not a ThemedButton; the
// layout test relies on this to show that a question has no OK button.
ui::ThemedButton* buttonOf(wxDialog& dialog, int id)
{
    return dynamic_cast<ui::ThemedButton*>(dialog.FindWindow(id));
}

struct AnswerCase {
    const char* name;
    std::function<void(wxDialog&)> act;
    bool expected;
};

TEST_F(MessageDialogTest, QuestionIsYesOnlyWhenYesWasChosen)
{
    const std::vector<AnswerCase> cases = {
        {"Esc", [](wxDialog&) { testsupport::pressKey(WXK_ESCAPE); }, false},
        {"close box", [](wxDialog& d) { d.Close(); }, false},
        {"Enter on the default No", [](wxDialog&) { testsupport::pressKey(WXK_RETURN); }, false},
        {"No clicked", [](wxDialog& d) { testsupport::clickAt(buttonOf(d, wxID_NO)); }, false},
        {"Yes clicked", [](wxDialog& d) { testsupport::clickAt(buttonOf(d, wxID_YES)); }, true},
        {"Space on a focused Yes",
         [](wxDialog& d) {
             // The focus change may need events to take effect. Without the pump the key could
             // still go to No, which has the focus at the start.
             buttonOf(d, wxID_YES)->SetFocus();
             testsupport::pumpEvents();
             testsupport::pressKey(WXK_SPACE);
         },
         true},
        {"Enter on a focused Yes",
         [](wxDialog& d) {
             buttonOf(d, wxID_YES)->SetFocus();
             testsupport::pumpEvents();
             testsupport::pressKey(WXK_RETURN);
         },
         true},
    };
    auto& script = testsupport::modalDialogs();
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        script.clear();
        // Must be set before AskQuestion, which returns only once the box is closed. c is held by
        // reference, as the callback runs within the same pass of the loop.
        script.interact([&c](wxDialog& dialog) {
            testsupport::pumpEvents(); // let the default button take the focus
            c.act(dialog);
        });
        EXPECT_EQ(MessageDialog::AskQuestion(nullptr, "Delete host", "Delete the host?"), c.expected);
        ASSERT_EQ(script.dialogs().size(), 1u);
        EXPECT_EQ(script.dialogs()[0].title, "Delete host");
        EXPECT_EQ(script.dialogs()[0].text, "Delete the host?");
        EXPECT_EQ(script.dialogs()[0].buttons, (std::vector<int>{wxID_YES, wxID_NO}));
    }
}

// Through the display (XTest): Enter answers No; Tab to Yes, then Enter, answers Yes.
TEST_F(MessageDialogTest, RealKeysAnswerTheQuestion)
{
    auto& script = testsupport::modalDialogs();
    // The simulated keys go to whichever window has the display's input focus, so the box is
    // raised and events are pumped before typing.
    script.interact([](wxDialog& dialog) {
        dialog.Raise();
        testsupport::pumpEvents(10);
        wxUIActionSimulator().Char(WXK_RETURN);
        testsupport::pumpEvents(10);
    });
    EXPECT_FALSE(MessageDialog::AskQuestion(nullptr, "Quit", "Quit now?"));
    script.interact([](wxDialog& dialog) {
        dialog.Raise();
        testsupport::pumpEvents(10);
        wxUIActionSimulator input;
        input.Char(WXK_TAB);
        testsupport::pumpEvents(10);
        // No has the focus at first, so one Tab must bring it to Yes. Checking this before Enter
        // shows which of the two steps failed.
        EXPECT_EQ(wxWindow::FindFocus(), dialog.FindWindow(wxID_YES));
        input.Char(WXK_RETURN);
        testsupport::pumpEvents(10);
    });
    EXPECT_TRUE(MessageDialog::AskQuestion(nullptr, "Quit", "Quit now?"));
    script.interact([](wxDialog& dialog) {
        dialog.Raise();
        testsupport::pumpEvents(10);
        wxUIActionSimulator().Char(WXK_ESCAPE);
        testsupport::pumpEvents(10);
    });
    EXPECT_FALSE(MessageDialog::AskQuestion(nullptr, "Quit", "Quit now?"));
    // The script is not cleared between the three questions, so their records stand in order. Esc
    // ends the box with wxID_CANCEL and No with wxID_NO, yet AskQuestion answers false for both.
    ASSERT_EQ(script.dialogs().size(), 3u);
    EXPECT_EQ(script.dialogs()[0].result, wxID_NO);
    EXPECT_EQ(script.dialogs()[1].result, wxID_YES);
    EXPECT_EQ(script.dialogs()[2].result, wxID_CANCEL);
}

TEST_F(MessageDialogTest, QuestionOpensWithNoPrimaryAndFocused)
{
    // Turns true only when the callback gets past its ASSERT, which on failure leaves just the
    // callback and not the test.
    bool checked = false;
    testsupport::modalDialogs().interact([&checked](wxDialog& dialog) {
        testsupport::pumpEvents();
        ui::ThemedButton* yes = buttonOf(dialog, wxID_YES);
        ui::ThemedButton* no = buttonOf(dialog, wxID_NO);
        ASSERT_TRUE(yes && no);
        EXPECT_TRUE(no->IsPrimary());
        EXPECT_FALSE(yes->IsPrimary());
        EXPECT_EQ(wxWindow::FindFocus(), no);
        checked = true;
        dialog.EndModal(wxID_NO);
    });
    EXPECT_FALSE(MessageDialog::AskQuestion(nullptr, "Quit", "Quit now?"));
    EXPECT_TRUE(checked);
}

TEST_F(MessageDialogTest, OtherKindsHaveOneOkButtonThatEnterActivates)
{
    const std::vector<std::function<void()>> shows = {
        [] { MessageDialog::ShowInfo(nullptr, "Info", "Saved."); },
        [] { MessageDialog::ShowWarning(nullptr, "Warning", "Check it."); },
        [] { MessageDialog::ShowError(nullptr, "Error", "It failed."); },
    };
    auto& script = testsupport::modalDialogs();
    for (const auto& show : shows) {
        script.clear();
        bool primary = false;
        script.interact([&primary](wxDialog& dialog) {
            testsupport::pumpEvents();
            ui::ThemedButton* ok = buttonOf(dialog, wxID_OK);
            // Worked out here but checked after the call, so that Enter is still sent when the
            // button is wrong. The null check comes first, as IsPrimary needs a button.
            primary = ok && ok->IsPrimary() && wxWindow::FindFocus() == ok;
            testsupport::pressKey(WXK_RETURN);
        });
        show();
        ASSERT_EQ(script.dialogs().size(), 1u);
        EXPECT_EQ(script.dialogs()[0].buttons, std::vector<int>{wxID_OK});
        EXPECT_EQ(script.dialogs()[0].result, wxID_OK);
        EXPECT_TRUE(primary);
    }
}

TEST_F(MessageDialogTest, LongMessageWrapsAt320AndTheBoxGrowsDownwards)
{
    wxString message;
    // Forty words with their spaces make 199 characters after the trim, far more than 320 units of
    // width hold on one line; the height check below asks for more than three lines.
    for (int i = 0; i < 40; ++i)
        message += "word ";
    message.Trim();
    MessageDialog shortBox(nullptr, "t", "Short.", MessageDialog::Info);
    MessageDialog longBox(nullptr, "t", message, MessageDialog::Info);
    // The name is looked up inside longBox only: shortBox is alive too, and a search over all
    // windows could return its text instead.
    auto* text = dynamic_cast<wxStaticText*>(longBox.FindWindowByName("staticText", &longBox));
    ASSERT_NE(text, nullptr);
    EXPECT_LE(text->GetBestSize().x, 320);
    EXPECT_GT(text->GetBestSize().y, 3 * text->GetCharHeight());
    EXPECT_GT(longBox.GetSize().y, shortBox.GetSize().y);
    // The widest box allowed: text 320, icon 48, gap 10, two side margins of 20 and 2 to spare,
    // 420 in all.
    EXPECT_LE(longBox.GetClientSize().x, 320 + 48 + 10 + 40 + 2);
    EXPECT_NE(longBox.FindWindowByName("staticBitmap", &longBox), nullptr);
}

// The box's layout: 20 DIP at the sides, 18 above the top row and around
// the button row, 10 between icon and text, 8 between Yes and No; the
// buttons' own labels and the box's title.
TEST_F(MessageDialogTest, LayoutLabelsAndBorders)
{
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        MessageDialog box(nullptr, "Title", "A short message.", kind);
        // The box is never shown, so the sizer is run by hand before any rectangle is read.
        box.Layout();
        EXPECT_EQ(box.GetTitle(), "Title");
        EXPECT_EQ(box.GetName(), "dialog");
        wxWindow* icon = box.FindWindowByName("staticBitmap", &box);
        wxWindow* text = box.FindWindowByName("staticText", &box);
        ASSERT_TRUE(icon && text);
        const wxRect iconRect = icon->GetRect();
        const wxRect textRect = text->GetRect();
        const wxSize client = box.GetClientSize();
        EXPECT_EQ(iconRect.GetSize(), wxSize(48, 48));
        EXPECT_EQ(iconRect.x, 20);
        // GetRight and GetBottom give the last pixel inside a rectangle, hence the + 1 for the
        // first one past it. An icon at 20 that is 48 wide has GetRight 67, so the text must start
        // at 67 + 1 + 10 = 78.
        EXPECT_EQ(textRect.x, iconRect.GetRight() + 1 + 10);
        EXPECT_EQ(textRect.GetRight() + 1 + 20, client.x);
        EXPECT_EQ(std::min(iconRect.y, textRect.y), 18);
        const int rowBottom = std::max(iconRect.GetBottom(), textRect.GetBottom()) + 1;

        std::vector<ui::ThemedButton*> buttons;
        if (kind == MessageDialog::Question) {
            buttons = {buttonOf(box, wxID_YES), buttonOf(box, wxID_NO)};
            ASSERT_TRUE(buttons[0] && buttons[1]);
            EXPECT_EQ(buttons[0]->GetLabel(), "Yes");
            EXPECT_EQ(buttons[1]->GetLabel(), "No");
            EXPECT_EQ(buttons[0]->GetRect().GetRight() + 1 + 8, buttons[1]->GetRect().x);
            EXPECT_EQ(buttonOf(box, wxID_OK), nullptr);
        } else {
            buttons = {buttonOf(box, wxID_OK)};
            ASSERT_TRUE(buttons[0]);
            EXPECT_EQ(buttons[0]->GetLabel(), "OK");
            EXPECT_EQ(box.GetDefaultButton(), buttons[0]);
        }
        const wxRect first = buttons.front()->GetRect();
        const wxRect last = buttons.back()->GetRect();
        EXPECT_EQ(first.y, rowBottom + 18);
        EXPECT_EQ(last.GetBottom() + 1 + 18, client.y);
        // Compares the middle of the whole button row with that of the box, so Yes and No count as
        // one block. The tolerance covers an odd pixel left over.
        EXPECT_NEAR((first.x + last.GetRight() + 1) / 2.0, client.x / 2.0, 1.0); // centred
        for (ui::ThemedButton* b : buttons)
            EXPECT_EQ(b->GetName(), "control");
    }
}

// Pixels of the rendered icons. At 48 DIP and scale 1 the tile is a circle
// of radius 16.9 around (24, 24) (the warning a triangle), stroked 3.3 wide.
wxColour at(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

bool near(const wxColour& a, const wxColour& b, int tolerance)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance
        && std::abs(a.Blue() - b.Blue()) <= tolerance;
}

std::string str(const wxColour& c)
{
    return c.GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
}

// A point on each kind's glyph that is fully covered by its stroke.
wxPoint glyphPoint(int kind)
{
    // The points hold for a 48 pixel icon at scale 1 and must move if that size or a glyph
    // changes. Warning and Error share the centre.
    switch (kind) {
    case MessageDialog::Info:
        return {24, 28};
    case MessageDialog::Question:
        return {24, 35}; // the dot
    default:
        return {24, 24};
    }
}

TEST_F(MessageDialogTest, IconGlyphAndTileAreInTheKindColour)
{
    for (int theme : {0, 1}) {
        appearance::selectTheme(theme);
        const wxColour bg = appearance::currentTheme()->dialogBackground();
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE(testing::Message() << "theme " << theme << " kind " << kind);
            const wxColour colour = MessageDialog::GetKindColour(kind);
            const wxImage image = MessageDialog::RenderIcon(kind, 48, 1.0, bg).ConvertToImage();
            ASSERT_EQ(image.GetWidth(), 48);
            EXPECT_TRUE(near(at(image, glyphPoint(kind).x, glyphPoint(kind).y), colour, 6))
                << str(at(image, glyphPoint(kind).x, glyphPoint(kind).y)) << " vs " << str(colour);
            EXPECT_EQ(str(at(image, 0, 0)), str(bg)); // the corner stays background
            // Both points below suppose the circular tile. At y = 24 its ring runs from 24 - 18.55
            // = 5.45 to 24 - 15.25 = 8.75, so x = 7 is inside the stroke and x = 14 in the tinted
            // fill; a triangle has its edges elsewhere.
            if (kind != MessageDialog::Warning) {
                EXPECT_TRUE(near(at(image, 7, 24), colour, 30)) << str(at(image, 7, 24)); // left of the ring
                // Inside the tile: the background tinted 12 % towards the colour.
                EXPECT_TRUE(near(at(image, 14, 24), appearance::mix(bg, colour, 0.12), 3)) << str(at(image, 14, 24));
            }
        }
    }
}

TEST_F(MessageDialogTest, KindColours)
{
    appearance::selectTheme(3); // Amber overrides the warning colour
    EXPECT_EQ(MessageDialog::GetKindColour(MessageDialog::Warning), wxColour(255, 226, 138));
    EXPECT_EQ(MessageDialog::GetKindColour(MessageDialog::Error), wxColour(255, 106, 98));
    // Info and Question are checked at a saturation above the usual 8. A kind outside the known
    // four, such as 7, gets the same colour as they do.
    appearance::setSaturationLevel(11);
    EXPECT_EQ(MessageDialog::GetKindColour(MessageDialog::Info), wxColour(255, 152, 48));
    EXPECT_EQ(MessageDialog::GetKindColour(MessageDialog::Question), wxColour(255, 152, 48));
    EXPECT_EQ(MessageDialog::GetKindColour(7), wxColour(255, 152, 48));
}

TEST_F(MessageDialogTest, BloomDrawsGlowOutsideTheTileOnlyWhenOn)
{
    for (int theme : {0, 1}) {
        appearance::selectTheme(theme);
        const wxColour bg = appearance::currentTheme()->dialogBackground();
        for (int kind : {MessageDialog::Info, MessageDialog::Error}) {
            SCOPED_TRACE(testing::Message() << "theme " << theme << " kind " << kind);
            // 20 px left of the centre: beyond the ring's outer edge (18.5),
            // inside the outermost glow layer (about 22).
            appearance::setBloomEnabled(true);
            const wxImage glowing = MessageDialog::RenderIcon(kind, 48, 1.0, bg).ConvertToImage();
            appearance::setBloomEnabled(false);
            const wxImage flat = MessageDialog::RenderIcon(kind, 48, 1.0, bg).ConvertToImage();
            // With bloom off the pixel must be the background exactly: it covers 19 to 20 px from
            // the centre, and the ring ends at 18.55. With bloom on any difference will do, since
            // only the presence of a glow is tested.
            EXPECT_EQ(str(at(flat, 4, 24)), str(bg));
            EXPECT_NE(str(at(glowing, 4, 24)), str(bg));
        }
    }
}

TEST_F(MessageDialogTest, SaturationZeroGreysInfoAndQuestionOnly)
{
    appearance::selectTheme(1);
    appearance::setSaturationLevel(0);
    const wxColour bg = appearance::currentTheme()->dialogBackground();
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        const wxImage image = MessageDialog::RenderIcon(kind, 48, 1.0, bg).ConvertToImage();
        const wxColour glyph = at(image, glyphPoint(kind).x, glyphPoint(kind).y);
        // Grey means that neighbouring channels lie within 2 of each other, which leaves room for
        // rounding. The glyph point is fully covered by its stroke, so the background adds no
        // tint.
        const bool grey = std::abs(glyph.Red() - glyph.Green()) <= 2 && std::abs(glyph.Green() - glyph.Blue()) <= 2;
        const bool accentKind = kind == MessageDialog::Info || kind == MessageDialog::Question;
        // Tests both directions: Info and Question must turn grey, and Warning and Error must keep
        // their colour even at level 0.
        EXPECT_EQ(grey, accentKind) << str(glyph);
    }
}

TEST_F(MessageDialogTest, IconRendersAtTheBitmapsRealScale)
{
    // Bloom would reach the background samples: x = 7 lies 41 px from the centre, which is 20.5 at
    // scale 1 and inside the glow's reach of about 22.
    appearance::setBloomEnabled(false);
    const wxColour bg = appearance::currentTheme()->dialogBackground();
    const wxColour colour = MessageDialog::GetKindColour(MessageDialog::Error);
    const wxBitmap doubled = MessageDialog::RenderIcon(MessageDialog::Error, 48, 2.0, bg);
    const wxImage image = doubled.ConvertToImage();
    ASSERT_EQ(image.GetWidth(), 96);
    ASSERT_EQ(image.GetHeight(), 96);
    // Every measure doubles: the ring sits at x 14 of 96, the cross centre at 48.
    EXPECT_TRUE(near(at(image, 14, 48), colour, 30)) << str(at(image, 14, 48));
    EXPECT_TRUE(near(at(image, 48, 48), colour, 6)) << str(at(image, 48, 48));
    // The doubled ring ends 37.1 px from the centre, at 10.9 on the left and 85.1 on the right, so
    // both samples lie outside it.
    EXPECT_EQ(str(at(image, 7, 48)), str(bg));
    EXPECT_EQ(str(at(image, 90, 48)), str(bg));
    // On a 150 % screen the bitmap measures 72 pixels.
    EXPECT_EQ(MessageDialog::RenderIcon(MessageDialog::Info, 48, 1.5, bg).ConvertToImage().GetWidth(), 72);
    // A scale below 1 counts as 1, a size below 1 as 1.
    EXPECT_EQ(MessageDialog::RenderIcon(MessageDialog::Info, 48, 0.5, bg).ConvertToImage().GetWidth(), 48);
    EXPECT_EQ(MessageDialog::RenderIcon(MessageDialog::Info, 0, 1.0, bg).ConvertToImage().GetWidth(), 1);
}

// Screenshots for a person to look at: every kind on a light and a dark theme.
TEST_F(MessageDialogTest, Screenshots)
{
    // Indexed by kind, so the order must match the values of the MessageDialog kinds.
    const char* names[] = {"info", "warning", "error", "question"};
    auto& script = testsupport::modalDialogs();
    for (int theme : {0, 1}) {
        appearance::selectTheme(theme);
        for (int kind = 0; kind < 4; ++kind) {
            const std::string name
                = std::string("message_") + names[kind] + (theme == 0 ? "_light" : "_dark");
            std::string saved;
            // saved is filled through the reference while the box is open. It is declared inside
            // the loop, so a screenshot that fails cannot pass on the strength of an earlier one.
            script.interact([&saved, name](wxDialog& dialog) {
                testsupport::pumpEvents();
                saved = testsupport::saveScreenshot(&dialog, name);
                dialog.EndModal(wxID_CANCEL);
            });
            const wxString text = kind == MessageDialog::Question
                ? wxString("Do you really want to delete the host \"router.example\" and all of its history?")
                : wxString("The export file could not be written. Check that the folder exists and that you may write to it.");
            switch (kind) {
            case MessageDialog::Info:
                MessageDialog::ShowInfo(nullptr, "Export", text);
                break;
            case MessageDialog::Warning:
                MessageDialog::ShowWarning(nullptr, "Export", text);
                break;
            case MessageDialog::Error:
                MessageDialog::ShowError(nullptr, "Export", text);
                break;
            default:
                MessageDialog::AskQuestion(nullptr, "Delete host", text);
                break;
            }
            EXPECT_FALSE(saved.empty()) << name;
        }
    }
}

} // namespace
