// The themed check box, radio button and separator.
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

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "support/gui/gui_environment.h"
#include "support/gui/synthetic_input.h"
#include "ui/controls/scaled_accent.h"
#include "ui/controls/themed_check_box.h"
#include "ui/controls/themed_radio_button.h"
#include "ui/controls/themed_separator.h"

namespace {

// Renders a colour as CSS text for failure messages; the comparisons below work on the channels,
// not on this string.
std::string str(const wxColour& c)
{
    return c.GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
}

::testing::AssertionResult near(const wxColour& actual, const wxColour& expected, int tolerance = 3)
{
    // Channels are judged one by one and alpha is ignored. With tolerance 3, (10, 10, 10) against
    // (13, 7, 13) passes although the differences add up to 9, while a single channel off by 4
    // fails.
    if (std::abs(actual.Red() - expected.Red()) <= tolerance && std::abs(actual.Green() - expected.Green()) <= tolerance
        && std::abs(actual.Blue() - expected.Blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << str(actual) << " is not near " << str(expected);
}

// An anti-aliased 1-pixel outline covers its pixels only in part: the
// pixel must have moved at least a third of the way from `base` to `target`.
::testing::AssertionResult leansTo(const wxColour& actual, const wxColour& target, const wxColour& base)
{
    // The distance is the sum of the three channel differences, so a change in one channel alone
    // still counts.
    auto distance = [](const wxColour& a, const wxColour& b) {
        return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) + std::abs(a.Blue() - b.Blue());
    };
    // Integer form of "at most two thirds of the base distance is left". If base lies 90 from
    // target, a pixel 60 away passes (180 <= 180) and one 61 away fails (183 > 180). If base
    // equals target, the pixel must match it exactly.
    if (distance(actual, target) * 3 <= distance(base, target) * 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << str(actual) << " does not lean from " << str(base) << " to "
                                         << str(target);
}

// The control painted offscreen at 120 x 21: the 15-pixel mark spans y 3 to 18.
template <typename Control>
wxImage paintOf(Control* control)
{
    wxBitmap bitmap(120, 21, 24);
    {
        // The DC must go out of scope before the bitmap is converted: while selected into a
        // wxMemoryDC, a bitmap is not free for other use.
        wxMemoryDC dc(bitmap);
        control->PaintTo(dc);
    }
    return bitmap.ConvertToImage();
}

wxColour at(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Counts the paints a window receives while `act` runs (and the events it
// queues are handled).
struct PaintCounter {
    // Goes up by one for each paint event, so several refreshes merged into one paint count once.
    int count = 0;
    void OnPaint(wxPaintEvent& event)
    {
        ++count;
        event.Skip(); // the control paints as usual
    }
};

// Returns how many paint events reached the window because of `act`. The order of pumping, binding
// and unbinding decides which paints are counted.
int paintsDuring(wxWindow* window, const std::function<void()>& act)
{
    // Handles paints still pending from creation or resizing before the counter is bound;
    // otherwise they would be charged to `act`.
    testsupport::pumpEvents();
    PaintCounter counter;
    // Handlers bound later run first, so the counter sees the event before the control does, and
    // its Skip lets the control's own handler follow.
    window->Bind(wxEVT_PAINT, &PaintCounter::OnPaint, &counter);
    act();
    // A refresh merely queues a paint. Without this second pump the counter would be unbound
    // before the paint arrived.
    testsupport::pumpEvents();
    // The binding holds the address of a local, so it must be removed before the function returns.
    window->Unbind(wxEVT_PAINT, &PaintCounter::OnPaint, &counter);
    return counter.count;
}

// Copies the fields the tests compare, since the event passed to a handler is not kept after the
// handler returns.
struct Event {
    wxEventType type;
    wxObject* object;
    int id;
    int value;
};

class ToggleTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "toggles", wxDefaultPosition, wxSize(400, 300));
        panel = new wxPanel(frame);
        other = new wxPanel(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        sizer->Add(other, 1, wxEXPAND);
        frame->SetSizer(sizer);
        // The cast gives both list elements the same type, which the braced list needs to be
        // deduced.
        for (wxWindow* parent : {static_cast<wxWindow*>(panel), static_cast<wxWindow*>(other)}) {
            // Command events travel from a control up to its parent, so listening on the panels
            // catches what a toggle sends without touching the toggle's own handlers.
            parent->Bind(wxEVT_CHECKBOX, &ToggleTest::record, this);
            parent->Bind(wxEVT_RADIOBUTTON, &ToggleTest::record, this);
        }
        // The frame is really shown because the paint counts depend on visible windows.
        frame->Show();
        testsupport::pumpEvents();
    }
    void TearDown() override
    {
        // Takes the panels and the controls made on them along. A frame is deleted later, from the
        // event loop, hence the pump that follows.
        frame->Destroy();
        testsupport::pumpEvents();
        // Theme and saturation outlive the fixture; a test that changed them would otherwise
        // colour the next one.
        appearance::selectTheme(0);
        appearance::setSaturationLevel(8);
    }
    // Does not skip the event, so it ends at the panel and is recorded once.
    void record(wxCommandEvent& event)
    {
        events.push_back({event.GetEventType(), event.GetEventObject(), event.GetId(), event.GetInt()});
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    wxPanel* other = nullptr;
    // In order of arrival, for both panels together; tests index into it after checking its size.
    std::vector<Event> events;
};

TEST_F(ToggleTest, MinimumSizeReservesMarkGapAndLabel)
{
    auto* box = new ui::ThemedCheckBox(panel, "Bloom");
    auto* radio = new ui::ThemedRadioButton(panel, "Bloom", 0);
    auto* empty = new ui::ThemedCheckBox(panel, "");
    int tw = 0;
    int th = 0;
    box->GetTextExtent("Bloom", &tw, &th);
    // Mark 15, gap 7, then the text. A label 40 wide and 17 high gives 62 x 17; one only 12 high
    // still gives height 15.
    EXPECT_EQ(box->GetMinSize(), wxSize(15 + 7 + tw, std::max(15, th)));
    EXPECT_EQ(radio->GetMinSize(), box->GetMinSize());
    // An empty label keeps the gap: 15 + 7 + 0 = 22.
    EXPECT_EQ(empty->GetMinSize().x, 22);
    EXPECT_GE(empty->GetMinSize().y, 15);
}

TEST_F(ToggleTest, CheckBoxTogglesOnEveryClickAndSaysSo)
{
    auto* box = new ui::ThemedCheckBox(panel, "Bold borders");
    testsupport::clickAt(box);
    EXPECT_TRUE(box->IsChecked());
    testsupport::clickAt(box);
    EXPECT_FALSE(box->IsChecked());
    // Asserted rather than expected, because the lines below index both entries.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, wxEVT_CHECKBOX);
    EXPECT_EQ(events[0].object, box);
    EXPECT_EQ(events[0].id, box->GetId());
    // The event's integer carries the state after the click: 1 for checked, then 0.
    EXPECT_EQ(events[0].value, 1);
    EXPECT_EQ(events[1].value, 0);
}

TEST_F(ToggleTest, SetCheckedSendsNoEvent)
{
    auto* box = new ui::ThemedCheckBox(panel, "x");
    auto* radio = new ui::ThemedRadioButton(panel, "y", 0);
    box->SetChecked(true);
    // Repeats the same value to cover the call that changes nothing as well as the one that does.
    box->SetChecked(true);
    radio->SetChecked(true);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(radio->IsChecked());
    box->SetChecked(false);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_TRUE(events.empty());
}

TEST_F(ToggleTest, SetCheckedRepaintsOnlyOnAChange)
{
    auto* box = new ui::ThemedCheckBox(panel, "x");
    auto* radio = new ui::ThemedRadioButton(panel, "y", 0);
    box->SetSize(120, 21);
    // Placed at y 30, below the box that ends at 21, so the two do not overlap and their paints
    // stay apart.
    radio->SetSize(0, 30, 120, 21);
    EXPECT_EQ(box->GetName(), "panel");
    EXPECT_EQ(radio->GetName(), "panel");
    // A new box is unchecked, so this asks for the state it already has and must cause no paint.
    EXPECT_EQ(paintsDuring(box, [box] { box->SetChecked(false); }), 0);
    // At least one, not exactly one: how many paint events a refresh turns into is up to the
    // platform.
    EXPECT_GE(paintsDuring(box, [box] { box->SetChecked(true); }), 1);
    EXPECT_EQ(paintsDuring(box, [box] { box->SetChecked(true); }), 0);
    EXPECT_EQ(paintsDuring(radio, [radio] { radio->SetChecked(false); }), 0);
    EXPECT_GE(paintsDuring(radio, [radio] { radio->SetChecked(true); }), 1);
    EXPECT_EQ(paintsDuring(radio, [radio] { radio->SetChecked(true); }), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(ToggleTest, RadioButtonsOfOneGroupUnderOneParentExcludeEachOther)
{
    auto* a = new ui::ThemedRadioButton(panel, "a", 0);
    auto* b = new ui::ThemedRadioButton(panel, "b", 0);
    auto* c = new ui::ThemedRadioButton(panel, "c", 1);
    auto* d = new ui::ThemedRadioButton(other, "d", 0); // same group number, other parent
    // Three buttons can be checked at once because each differs from the others in group or in
    // parent. These calls send no events, so the click below is the first one recorded.
    a->SetChecked(true);
    c->SetChecked(true);
    d->SetChecked(true);

    // Must turn off `a`, which shares both group and parent, and leave `c` (other group) and `d`
    // (other parent) alone.
    testsupport::clickAt(b);
    EXPECT_TRUE(b->IsChecked());
    EXPECT_FALSE(a->IsChecked());
    EXPECT_TRUE(c->IsChecked());
    EXPECT_TRUE(d->IsChecked());
    ASSERT_EQ(events.size(), 1u); // nothing for the one turned off
    EXPECT_EQ(events[0].type, wxEVT_RADIOBUTTON);
    EXPECT_EQ(events[0].object, b);
    EXPECT_EQ(events[0].value, 1);

    // A click on the checked one changes nothing and says nothing.
    testsupport::clickAt(b);
    EXPECT_TRUE(b->IsChecked());
    EXPECT_EQ(events.size(), 1u);

    // Checking by program clears the group too, silently.
    a->SetChecked(true);
    EXPECT_FALSE(b->IsChecked());
    EXPECT_TRUE(c->IsChecked());
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ToggleTest, HoverFollowsThePointer)
{
    auto* box = new ui::ThemedCheckBox(panel, "x");
    auto* radio = new ui::ThemedRadioButton(panel, "y", 0);
    // Enter and leave events are sent directly, so the result does not hang on where the real
    // pointer is.
    for (wxWindow* w : {static_cast<wxWindow*>(box), static_cast<wxWindow*>(radio)})
        testsupport::sendMouse(w, wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(box->IsHovered());
    EXPECT_TRUE(radio->IsHovered());
    for (wxWindow* w : {static_cast<wxWindow*>(box), static_cast<wxWindow*>(radio)})
        testsupport::sendMouse(w, wxEVT_LEAVE_WINDOW);
    EXPECT_FALSE(box->IsHovered());
    EXPECT_FALSE(radio->IsHovered());
}

TEST_F(ToggleTest, MarksPaintInTheThemesColours)
{
    for (int themeIndex : {0, 1}) {
        SCOPED_TRACE(themeIndex);
        // Selected before the accent is read and the controls are built, so all of them belong to
        // the same theme.
        appearance::selectTheme(themeIndex);
        const appearance::Theme* theme = appearance::currentTheme();
        const wxColour accent = ui::scaledAccent();
        auto* box = new ui::ThemedCheckBox(panel, "x");
        auto* radio = new ui::ThemedRadioButton(panel, "y", 7);

        wxImage image = paintOf(box);
        // The mark starts at y 3, so (7, 10) is its middle pixel: 7 across and 3 + 7 down.
        EXPECT_TRUE(near(at(image, 7, 10), theme->surface()));  // inside the empty box
        EXPECT_TRUE(leansTo(at(image, 0, 10), theme->neutral(), theme->surface())); // its outline
        // Row 2 is just above the mark, and x 60 lies well past the start of the label at 22.
        EXPECT_TRUE(near(at(image, 60, 2), theme->surface()));  // the background
        testsupport::sendMouse(box, wxEVT_ENTER_WINDOW);
        EXPECT_TRUE(leansTo(at(paintOf(box), 0, 10), accent, theme->surface())); // hovered outline
        box->SetChecked(true);
        image = paintOf(box);
        // High in the box, clear of the tick, so this reads the plain fill.
        EXPECT_TRUE(near(at(image, 7, 5), accent));             // the filled box
        // The tick is a thin smoothed stroke that blends with the fill around it, hence the wide
        // tolerance of 40.
        EXPECT_TRUE(near(at(image, 6, 13), theme->surface(), 40)); // the tick

        image = paintOf(radio);
        EXPECT_TRUE(leansTo(at(image, 0, 10), theme->neutral(), theme->surface()));
        EXPECT_TRUE(near(at(image, 7, 10), theme->surface()));
        testsupport::sendMouse(radio, wxEVT_ENTER_WINDOW);
        image = paintOf(radio);
        EXPECT_TRUE(leansTo(at(image, 0, 10), accent, theme->surface())); // hover colours the ring ...
        EXPECT_TRUE(near(at(image, 7, 10), theme->surface())); // ... without a dot
        // Ends the hover first, so that the accent ring checked next can come only from the
        // checked state.
        testsupport::sendMouse(radio, wxEVT_LEAVE_WINDOW);
        radio->SetChecked(true);
        image = paintOf(radio);
        EXPECT_TRUE(leansTo(at(image, 0, 10), accent, theme->surface()));
        EXPECT_TRUE(near(at(image, 7, 10), accent));

        box->Destroy();
        radio->Destroy();
    }
}

TEST_F(ToggleTest, SaturationZeroGreysTheMarkButNotTheTick)
{
    appearance::selectTheme(2); // Green, dark
    appearance::setSaturationLevel(0);
    auto* box = new ui::ThemedCheckBox(panel, "x");
    box->SetChecked(true);
    const wxImage image = paintOf(box);
    const wxColour fill = at(image, 7, 5);
    // Grey means equal channels. The limit of 2 leaves room for rounding: (120, 121, 120) gives 1
    // + 1 and passes.
    EXPECT_LE(std::abs(fill.Red() - fill.Green()) + std::abs(fill.Green() - fill.Blue()), 2) << str(fill);
    EXPECT_TRUE(near(at(image, 6, 13), appearance::currentTheme()->surface(), 40));
}

TEST_F(ToggleTest, SeparatorIsOnePixelAcrossAndStretches)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* vertical = new ui::ThemedSeparator(panel, wxVERTICAL);
    auto* horizontal = new ui::ThemedSeparator(panel, wxHORIZONTAL);
    // A value that is neither orientation gets the horizontal shape.
    auto* anything = new ui::ThemedSeparator(panel, -1);
    // -1 leaves that direction unspecified, so the sizer may stretch it while the other stays at
    // 1.
    EXPECT_EQ(vertical->GetMinSize(), wxSize(1, -1));
    EXPECT_EQ(horizontal->GetMinSize(), wxSize(-1, 1));
    EXPECT_EQ(anything->GetMinSize(), wxSize(-1, 1));
    EXPECT_EQ(vertical->GetBackgroundColour(), appearance::currentTheme()->neutral());
    sizer->Add(vertical, 0, wxEXPAND);
    // wxEXPAND stretches across a sizer's direction: the row stretches the vertical line in
    // height, and this nested column stretches the horizontal one in width.
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(horizontal, 0, wxEXPAND);
    sizer->Add(column, 1, wxEXPAND);
    panel->SetSizer(sizer);
    panel->Layout();
    EXPECT_EQ(vertical->GetSize().x, 1);
    EXPECT_EQ(vertical->GetSize().y, panel->GetClientSize().y);
    EXPECT_EQ(horizontal->GetSize().y, 1);
    // The vertical line takes one pixel of the row and the column gets the rest, so a 400-pixel
    // panel leaves 399.
    EXPECT_EQ(horizontal->GetSize().x, panel->GetClientSize().x - 1);

    appearance::selectTheme(1);
    // The new colour is checked after this explicit call, with the separator already built under
    // the earlier theme.
    vertical->ApplyTheme();
    EXPECT_EQ(vertical->GetBackgroundColour(), appearance::currentTheme()->neutral());
}

// Screenshots for a person to look at, light and dark.
TEST_F(ToggleTest, Screenshots)
{
    for (int themeIndex : {0, 1}) {
        appearance::selectTheme(themeIndex);
        auto* card = new wxFrame(nullptr, wxID_ANY, "toggles", wxDefaultPosition, wxSize(300, 190));
        auto* surface = new wxPanel(card);
        surface->SetBackgroundColour(appearance::currentTheme()->surface());
        auto* column = new wxBoxSizer(wxVERTICAL);
        auto* unchecked = new ui::ThemedCheckBox(surface, "Unchecked check box");
        auto* hovered = new ui::ThemedCheckBox(surface, "Hovered check box");
        auto* checked = new ui::ThemedCheckBox(surface, "Checked check box");
        auto* radioA = new ui::ThemedRadioButton(surface, "Radio, checked", 0);
        auto* radioB = new ui::ThemedRadioButton(surface, "Radio, hovered", 0);
        auto* radioC = new ui::ThemedRadioButton(surface, "Radio", 0);
        checked->SetChecked(true);
        // Radio B is merely hovered later, not clicked, so A stays the checked one of group 0 in
        // the picture.
        radioA->SetChecked(true);
        for (wxWindow* w : std::vector<wxWindow*>{unchecked, hovered, checked})
            column->Add(w, 0, wxLEFT | wxTOP, 8);
        column->Add(new ui::ThemedSeparator(surface, wxHORIZONTAL), 0, wxEXPAND | wxTOP, 8);
        for (wxWindow* w : std::vector<wxWindow*>{radioA, radioB, radioC})
            column->Add(w, 0, wxLEFT | wxTOP, 8);
        surface->SetSizer(column);
        card->Show();
        card->Layout();
        testsupport::sendMouse(hovered, wxEVT_ENTER_WINDOW);
        testsupport::sendMouse(radioB, wxEVT_ENTER_WINDOW);
        const std::string path = testsupport::saveScreenshot(card, themeIndex == 0 ? "toggles_light" : "toggles_dark");
        // Checks only that a file path came back; how the picture looks is left to the viewer.
        EXPECT_FALSE(path.empty());
        card->Destroy();
        testsupport::pumpEvents();
    }
}

} // namespace
