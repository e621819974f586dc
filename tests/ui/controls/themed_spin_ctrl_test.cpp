/*
 * Tests a themed spin control made of a text field and two painted arrows: parsing, stepping, key
 * repeat, focus and painting. Its number exists both as the typed text and as a stored value, and
 * much of the testing is about when one becomes the other and which changes send an event. The
 * probe subclass reads the inner state and can deliver a timer tick by hand, so the repeat tests
 * never wait. The fixture makes controls of a fixed size, which gives the arrows known
 * coordinates, and records the value of each spin event.
 */
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/scaled_accent.h"
#include "ui/controls/themed_spin_ctrl.h"

namespace {

using controltest::press;
using controltest::release;

// Parts are numbered 0 for no arrow, 1 for up and 2 for down, in PartAt as well as in the hovered
// and pressed state.
class SpinProbe : public ui::ThemedSpinCtrl {
public:
    using ThemedSpinCtrl::ThemedSpinCtrl;
    using ThemedSpinCtrl::ArrowsLeft;
    using ThemedSpinCtrl::PartAt;
    wxTextCtrl* Text() const { return textField; }
    int Minimum() const { return minimum; }
    int Maximum() const { return maximum; }
    int StoredValue() const { return value; }
    int HoverPart() const { return hoverPart; }
    int PressedPart() const { return pressedPart; }
    wxTimer& Timer() { return repeatTimer; }
    // For the screenshots: shows an arrow hovered or held without a real press.
    void ShowParts(int hovered, int pressed)
    {
        // Written straight into the fields, so no step is taken, no timer starts and no capture is
        // held.
        hoverPart = hovered;
        pressedPart = pressed;
        Refresh();
    }
    // What the timer would deliver when it fires.
    void FireTimer()
    {
        // Sent whether or not the timer is running, so a test can also deliver a tick that arrives
        // after the timer was stopped.
        wxTimerEvent event(repeatTimer);
        GetEventHandler()->ProcessEvent(event);
    }
};

class ThemedSpinCtrlTest : public controltest::ControlFixture {
protected:
    // A 30..600 control of 100 x 26 client pixels: arrows from x = 80, the
    // up arrow on rows 0..12, the down arrow on rows 13..25.
    SpinProbe* makeSpin(int min = 30, int max = 600, int value = 100)
    {
        auto* spin = new SpinProbe(panel, min, max, value);
        spin->SetSize(10, 10, 100, 26);
        // Picks up the theme in force now, so a test that needs a certain theme calls useTheme
        // before makeSpin.
        spin->ApplyTheme();
        spin->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& event) {
            events.push_back(event.GetInt());
            // Without Skip the event would end here and never reach a recorder bound to the
            // parent.
            event.Skip();
        });
        return spin;
    }

    static void sendKey(wxWindow* target, int keyCode)
    {
        // The event goes straight to the target's handler, so the target needs neither the focus
        // nor, as the disabled test uses it, to be visible.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.SetEventObject(target);
        event.m_keyCode = keyCode;
        target->GetEventHandler()->ProcessEvent(event);
    }

    // Values in the order their events arrived, from every control that makeSpin made in the test.
    // Steps add to it; SetValue and CommitText do not.
    std::vector<int> events;
};

TEST_F(ThemedSpinCtrlTest, ReversedBoundsAreSwappedAndTheValueClamped)
{
    // The bounds are swapped to 30..600 first and the value 5 is then raised to 30. Clamping
    // against the bounds as given would have no valid result.
    auto* spin = new SpinProbe(panel, 600, 30, 5);
    EXPECT_EQ(spin->Minimum(), 30);
    EXPECT_EQ(spin->Maximum(), 600);
    EXPECT_EQ(spin->StoredValue(), 30);
    EXPECT_EQ(spin->Text()->GetValue(), "30");
    EXPECT_EQ(spin->Text()->GetName(), "text");
    EXPECT_EQ(spin->GetName(), "control");
}

TEST_F(ThemedSpinCtrlTest, TypedTextParsing)
{
    SpinProbe* spin = makeSpin(); // stored 100
    struct Case {
        const char* text;
        int value;
    };
    // Blanks around the number and a leading plus are accepted, but the whole text must be a
    // decimal integer. A number that fits in an int is clamped to 30..600, so 2147483647 gives
    // 600; one that does not fit counts as invalid, so 2147483648 gives the stored 100.
    const Case cases[] = {
        {"45", 45},          {" 45 ", 45},       {"\t77\n", 77},     {"+50", 50},
        {"1000", 600},       {"5", 30},          {"-40", 30},        {"", 100},
        {"   ", 100},        {"abc", 100},       {"-", 100},         {"+", 100},
        {"45abc", 100},      {"4 5", 100},       {"0x20", 100},      {"12.5", 100},
        {"99999999999", 100}, {"-99999999999", 100}, {"2147483648", 100},
        {"2147483647", 600}, {"-2147483648", 30},
    };
    for (const Case& c : cases) {
        // ChangeValue, unlike SetValue on a text field, sends no text event, so only GetValue's
        // own parsing is at work.
        spin->Text()->ChangeValue(wxString::FromUTF8(c.text));
        EXPECT_EQ(spin->GetValue(), c.value) << "text \"" << c.text << "\"";
        EXPECT_EQ(spin->StoredValue(), 100) << "GetValue changes nothing";
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(ThemedSpinCtrlTest, CommitTakesValidTextAndRevertsInvalidText)
{
    SpinProbe* spin = makeSpin();
    struct Case {
        const char* typed;
        const char* shown;
        int stored;
    };
    // The rows depend on their order, because the control is reused: "letters" goes back to the
    // 600 stored by the first row, and the empty text to the 45 stored by the third.
    const Case cases[] = {{"1000", "600", 600}, {"letters", "600", 600}, {" 45", "45", 45}, {"", "45", 45},
                          {"7", "30", 30}};
    for (const Case& c : cases) {
        spin->Text()->ChangeValue(c.typed);
        spin->CommitText();
        EXPECT_EQ(spin->Text()->GetValue(), c.shown) << c.typed;
        EXPECT_EQ(spin->StoredValue(), c.stored) << c.typed;
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(ThemedSpinCtrlTest, LeavingTheFieldCommitsSilently)
{
    SpinProbe* spin = makeSpin();
    int seenByOthers = 0;
    spin->Text()->Bind(wxEVT_KILL_FOCUS, [&](wxFocusEvent& event) {
        ++seenByOthers;
        // Passes the focus loss on, so that counting it here does not keep it from the control's
        // own commit.
        event.Skip();
    });
    // The focus loss as the toolkit delivers it (independent of which window
    // the X server has focused while other tests run).
    const auto loseFocus = [&] {
        wxFocusEvent event(wxEVT_KILL_FOCUS, spin->Text()->GetId());
        event.SetEventObject(spin->Text());
        spin->Text()->GetEventHandler()->ProcessEvent(event);
    };
    spin->Text()->ChangeValue("1000");
    loseFocus();
    EXPECT_EQ(spin->Text()->GetValue(), "600");
    EXPECT_EQ(spin->StoredValue(), 600);
    // Invalid text is replaced by the last stored value, the 600 from the first focus loss.
    spin->Text()->ChangeValue("abc");
    loseFocus();
    EXPECT_EQ(spin->Text()->GetValue(), "600");
    EXPECT_EQ(seenByOthers, 2); // skipped on
    EXPECT_TRUE(events.empty());
}

TEST_F(ThemedSpinCtrlTest, ArrowsAndKeysStepFromTheTypedText)
{
    SpinProbe* spin = makeSpin();
    controltest::CommandRecorder onParent(panel, wxEVT_SPINCTRL);
    // The text says 45 while 100 is stored. The step starts from the text, giving 46, and taking
    // over the 45 sends no event of its own, so the parent counts one.
    spin->Text()->ChangeValue("45");
    EXPECT_TRUE(press(spin, 90, 3)); // up arrow, not skipped
    release(spin, 90, 3);
    EXPECT_EQ(spin->StoredValue(), 46);
    EXPECT_EQ(spin->Text()->GetValue(), "46");
    EXPECT_EQ(onParent.count, 1); // reaches the parent as a command event
    EXPECT_EQ(onParent.lastInt, 46);
    EXPECT_EQ(onParent.lastObject, spin);

    press(spin, 90, 20); // down arrow
    release(spin, 90, 20);
    // The up keys go 45, 46, 47 and the down keys back through 46 and 45 to 44. Left and Return
    // add nothing to the list.
    sendKey(spin->Text(), WXK_UP);
    sendKey(spin->Text(), WXK_NUMPAD_UP);
    sendKey(spin->Text(), WXK_DOWN);
    sendKey(spin->Text(), WXK_NUMPAD_DOWN);
    sendKey(spin->Text(), WXK_DOWN);
    sendKey(spin->Text(), WXK_LEFT); // left to the text field
    sendKey(spin->Text(), WXK_RETURN);
    EXPECT_EQ((std::vector<int>{46, 45, 46, 47, 46, 45, 44}), events);
}

TEST_F(ThemedSpinCtrlTest, StepsStopAtTheBoundsWithoutEvents)
{
    SpinProbe* spin = makeSpin(30, 600, 599);
    // 599 becomes 600 with an event; the next two steps find the value already at the bound and
    // send none.
    spin->Step(1);
    spin->Step(1);
    spin->Step(5);
    EXPECT_EQ(spin->StoredValue(), 600);
    // SetValue is silent, so 31 does not appear in the expected list.
    spin->SetValue(31);
    spin->Step(-1);
    spin->Step(-1);
    spin->Step(-1000);
    EXPECT_EQ(spin->StoredValue(), 30);
    EXPECT_EQ((std::vector<int>{600, 30}), events);

    // Steps that would leave the int range land on the bound.
    SpinProbe* wide = makeSpin(INT_MIN, INT_MAX, INT_MAX - 1);
    // INT_MAX - 1 + INT_MAX overflows an int, which is undefined behaviour in C++, so the step
    // cannot be a plain int addition followed by a clamp. The step by INT_MIN below is the same
    // case at the other end.
    wide->Step(INT_MAX);
    EXPECT_EQ(wide->StoredValue(), INT_MAX);
    wide->SetValue(INT_MIN + 1);
    wide->Step(INT_MIN);
    EXPECT_EQ(wide->StoredValue(), INT_MIN);
}

TEST_F(ThemedSpinCtrlTest, HeldArrowRepeatsAfter400ThenEvery70Milliseconds)
{
    SpinProbe* spin = makeSpin(30, 600, 100);
    // The press steps at once and starts a one-shot timer of 400 ms. The first tick steps again
    // and restarts the timer as a repeating one of 70 ms, so a short click gives one step and a
    // held arrow many.
    EXPECT_TRUE(press(spin, 85, 5));
    EXPECT_TRUE(spin->HasCapture());
    EXPECT_EQ(spin->PressedPart(), 1);
    EXPECT_EQ(spin->StoredValue(), 101); // a step at once
    ASSERT_TRUE(spin->Timer().IsRunning());
    EXPECT_TRUE(spin->Timer().IsOneShot());
    EXPECT_EQ(spin->Timer().GetInterval(), 400);

    spin->FireTimer(); // after 400 ms
    EXPECT_EQ(spin->StoredValue(), 102);
    ASSERT_TRUE(spin->Timer().IsRunning());
    EXPECT_FALSE(spin->Timer().IsOneShot());
    EXPECT_EQ(spin->Timer().GetInterval(), 70);

    for (int i = 0; i < 3; ++i) { // every 70 ms after that
        spin->FireTimer();
        EXPECT_TRUE(spin->Timer().IsRunning());
        EXPECT_EQ(spin->Timer().GetInterval(), 70);
    }
    EXPECT_EQ(spin->StoredValue(), 105);

    release(spin, 85, 5);
    EXPECT_FALSE(spin->Timer().IsRunning());
    EXPECT_FALSE(spin->HasCapture());
    EXPECT_EQ(spin->PressedPart(), 0);
    // The tick is checked against the pressed part, which is 0 by now, so it neither steps nor
    // starts the timer again.
    spin->FireTimer(); // a late tick steps nothing
    EXPECT_FALSE(spin->Timer().IsRunning());
    EXPECT_EQ((std::vector<int>{101, 102, 103, 104, 105}), events);
}

TEST_F(ThemedSpinCtrlTest, HoldingAtTheMaximumStopsSendingEvents)
{
    SpinProbe* spin = makeSpin(30, 600, 598);
    press(spin, 85, 5);
    // The press gives 599 and the first tick 600; the other four ticks change nothing and so send
    // no events.
    for (int i = 0; i < 5; ++i)
        spin->FireTimer();
    EXPECT_EQ(spin->StoredValue(), 600);
    EXPECT_TRUE(spin->Timer().IsRunning()); // still held
    release(spin, 85, 5);
    EXPECT_EQ((std::vector<int>{599, 600}), events);
}

TEST_F(ThemedSpinCtrlTest, SlidingOffThePressedArrowEndsThePress)
{
    SpinProbe* spin = makeSpin(30, 600, 100);
    press(spin, 85, 20); // down arrow
    EXPECT_EQ(spin->StoredValue(), 99);
    // The press belongs to the arrow it began on. Moving to the other arrow cancels it, and that
    // arrow is only hovered, not pressed.
    controltest::drag(spin, 85, 5); // onto the up arrow
    EXPECT_EQ(spin->PressedPart(), 0);
    EXPECT_EQ(spin->HoverPart(), 1);
    EXPECT_FALSE(spin->Timer().IsRunning());
    controltest::drag(spin, 85, 20); // back: the press does not resume
    spin->FireTimer();
    EXPECT_EQ(spin->StoredValue(), 99);
    // The press was already cancelled, but the button comes up only here, and after that no
    // capture may remain.
    release(spin, 85, 20);
    EXPECT_FALSE(spin->HasCapture());

    press(spin, 85, 20);
    // Losing the capture has to end the press as a release does, because the release event may
    // then go to another window and the timer would keep stepping.
    controltest::loseCapture(spin);
    EXPECT_EQ(spin->PressedPart(), 0);
    EXPECT_FALSE(spin->Timer().IsRunning());
    controltest::leave(spin);
    EXPECT_EQ(spin->HoverPart(), 0);
}

TEST_F(ThemedSpinCtrlTest, ArrowHitTesting)
{
    SpinProbe* spin = makeSpin();
    ASSERT_EQ(spin->ArrowsLeft(), 80);
    struct Case {
        wxPoint point;
        int part;
    };
    // The points lie on both sides of each edge: column 99 and row 25 are the last ones inside,
    // 100 and 26 the first outside, and rows 12 and 13 separate up from down.
    const Case cases[] = {
        {{79, 5}, 0},  {{80, 0}, 1},  {{99, 12}, 1}, {{80, 13}, 2}, {{99, 25}, 2},
        {{100, 5}, 0}, {{85, -1}, 0}, {{85, 26}, 0}, {{10, 10}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spin->PartAt(c.point), c.part) << c.point.x << "," << c.point.y;
}

TEST_F(ThemedSpinCtrlTest, WheelStepsOncePerEventWhateverItsSize)
{
    SpinProbe* spin = makeSpin(30, 600, 100);
    // Only the sign of the rotation counts, so the value goes 101, 102, 101 and, from the text
    // field, 102. As a delta of 0 is accepted, the rotation cannot simply be divided by it.
    controltest::wheel(spin, 240);             // two notches: one step
    controltest::wheel(spin, 30);              // part of a notch: one step
    controltest::wheel(spin, -120);
    controltest::wheel(spin->Text(), 120, 0);  // on the text field, no delta: still one step
    EXPECT_FALSE(controltest::wheel(spin, 0)); // skipped
    EXPECT_FALSE(controltest::wheel(spin, 120, 120, 3, true)); // a horizontal swipe: skipped
    EXPECT_FALSE(controltest::wheel(spin->Text(), -120, 120, 3, true));
    EXPECT_EQ((std::vector<int>{101, 102, 101, 102}), events);
}

TEST_F(ThemedSpinCtrlTest, DisabledControlIgnoresInputAndHidesItsField)
{
    SpinProbe* spin = makeSpin(30, 600, 100);
    // Enable returns whether the state changed, as in wxWidgets, so a repeated call gives false.
    EXPECT_TRUE(spin->Enable(false));
    EXPECT_FALSE(spin->Enable(false)); // no change the second time
    EXPECT_FALSE(spin->Text()->IsShown());
    press(spin, 85, 5);
    release(spin, 85, 5);
    sendKey(spin->Text(), WXK_UP);
    controltest::wheel(spin, 120);
    spin->Step(1);
    // While the control is disabled GetValue returns the stored value instead of parsing the
    // field, so the 300 is ignored.
    spin->Text()->ChangeValue("300"); // hidden text does not count
    EXPECT_EQ(spin->GetValue(), 100);
    EXPECT_FALSE(spin->HasCapture());
    EXPECT_TRUE(events.empty());

    EXPECT_TRUE(spin->Enable(true));
    EXPECT_TRUE(spin->Text()->IsShown());
    // The field is centred in the 26 rows and never taller than them: a best height of 20 puts it
    // at y = 3, and one of 30 is cut to 26 and put at 0.
    EXPECT_EQ(spin->Text()->GetPosition(), wxPoint(6, (26 - std::min(26, spin->Text()->GetBestSize().y)) / 2));
}

TEST_F(ThemedSpinCtrlTest, DisablingDuringAPressReleasesTheMouse)
{
    SpinProbe* spin = makeSpin(30, 600, 100);
    controltest::hover(spin, 85, 5);
    // This press steps at once, which is why 101 and not 100 is expected at the end.
    press(spin, 85, 5);
    ASSERT_TRUE(spin->HasCapture());
    // A disabled window gets no release event to end the press, so Enable itself must drop the
    // capture, stop the timer and clear both parts.
    spin->Enable(false);
    EXPECT_FALSE(spin->HasCapture());
    EXPECT_FALSE(spin->Timer().IsRunning());
    EXPECT_EQ(spin->PressedPart(), 0);
    EXPECT_EQ(spin->HoverPart(), 0);
    spin->FireTimer();
    EXPECT_EQ(spin->StoredValue(), 101);
}

TEST_F(ThemedSpinCtrlTest, DestroyedDuringAPressReleasesThePointerAndTheTimer)
{
    SpinProbe* spin = makeSpin();
    press(spin, 85, 5);
    ASSERT_TRUE(spin->HasCapture());
    delete spin;
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    // Lets pending events run after the deletion, so that anything still aimed at the dead control
    // would show up within this test.
    testsupport::pumpEvents();
}

TEST_F(ThemedSpinCtrlTest, BestSize)
{
    SpinProbe* spin = makeSpin(30, 600, 100);
    // The width allows for the longest bound plus one more character, measured in zeros, and 32
    // pixels besides. For 0..65535 that is 5 + 1 = 6 zeros.
    const int zeros = spin->Text()->GetTextExtent("0000").x; // "600" has 3 characters, plus 1
    EXPECT_EQ(spin->GetBestSize().x, zeros + 32);
    EXPECT_EQ(spin->GetBestSize().y, std::max(26, spin->Text()->GetBestSize().y));
    SpinProbe* ports = makeSpin(0, 65535, 80);
    EXPECT_EQ(ports->GetBestSize().x, spin->Text()->GetTextExtent("000000").x + 32);
}

TEST_F(ThemedSpinCtrlTest, NeverTakesTheFocusItself)
{
    SpinProbe* spin = makeSpin();
    EXPECT_FALSE(spin->AcceptsFocus());
    auto* other = new wxButton(panel, wxID_ANY, "other", wxPoint(200, 10));
    // The control refuses the focus for itself, so setting it must pass it on to the text field.
    spin->SetFocus();
    testsupport::pumpEvents();
    EXPECT_TRUE(controltest::hasWindowFocus(spin->Text()));
    other->SetFocus();
    testsupport::pumpEvents();
    // x = 30 is left of the arrows at 80, so the press moves the focus from the button into the
    // field and steps nothing.
    press(spin, 30, 10); // beside the arrows: into the field
    EXPECT_TRUE(controltest::hasWindowFocus(spin->Text()));
}

// Tab must enter the spin control's field and leave it again, both ways.
class SpinTabOrder : public ThemedSpinCtrlTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the lines below already use its panel. The
        // creation order then gives the tab order: before, spin, after.
        ThemedSpinCtrlTest::SetUp();
        before = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(10, 50), wxSize(80, -1));
        spin = makeSpin();
        spin->SetPosition(wxPoint(100, 50));
        after = new wxButton(panel, wxID_ANY, "after", wxPoint(220, 50));
        testsupport::pumpEvents();
    }
    // The panel is the parent of these windows and destroys them, so the fixture does not delete
    // them.
    wxTextCtrl* before = nullptr;
    SpinProbe* spin = nullptr;
    wxButton* after = nullptr;
};

TEST_F(SpinTabOrder, TabKeysGoThroughTheField)
{
    using controltest::hasWindowFocus;
    before->SetFocus();
    testsupport::pumpEvents();
    ASSERT_TRUE(hasWindowFocus(before));
    struct Step {
        bool backwards;
        wxWindow* focused;
    };
    // The steps form one walk, each starting where the last one ended: into the field, out to the
    // button, back into the field and out to the first text field.
    for (const Step& step : {Step{false, spin->Text()}, Step{false, after}, Step{true, spin->Text()},
                             Step{true, before}}) {
        if (!controltest::pressTab(frame, step.backwards))
            GTEST_SKIP() << "the test window cannot get the display's input focus";
        EXPECT_TRUE(hasWindowFocus(step.focused))
            << (step.backwards ? "Shift+Tab" : "Tab") << " went to " << controltest::focusedWindowName(frame);
    }
    // Tabbing out of the field commits its text, and that must stay silent here too.
    EXPECT_TRUE(events.empty());
}

TEST_F(ThemedSpinCtrlTest, PaintsArrowFillsInTheThemeColours)
{
    using controltest::pixelIs;
    useTheme(controltest::kDarkTheme);
    appearance::setSaturationLevel(6);
    const appearance::Theme& theme = *appearance::currentTheme();
    const wxColour accent = ui::scaledAccent(theme);
    SpinProbe* spin = makeSpin(); // arrows from x = 80; up 0..12, down 13..25
    spin->ShowParts(1, 0);        // up hovered
    wxImage image = controltest::grabClientArea(spin);
    // A hovered arrow is filled with a 0.22 mix of the neutral colour and the accent, a held one
    // with 0.38. The samples lie near the left edge of the arrows, at x = 82.
    EXPECT_TRUE(pixelIs(image, 82, 2, appearance::mix(theme.neutral(), accent, 0.22)));
    EXPECT_TRUE(pixelIs(image, 82, 23, theme.neutral()));
    EXPECT_TRUE(pixelIs(image, 3, 13, theme.neutral())); // the padding beside the field

    spin->ShowParts(1, 2); // down held: the press wins over the hover
    image = controltest::grabClientArea(spin);
    EXPECT_TRUE(pixelIs(image, 82, 23, appearance::mix(theme.neutral(), accent, 0.38)));
    EXPECT_TRUE(pixelIs(image, 82, 2, theme.neutral()));

    // Disabling clears the hovered part, so ShowParts has to come after it; in the other order the
    // missing fill would prove nothing about a disabled control's painting.
    spin->Enable(false); // disabled: no fills
    spin->ShowParts(1, 0);
    image = controltest::grabClientArea(spin);
    EXPECT_TRUE(pixelIs(image, 82, 2, theme.neutral()));
}

TEST_F(ThemedSpinCtrlTest, ScreenshotsOnDarkAndLightThemes)
{
    for (const auto& [theme, name] : {std::pair{controltest::kDarkTheme, "themed_spin_ctrl_dark"},
                                      std::pair{controltest::kLightTheme, "themed_spin_ctrl_light"}}) {
        useTheme(theme);
        std::vector<SpinProbe*> spins;
        for (int i = 0; i < 4; ++i) {
            SpinProbe* spin = makeSpin(30, 600, 60 + i);
            // Replaces the size from makeSpin with one based on the best size, and puts the four
            // controls on rows 40 pixels apart. The first stays as it is, as the plain state to
            // compare with.
            spin->SetSize(20, 20 + i * 40, spin->GetBestSize().x + 20, spin->GetBestSize().y);
            spins.push_back(spin);
        }
        spins[1]->ShowParts(1, 0); // up arrow hovered
        spins[2]->ShowParts(0, 2); // down arrow held
        spins[3]->Enable(false);   // the value painted, dimmed
        EXPECT_FALSE(testsupport::saveScreenshot(frame, name).empty());
        // The controls go before the next theme is set, so each picture holds only its own four.
        for (SpinProbe* spin : spins)
            spin->Destroy();
    }
}

} // namespace
