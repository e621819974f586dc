/*
 * Tests a themed push button from its colour arithmetic up to input delivered by the display. The
 * colour test calls a pure function; the fixture's tests then send synthetic mouse, key and focus
 * events to one of two buttons and read its state and the list of ids collected from its button
 * events. Paint tests count paint events or compare offscreen pixels with the same colour
 * function. The last groups drive the real pointer and keyboard, so there the window must be shown
 * and raised and events pumped after each input before the state is read.
 */
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/default_theme.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "support/gui/gui_environment.h"
#include "support/gui/synthetic_input.h"
#include "ui/controls/scaled_accent.h"
#include "ui/controls/themed_button.h"
#include "ui/controls/themed_dialog.h"

namespace {

// Colours are compared as text, so a failed check prints all four channels.
std::string rgb(const wxColour& c)
{
    return wxString::Format("(%d, %d, %d, %d)", c.Red(), c.Green(), c.Blue(), c.Alpha()).utf8_string();
}

// The default theme with its raw accent on its dialog background.
struct ColourCase {
    const char* name;
    // In the order in which buttonColours takes them after the accent and the background.
    bool primary, hovered, pressed, enabled;
    wxColour fill, outline, label;
};

TEST(ButtonColours, FollowLookAndState)
{
    const appearance::DefaultTheme theme;
    const wxColour accent(47, 128, 237);
    const wxColour background(250, 250, 251);
    const wxColour text(40, 40, 44);
    const wxColour idleOutline(201, 201, 201); // neutral 25 % towards muted text
    // The expected numbers are linear mixes cut to whole values. Primary hovered is the accent 16
    // % towards the text, and primary pressed 18 % towards the background: red 47 + 0.18 * 203 =
    // 83.54 gives 83. The plain fill moves towards the accent, 22 % when hovered and 38 % when
    // pressed. A disabled button fades its colours 55 % towards the background: red 47 + 0.55 *
    // 203 = 158.65 gives 158.
    const std::vector<ColourCase> cases = {
        {"primary idle", true, false, false, true, accent, accent, background},
        {"primary hovered", true, true, false, true, {45, 113, 206}, {45, 113, 206}, background},
        {"primary pressed", true, false, true, true, {83, 149, 239}, {83, 149, 239}, background},
        {"primary pressed wins over hovered", true, true, true, true, {83, 149, 239}, {83, 149, 239}, background},
        {"primary disabled", true, false, false, false, {158, 195, 244}, {158, 195, 244}, background},
        {"plain idle", false, false, false, true, {237, 237, 239}, idleOutline, text},
        {"plain hovered", false, true, false, true, {195, 213, 238}, accent, text},
        {"plain pressed", false, false, true, true, {164, 195, 238}, accent, text},
        {"plain pressed and hovered", false, true, true, true, {164, 195, 238}, accent, text},
        {"plain disabled", false, false, false, false, {244, 244, 245}, {227, 227, 228}, {155, 155, 157}},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::ButtonColours got
            = ui::buttonColours(theme, accent, background, c.primary, c.hovered, c.pressed, c.enabled);
        EXPECT_EQ(rgb(got.fill), rgb(c.fill));
        EXPECT_EQ(rgb(got.outline), rgb(c.outline));
        EXPECT_EQ(rgb(got.label), rgb(c.label));
    }
}

// A shown frame with a few buttons on a panel in the dialog background.
class ThemedButtonTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "buttons", wxDefaultPosition, wxSize(520, 120));
        panel = new wxPanel(frame);
        panel->SetBackgroundColour(appearance::currentTheme()->dialogBackground());
        // This button takes nearly all the input; its id 4711 is what the tests expect in clicks.
        button = new ui::ThemedButton(panel, 4711, "OK", 0);
        other = new ui::ThemedButton(panel, 4712, "Cancel", 0);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(button, 0, wxALL, 10);
        row->Add(other, 0, wxALL, 10);
        panel->SetSizer(row);
        frame->Show();
        frame->Layout();
        testsupport::pumpEvents();
        // Button events are command events and travel up to the parent, so one handler on the
        // panel records the clicks of both buttons.
        panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { clicks.push_back(event.GetId()); });
    }
    void TearDown() override
    {
        // A frame is only marked for deletion by Destroy(); pumping the events lets it go, with
        // its panel and buttons, before the next test starts.
        frame->Destroy();
        testsupport::pumpEvents();
    }

    // In the button's own coordinates, 20 px beyond its right edge: (104, 5) for a button 84 px
    // wide.
    wxPoint outside() const { return wxPoint(button->GetClientSize().x + 20, 5); }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    ui::ThemedButton* button = nullptr;
    ui::ThemedButton* other = nullptr;
    // Ids in the order of arrival, so a double click event or one from the wrong button shows up
    // as a different list.
    std::vector<int> clicks;
};

// Counts the paints a window receives while `act` runs (and the events it
// queues are handled).
struct PaintCounter {
    int count = 0;
    void OnPaint(wxPaintEvent& event)
    {
        ++count;
        event.Skip(); // the control paints as usual
    }
};

int paintsDuring(wxWindow* window, const std::function<void()>& act)
{
    // Paints still waiting from earlier steps are handled first, so that they are not counted.
    testsupport::pumpEvents();
    PaintCounter counter;
    window->Bind(wxEVT_PAINT, &PaintCounter::OnPaint, &counter);
    act();
    testsupport::pumpEvents();
    // The handler points at a local counter, so it must be unbound before the function returns,
    // but only after the events queued by act() have been handled.
    window->Unbind(wxEVT_PAINT, &PaintCounter::OnPaint, &counter);
    return counter.count;
}

wxColour pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

::testing::AssertionResult near(const wxColour& actual, const wxColour& expected, int tolerance = 2)
{
    if (std::abs(actual.Red() - expected.Red()) <= tolerance && std::abs(actual.Green() - expected.Green()) <= tolerance
        && std::abs(actual.Blue() - expected.Blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << rgb(actual) << " is not near " << rgb(expected);
}

TEST_F(ThemedButtonTest, BestSizeHasAMinimumAndGrowsWithTheLabel)
{
    // The text of a label gets 32 px more in width and 10 in height, but the result is never below
    // 84 x 30. A label 52 px wide just fills the minimum, and one of 300 px asks for 332.
    EXPECT_EQ(button->GetBestSize(), wxSize(84, 30));
    auto* wide = new ui::ThemedButton(panel, wxID_ANY, "A label much longer than the smallest button", 0);
    int tw = 0;
    int th = 0;
    wide->GetTextExtent(wide->GetLabel(), &tw, &th);
    EXPECT_EQ(wide->GetBestSize().x, tw + 32);
    EXPECT_EQ(wide->GetBestSize().y, std::max(30, th + 10));
}

TEST_F(ThemedButtonTest, MouseClickInsideSendsOneButtonEventWithItsId)
{
    testsupport::sendMouse(button, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(button->IsPressed());
    // The capture makes the toolkit send the release to this button even if the pointer has left
    // it, so it has to be held from press to release and no longer.
    EXPECT_TRUE(button->HasCapture());
    testsupport::sendMouse(button, wxEVT_LEFT_UP);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(button->HasCapture());
    EXPECT_EQ(clicks, std::vector<int>{4711});
}

TEST_F(ThemedButtonTest, PressDraggedOutAndReleasedOutsideDoesNotClick)
{
    testsupport::sendMouse(button, wxEVT_ENTER_WINDOW);
    testsupport::sendMouse(button, wxEVT_LEFT_DOWN);
    testsupport::sendMouse(button, wxEVT_LEAVE_WINDOW, outside());
    // Hover and press are separate states: leaving ends the hover, while the press waits for the
    // release, whose position then decides that there is no click.
    EXPECT_FALSE(button->IsHovered());
    EXPECT_TRUE(button->IsPressed());
    testsupport::sendMouse(button, wxEVT_LEFT_UP, outside());
    EXPECT_FALSE(button->IsPressed());
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ThemedButtonTest, PressThatLeavesAndComesBackClicks)
{
    // Leaving does not cancel a press. After the return the release is inside again and gives
    // exactly one click.
    testsupport::sendMouse(button, wxEVT_LEFT_DOWN);
    testsupport::sendMouse(button, wxEVT_LEAVE_WINDOW, outside());
    testsupport::sendMouse(button, wxEVT_ENTER_WINDOW);
    testsupport::sendMouse(button, wxEVT_LEFT_UP);
    EXPECT_EQ(clicks, std::vector<int>{4711});
}

TEST_F(ThemedButtonTest, LostCaptureCancelsThePress)
{
    testsupport::sendMouse(button, wxEVT_LEFT_DOWN);
    ASSERT_TRUE(button->IsPressed());
    // The event is made by hand and passed straight to the handler, as if another window had taken
    // the mouse.
    wxMouseCaptureLostEvent lost(button->GetId());
    lost.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(button->IsPressed());
    // No real loss took place, so the toolkit may still count the button as the capturing window.
    // Releasing here keeps that from lasting into later steps.
    if (button->HasCapture())
        button->ReleaseMouse();
    testsupport::sendMouse(button, wxEVT_LEFT_UP);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ThemedButtonTest, HeldSpaceClicksOnceOnRelease)
{
    // sendKey gives false for a key the button keeps to itself and true for one it lets through,
    // as the 'A' below shows.
    EXPECT_FALSE(testsupport::sendKey(button, wxEVT_KEY_DOWN, WXK_SPACE));
    EXPECT_TRUE(button->IsPressed());
    // Auto-repeat: consumed, still one press.
    EXPECT_FALSE(testsupport::sendKey(button, wxEVT_KEY_DOWN, WXK_SPACE));
    EXPECT_FALSE(testsupport::sendKey(button, wxEVT_KEY_DOWN, WXK_SPACE));
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(testsupport::sendKey(button, wxEVT_KEY_UP, WXK_SPACE));
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(clicks, std::vector<int>{4711});
    // Other keys go on to the toolkit.
    EXPECT_TRUE(testsupport::sendKey(button, wxEVT_KEY_DOWN, 'A'));
    EXPECT_TRUE(testsupport::sendKey(button, wxEVT_KEY_UP, WXK_SPACE)); // not pressed any more
}

TEST_F(ThemedButtonTest, SpacePressEndsWhenTheFocusMovesAway)
{
    button->SetFocus();
    testsupport::pumpEvents();
    testsupport::sendKey(button, wxEVT_KEY_DOWN, WXK_SPACE);
    ASSERT_TRUE(button->IsPressed());
    // Tab to the next button: the press must not stay stuck.
    wxFocusEvent kill(wxEVT_KILL_FOCUS, button->GetId());
    kill.SetEventObject(button);
    // Names the window that gets the focus. The event is sent by hand so that the test does not
    // depend on the display reporting the change.
    kill.SetWindow(other);
    button->GetEventHandler()->ProcessEvent(kill);
    other->SetFocus();
    testsupport::pumpEvents();
    EXPECT_FALSE(button->IsPressed());
    // The late release of Space must find no press left to turn into a click.
    testsupport::sendKey(button, wxEVT_KEY_UP, WXK_SPACE);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ThemedButtonTest, DisabledButtonSendsNothingAndLosesItsHover)
{
    testsupport::sendMouse(button, wxEVT_ENTER_WINDOW);
    ASSERT_TRUE(button->IsHovered());
    EXPECT_TRUE(button->Enable(false));
    // Disabling drops the hover at once, without waiting for a leave event.
    EXPECT_FALSE(button->IsHovered());
    EXPECT_FALSE(button->Enable(false)); // no change
    testsupport::clickAt(button);
    testsupport::sendKey(button, wxEVT_KEY_DOWN, WXK_SPACE);
    testsupport::sendKey(button, wxEVT_KEY_UP, WXK_SPACE);
    button->Click();
    EXPECT_TRUE(clicks.empty());

    // Disabled through its parent counts as disabled too.
    EXPECT_TRUE(button->Enable(true));
    panel->Enable(false);
    button->Click();
    EXPECT_TRUE(clicks.empty());
    panel->Enable(true);
    button->Click();
    // Exactly one id: none of the clicks tried while the button or its parent was disabled was
    // kept and sent later.
    EXPECT_EQ(clicks, std::vector<int>{4711});
}

TEST_F(ThemedButtonTest, PressInProgressWhenDisabledEndsWithoutClick)
{
    testsupport::sendMouse(button, wxEVT_LEFT_DOWN);
    // The button is disabled between press and release, so the release arrives with the press
    // begun but must no longer click.
    button->Enable(false);
    testsupport::sendMouse(button, wxEVT_LEFT_UP);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ThemedButtonTest, SetPrimaryStoresTheLook)
{
    EXPECT_FALSE(button->IsPrimary());
    // The look is an int, and only 1 means primary. Another value is kept as given, so
    // GetPrimary() still returns 2 below.
    button->SetPrimary(1);
    EXPECT_TRUE(button->IsPrimary());
    button->SetPrimary(2); // any other value is the plain look
    EXPECT_FALSE(button->IsPrimary());
    EXPECT_EQ(button->GetPrimary(), 2);
}

TEST_F(ThemedButtonTest, RepaintsOnlyWhenItsLookChanges)
{
    // The steps build on each other: the button starts with look 0, so setting 0 changes nothing,
    // the first 1 repaints and the second does not.
    EXPECT_EQ(paintsDuring(button, [this] { button->SetPrimary(0); }), 0);
    EXPECT_GE(paintsDuring(button, [this] { button->SetPrimary(1); }), 1);
    EXPECT_EQ(paintsDuring(button, [this] { button->SetPrimary(1); }), 0);

    // Held Space: one repaint for the press, none for the auto-repeats.
    EXPECT_GE(paintsDuring(button, [this] { testsupport::sendKey(button, wxEVT_KEY_DOWN, WXK_SPACE); }), 1);
    EXPECT_EQ(paintsDuring(button,
                           [this] {
                               testsupport::sendKey(button, wxEVT_KEY_DOWN, WXK_SPACE);
                               testsupport::sendKey(button, wxEVT_KEY_DOWN, WXK_SPACE);
                           }),
              0);
    EXPECT_GE(paintsDuring(button, [this] { testsupport::sendKey(button, wxEVT_KEY_UP, WXK_SPACE); }), 1);
    EXPECT_EQ(clicks, std::vector<int>{4711});
}

// The painted button: background B in the corners, fill, focus ring and the
// fading of a disabled button, with B the parent's background colour.
TEST_F(ThemedButtonTest, PaintsTheLookOnItsParentsBackground)
{
    const wxColour background(236, 240, 244); // not the theme's: the parent's counts
    panel->SetBackgroundColour(background);
    const appearance::Theme& theme = *appearance::currentTheme();
    auto paint = [](ui::ThemedButton* b) {
        const wxSize size = b->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            // The inner scope ends the DC before the bitmap is converted, so the bitmap is no
            // longer selected into it and the drawing is complete.
            wxMemoryDC dc(bitmap);
            b->PaintTo(dc);
        }
        return bitmap.ConvertToImage();
    };
    ASSERT_EQ(button->GetClientSize(), wxSize(84, 30));

    struct Case {
        const char* name;
        int primary;
        bool focused, enabled;
    };
    for (const Case& c : {Case{"plain", 0, false, true}, Case{"primary", 1, false, true},
                          Case{"primary focused", 1, true, true}, Case{"primary disabled", 1, false, false},
                          Case{"plain disabled", 0, false, false}}) {
        SCOPED_TRACE(c.name);
        // The same button goes through all the cases, so look, enabled state and focus are set
        // anew for each. Focus goes to the other button when this one should not have it.
        button->SetPrimary(c.primary);
        button->Enable(c.enabled);
        (c.focused ? button : other)->SetFocus();
        testsupport::pumpEvents();
        // The ring check depends on the focus really having moved, so the test stops here if it
        // has not.
        ASSERT_EQ(button->HasFocus(), c.focused);
        // Expected colours come from the function tested above, with hover and press off. This
        // test is thus about where the colours are painted and not how they are mixed.
        const ui::ButtonColours colours
            = ui::buttonColours(theme, ui::scaledAccent(theme), background, c.primary == 1, false, false, c.enabled);
        const wxImage image = paint(button);
        EXPECT_TRUE(near(pixel(image, 0, 0), background));  // outside the rounded corner
        EXPECT_TRUE(near(pixel(image, 8, 15), colours.fill)); // left of the label
        // The focus ring (inset 3.5, 1 px wide; the toolkit may put it half
        // a pixel further in) runs through rows 3 and 4 only when focused.
        const wxColour ring = appearance::mix(colours.fill, colours.label, 0.6);
        // Sum of the three channel differences. A focused row must be at least a third of the way
        // from the fill to the ring colour. If fill and ring are 300 apart, the pixel may be up to
        // 200 from the ring: a ring spread evenly over two rows is about 150 away and passes, bare
        // fill is 300 away and fails. Multiplying by 3 and 2 avoids integer division.
        auto distance = [](const wxColour& a, const wxColour& b) {
            return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) + std::abs(a.Blue() - b.Blue());
        };
        for (int y : {3, 4}) {
            if (c.focused)
                EXPECT_LE(distance(pixel(image, 20, y), ring) * 3, distance(colours.fill, ring) * 2) << y;
            else
                EXPECT_TRUE(near(pixel(image, 20, y), colours.fill)) << y;
        }
        EXPECT_TRUE(near(pixel(image, 20, 6), colours.fill)); // inside the ring
    }
    button->Enable(true);
    button->SetPrimary(0);
}

// The same through the X server (XTest): a real pointer click and a real
// Space press reach the button through the toolkit's own event delivery.
TEST_F(ThemedButtonTest, RealClickAndSpaceThroughTheDisplay)
{
    frame->Raise();
    testsupport::pumpEvents(10);
    wxUIActionSimulator input;
    // The simulator works in screen coordinates, so the point is converted from the button's own.
    const wxPoint centre = button->ClientToScreen(wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
    input.MouseMove(centre);
    testsupport::pumpEvents(10);
    EXPECT_TRUE(button->IsHovered());
    input.MouseDown();
    testsupport::pumpEvents(10);
    EXPECT_TRUE(button->IsPressed());
    input.MouseUp();
    testsupport::pumpEvents(10);
    EXPECT_FALSE(button->IsPressed());
    ASSERT_EQ(clicks, std::vector<int>{4711});
    EXPECT_EQ(wxWindow::FindFocus(), button); // a press takes the focus

    // Space goes to the window with the focus, which the click before has just given to this
    // button.
    input.Char(WXK_SPACE);
    testsupport::pumpEvents(10);
    // The extra parentheses keep the macro from splitting its arguments at the comma in the list.
    EXPECT_EQ(clicks, (std::vector<int>{4711, 4711}));

    // Press elsewhere-and-release-outside through the display: no click.
    input.MouseDown();
    testsupport::pumpEvents(10);
    input.MouseMove(centre + wxPoint(0, 200));
    testsupport::pumpEvents(10);
    input.MouseUp();
    testsupport::pumpEvents(10);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(button->HasCapture());
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ThemedButtonTest, RealSpaceThenTabLeavesNothingPressed)
{
    // Without a window manager the keyboard may follow the pointer: keep it
    // over the frame (an earlier test may have left it elsewhere).
    wxUIActionSimulator input;
    input.MouseMove(other->ClientToScreen(wxPoint(other->GetClientSize().x / 2, other->GetClientSize().y / 2)));
    frame->Raise();
    button->SetFocus();
    testsupport::pumpEvents(10);
    ASSERT_EQ(wxWindow::FindFocus(), button);
    input.KeyDown(WXK_SPACE);
    testsupport::pumpEvents(10);
    EXPECT_TRUE(button->IsPressed());
    // Tab moves the focus while Space is still held. The press on the first button has to end with
    // the loss of focus.
    input.Char(WXK_TAB);
    testsupport::pumpEvents(10);
    EXPECT_EQ(wxWindow::FindFocus(), other);
    EXPECT_FALSE(button->IsPressed());
    // This release goes to the other button, which never saw the key go down, so it must neither
    // press nor click.
    input.KeyUp(WXK_SPACE);
    testsupport::pumpEvents(10);
    EXPECT_FALSE(other->IsPressed());
    EXPECT_TRUE(clicks.empty());
}

// Screenshots for a person to look at: every look and state, light and dark.
TEST(ThemedButtonLook, Screenshots)
{
    for (int themeIndex : {0, 1}) {
        // The theme is chosen before the windows exist, because the panel's background is read
        // from it only once, below.
        appearance::selectTheme(themeIndex);
        const appearance::Theme* theme = appearance::currentTheme();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "buttons", wxDefaultPosition, wxSize(620, 70));
        auto* panel = new wxPanel(frame);
        panel->SetBackgroundColour(theme->dialogBackground());
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* plain = new ui::ThemedButton(panel, wxID_ANY, "Plain", 0);
        auto* primary = new ui::ThemedButton(panel, wxID_ANY, "Primary", 1);
        auto* hovered = new ui::ThemedButton(panel, wxID_ANY, "Hovered", 0);
        auto* disabled = new ui::ThemedButton(panel, wxID_ANY, "Disabled", 0);
        auto* disabledPrimary = new ui::ThemedButton(panel, wxID_ANY, "Disabled", 1);
        auto* focused = new ui::ThemedButton(panel, wxID_ANY, "Focused", 1);
        for (wxWindow* b : std::vector<wxWindow*>{plain, primary, hovered, disabled, disabledPrimary, focused})
            row->Add(b, 0, wxALL, 8);
        panel->SetSizer(row);
        disabled->Enable(false);
        disabledPrimary->Enable(false);
        frame->Show();
        frame->Layout();
        // Hover is faked by an event, so the picture does not depend on where the pointer is.
        testsupport::sendMouse(hovered, wxEVT_ENTER_WINDOW);
        focused->SetFocus();
        testsupport::pumpEvents(10);
        const std::string path = testsupport::saveScreenshot(frame, themeIndex == 0 ? "button_light" : "button_dark");
        EXPECT_FALSE(path.empty());
        frame->Destroy();
        testsupport::pumpEvents();
    }
    // The chosen theme is global, so it is set back for the tests that run afterwards.
    appearance::selectTheme(0);
}

} // namespace

namespace {

// A dialog with the button that the test holds the mouse on, and its default.
class HeldButtonDialog : public ui::ThemedDialog {
public:
    HeldButtonDialog()
        : ThemedDialog(nullptr, "held")
    {
        held = new ui::ThemedButton(this, 4711, "Held", 0);
        fallback = new ui::ThemedButton(this, wxID_OK, "OK", 0);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(held, 0, wxALL, 10);
        row->Add(fallback, 0, wxALL, 10);
        SetSizerAndFit(row);
        ApplyTheme();
        // The default is deliberately not the held button: if Enter went to the default, the
        // recorded id would be wxID_OK and not 4711.
        SetDefaultButton(fallback);
    }
    ui::ThemedButton* held;
    ui::ThemedButton* fallback;
};

} // namespace

// While the mouse is held on a button, the toolkit gives the keys to that
// button alone. Enter and Esc still reach the dialog (through the display,
// XTest): the press ends, Esc closes the dialog, Enter clicks the focused
// (held) button once, and releasing the mouse adds no second click.
TEST(ThemedButtonHeld, EnterAndEscReachTheDialog)
{
    const struct {
        int key;
        bool shownAfter;
        // Ids expected after the mouse has been released as well, so a second click from the
        // release would make the list too long.
        std::vector<int> clicks;
    } cases[] = {
        {WXK_ESCAPE, false, {}},
        {WXK_RETURN, true, {4711}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto* dialog = new HeldButtonDialog;
        std::vector<int> clicks;
        dialog->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) { clicks.push_back(event.GetId()); });
        // Shown without a modal loop, so the test keeps control and can send input itself.
        dialog->Show();
        dialog->Raise();
        testsupport::pumpEvents(20);

        wxUIActionSimulator input;
        input.MouseMove(dialog->held->ClientToScreen(wxPoint(10, 10)));
        testsupport::pumpEvents(10);
        input.MouseDown();
        testsupport::pumpEvents(10);
        ASSERT_TRUE(dialog->held->IsPressed());
        // Without the capture the keys would take the ordinary way to the dialog, and the test
        // would not reach the case it is about.
        ASSERT_TRUE(dialog->held->HasCapture());

        input.Char(c.key);
        testsupport::pumpEvents(10);
        EXPECT_EQ(dialog->IsShown(), c.shownAfter);
        EXPECT_FALSE(dialog->held->IsPressed());
        EXPECT_FALSE(dialog->held->HasCapture());
        input.MouseUp();
        testsupport::pumpEvents(10);
        EXPECT_EQ(clicks, c.clicks);
        // Deletion of the dialog is delayed, so events are pumped while clicks, which its handler
        // refers to, still exists.
        dialog->Destroy();
        testsupport::pumpEvents();
    }
}
