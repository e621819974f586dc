/*
 * Checks a sidebar button's geometry, painting, sizing and callback at several depths. The layout
 * tests call static functions with plain numbers and need no window. The fixture's tests build a
 * button on a shared panel, change its state through setters or synthetic mouse events, then paint
 * it offscreen and compare the pixels with the current theme. One test leaves the width to a
 * sizer, and another pumps the event loop and counts paints. The pixel positions elsewhere rely on
 * the fixed size that make() sets.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <wx/sizer.h>

#include "appearance/theme.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/offscreen_paint.h"
#include "ui/controls/sidebar_action_button.h"

namespace {

using paintprobe::near;
using paintprobe::pixel;
using ui::SidebarActionButton;

// The bytes are UTF-8, so they go through FromUTF8; a plain narrow string would be read in the
// current locale's encoding.
const wxString kColoursGlyph = wxString::FromUTF8("\xE2\x9D\x96"); // ❖
const wxString kSettingsGlyph = wxString::FromUTF8("\xE2\x9A\x99"); // ⚙

TEST(SidebarActionButtonLayout, GroupIsCentredLeftOfTheChevron)
{
    struct Case {
        double w;
        bool chevron;
        // Expected left edge of the glyph. With the chevron it is (200 - 33 - 66) / 2 = 50.5. At
        // width 50 the centred value would be (50 - 66) / 2 = -8, so the padding of 10 takes its
        // place.
        double x;
    };
    // Glyph 10 x 20, label 50 x 16, scale 1: content 66 wide.
    const Case cases[] = {
        {200, false, 67},   // centred in the full width
        {200, true, 50.5},  // centred in the width left of the 33 px reserve
        {50, false, 10},    // narrower than the content: starts at the padding
        {50, true, 10},
        {86, false, 10},    // exactly p + content + p: (86 - 66) / 2 = 10
    };
    for (const Case& c : cases) {
        const SidebarActionButton::Layout layout =
            SidebarActionButton::LayoutFor(c.w, 44, 1.0, 10, 20, 50, 16, c.chevron, false);
        EXPECT_DOUBLE_EQ(layout.glyph.m_x, c.x) << c.w << " " << c.chevron;
        // Glyph and label are each centred vertically by their own height: (44 - 20) / 2 = 12 and
        // (44 - 16) / 2 = 14.
        EXPECT_DOUBLE_EQ(layout.glyph.m_y, 12.0);
        EXPECT_DOUBLE_EQ(layout.label.m_x, c.x + 10 + 6) << c.w << " " << c.chevron;
        EXPECT_DOUBLE_EQ(layout.label.m_y, 14.0);
    }
    // At scale 2 every length doubles: reserve 66, gap 12, padding 20.
    const SidebarActionButton::Layout big = SidebarActionButton::LayoutFor(400, 88, 2.0, 20, 40, 100, 32, true, false);
    // The content is 20 + 12 + 100 = 132 wide, so the glyph starts at 101 and the label at 101 +
    // 20 + 12 = 133.
    EXPECT_DOUBLE_EQ(big.glyph.m_x, (400 - 66 - 132) / 2.0);
    EXPECT_DOUBLE_EQ(big.label.m_x, big.glyph.m_x + 20 + 12);
}

TEST(SidebarActionButtonLayout, ChevronPointsUpOrDown)
{
    const auto idle = SidebarActionButton::LayoutFor(200, 44, 1.0, 10, 20, 50, 16, true, false);
    // The chevron is 17 wide and 8.5 high, and its right end touches the padding. Here x runs from
    // 173 to 190 with the apex at 181.5, and y from 17.75 to 26.25 around the middle of the
    // button.
    EXPECT_DOUBLE_EQ(idle.chevronApex.m_x, 200 - 10 - 8.5);
    EXPECT_DOUBLE_EQ(idle.chevronApex.m_y, 22 - 4.25); // apex above: points up
    EXPECT_DOUBLE_EQ(idle.chevronFrom.m_x, 200 - 10 - 17);
    EXPECT_DOUBLE_EQ(idle.chevronFrom.m_y, 22 + 4.25);
    EXPECT_DOUBLE_EQ(idle.chevronTo.m_x, 200 - 10);
    EXPECT_DOUBLE_EQ(idle.chevronTo.m_y, 22 + 4.25);

    // Only the last argument differs from the idle call. Apex and ends swap their heights, 17.75
    // and 26.25, which turns the chevron over.
    const auto active = SidebarActionButton::LayoutFor(200, 44, 1.0, 10, 20, 50, 16, true, true);
    EXPECT_DOUBLE_EQ(active.chevronApex.m_y, 22 + 4.25); // apex below: points down
    EXPECT_DOUBLE_EQ(active.chevronFrom.m_y, 22 - 4.25);
    EXPECT_DOUBLE_EQ(active.chevronTo.m_y, 22 - 4.25);
}

TEST(SidebarActionButtonLayout, ChevronPenWidth)
{
    // Pairs of scale and expected pen width. The width is a whole number of pixels and stays at 1
    // even at scale 0.5; 1.25 already gives 2.
    const double cases[][2] = {{1.0, 1}, {1.25, 2}, {1.5, 2}, {2.0, 3}, {0.5, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(SidebarActionButton::ChevronPenWidth(c[0]), static_cast<int>(c[1])) << c[0];
}

class SidebarActionButtonTest : public controltest::ControlFixture {
protected:
    SidebarActionButton* make(bool chevron, const wxString& label = "Colours", int width = 240)
    {
        // The panel is the parent and so owns the button. A test destroys it itself only where it
        // builds several in a loop.
        auto* button = new SidebarActionButton(panel, chevron ? kColoursGlyph : kSettingsGlyph, label, chevron);
        // The explicit size bypasses any sizer, so tests can use literal pixel positions: columns
        // 0 to width - 1, rows 0 to 43.
        button->SetSize(0, 0, width, 44);
        return button;
    }
    wxImage paint(SidebarActionButton* button)
    {
        // Painting goes straight through PaintTo into an image of the client size, so the result
        // shows the state set so far without waiting for a paint event.
        const wxSize size = button->GetClientSize();
        return paintprobe::paintOffscreen(size.x, size.y, [&](wxDC& dc) { button->PaintTo(dc); });
    }
    // Looked up at each call, so that expected colours follow a useTheme() made in the middle of a
    // test.
    const appearance::Theme& theme() const { return *appearance::currentTheme(); }
};

TEST_F(SidebarActionButtonTest, Construction)
{
    SidebarActionButton* button = make(true);
    // A width of -1 leaves the minimum width unset, so a sizer falls back on the best width; only
    // the height is fixed.
    EXPECT_EQ(button->GetMinSize(), wxSize(-1, button->FromDIP(44)));
    EXPECT_EQ(button->GetCaption(), "Colours");
    EXPECT_FALSE(button->IsActive());
    EXPECT_EQ(button->GetToolTip(), nullptr);
}

TEST_F(SidebarActionButtonTest, ClickRunsTheCallback)
{
    SidebarActionButton* button = make(false);
    // Pressing with no callback set must be harmless. The count of 1 below then belongs to the
    // second press alone.
    EXPECT_FALSE(controltest::press(button, 20, 20));
    int clicks = 0;
    button->SetOnClick([&] { ++clicks; });
    EXPECT_FALSE(controltest::press(button, 20, 20));
    EXPECT_EQ(clicks, 1);
}

TEST_F(SidebarActionButtonTest, FillCoversTheWholeButton)
{
    for (int themeIndex : {controltest::kLightTheme, controltest::kDarkTheme}) {
        useTheme(themeIndex);
        SidebarActionButton* button = make(true);
        // The four corners are compared with tolerance 0, so a border, a rounded corner or a fill
        // one pixel short would fail: 239 and 43 are the last column and row.
        const wxImage idle = paint(button);
        for (const wxPoint& p : {wxPoint(0, 0), wxPoint(239, 0), wxPoint(0, 43), wxPoint(239, 43)})
            EXPECT_TRUE(near(pixel(idle, p.x, p.y), theme().sidebarBackground(), 0));
        EXPECT_TRUE(paintprobe::anyNear(idle, wxRect(0, 0, 240, 44), theme().text(), 40)) << "glyph and label";

        controltest::sendMouse(button, wxEVT_ENTER_WINDOW, 5, 5);
        const wxImage hovered = paint(button);
        for (const wxPoint& p : {wxPoint(0, 0), wxPoint(239, 43)})
            EXPECT_TRUE(near(pixel(hovered, p.x, p.y), theme().hover(), 0));
        // The hover has to end first. Otherwise the hover colour seen after SetActive(true) could
        // come from the pointer and prove nothing about the active state.
        controltest::sendMouse(button, wxEVT_LEAVE_WINDOW, -1, -1);

        button->SetActive(true);
        const wxImage active = paint(button);
        EXPECT_TRUE(near(pixel(active, 0, 0), theme().hover(), 0));
        // The panel outlives the loop pass, so the button is removed before the next theme builds
        // its own.
        button->Destroy();
    }
}

TEST_F(SidebarActionButtonTest, ActiveLooksHoveredButTheChevronPointsDown)
{
    useTheme(controltest::kDarkTheme);
    SidebarActionButton* hoveredButton = make(true);
    controltest::sendMouse(hoveredButton, wxEVT_ENTER_WINDOW, 5, 5);
    SidebarActionButton* activeButton = make(true);
    activeButton->SetActive(true);
    const wxImage hovered = paint(hoveredButton);
    const wxImage active = paint(activeButton);

    // Chevron box: x from 240 - 10 - 17 to 240 - 10, y 22 +- 4.25 (plus the pen).
    const wxRect chevron(240 - 28, 16, 20, 13);
    int outside = 0;
    int inside = 0;
    // Compares all 240 x 44 pixels exactly. The conditional expression picks which of the two
    // counters a differing pixel increments.
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 240; ++x)
            if (!near(pixel(hovered, x, y), pixel(active, x, y), 0))
                (chevron.Contains(x, y) ? inside : outside)++;
    EXPECT_EQ(outside, 0) << "only the chevron differs";
    EXPECT_GT(inside, 0) << "the chevron turns";

    // Up: ink at the apex row above the centre in the middle column; down: below.
    auto inked = [&](const wxImage& image, int x, int y) { return !near(pixel(image, x, y), theme().hover(), 40); };
    const int cx = 240 - 10 - 8;  // 221.5 -> column 221
    // The upper apex lies at 22 - 4.25 = 17.75, between two rows, so ink in row 17 or 18 counts.
    // The lower one, at 26.25, is looked for in rows 25 and 26. The opposite row must be empty
    // because the arms are far apart there.
    EXPECT_TRUE(inked(hovered, cx, 18) || inked(hovered, cx, 17));
    EXPECT_FALSE(inked(hovered, cx, 26));
    EXPECT_TRUE(inked(active, cx, 26) || inked(active, cx, 25));
    EXPECT_FALSE(inked(active, cx, 18));
}

TEST_F(SidebarActionButtonTest, WithoutChevronTheGroupUsesTheFullWidth)
{
    SidebarActionButton* plain = make(false, "Settings");
    const wxImage image = paint(plain);
    // Start values outside the image: the first inked pixel replaces both, and a blank image
    // leaves maxX at -1.
    int minX = 1 << 20, maxX = -1;
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 240; ++x)
            if (!near(pixel(image, x, y), theme().sidebarBackground(), 40)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    // Stops on a blank image, where the margins mean nothing. Otherwise minX is the number of
    // empty columns on the left and 239 - maxX the number on the right: ink from 60 to 179 gives
    // 60 on both sides.
    ASSERT_GE(maxX, 0);
    // Centred as one group: the margins differ only by the glyph's and
    // label's side bearings.
    EXPECT_NEAR(minX, 239 - maxX, 4);
}

TEST_F(SidebarActionButtonTest, NarrowButtonOverflowsToTheRight)
{
    SidebarActionButton* narrow = make(true, "A label far too long for this button", 80);
    const wxImage image = paint(narrow);
    int minX = 1 << 20;
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 80; ++x)
            if (!near(pixel(image, x, y), theme().sidebarBackground(), 40))
                minX = std::min(minX, x);
    // The group starts at the padding of 10 instead of being centred, which would push its start
    // off the left edge. The three extra columns leave room for the glyph's side bearing. A blank
    // image fails the second check, as minX stays huge.
    EXPECT_GE(minX, 10);
    EXPECT_LE(minX, 13);
}

// A sizer that gives the button no more than it asks for still shows the
// whole label: it ends inside the padding, or before the chevron's reserve.
TEST_F(SidebarActionButtonTest, ItsBestWidthShowsTheWholeLabel)
{
    struct Case {
        bool chevron;
        const char* label;
    };
    const Case cases[] = {{false, "Einstellungen"}, {true, "Farben"}, {false, "Налаштування"},
                          {true, "Кольори"}, {false, "A"},
                          {true, "A label well beyond the sidebar's own width"}};
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    panel->SetSizer(row);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto* button = new SidebarActionButton(panel, c.chevron ? kColoursGlyph : kSettingsGlyph,
                                               wxString::FromUTF8(c.label), c.chevron);
        EXPECT_EQ(button->GetMinSize(), wxSize(-1, button->FromDIP(44))) << "the minimum width stays free";
        // Proportion 0 without wxEXPAND: the row gives the button its best width and does not
        // stretch it.
        row->Add(button, 0);
        panel->Layout();
        const int width = button->GetSize().x;
        EXPECT_EQ(width, button->GetBestSize().x);
        const wxImage image = paint(button);
        // Without a chevron the label keeps the right padding (less the
        // glyphs' side bearings); with one, the 33 px reserve holds nothing
        // left of the chevron, which starts 27 px from the edge.
        const int scanEnd = c.chevron ? width - 29 : width;
        // Ends as the rightmost inked column of the scanned part. The check for more than 10 makes
        // sure that something was drawn beyond the left padding.
        int lastInk = -1;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < scanEnd; ++x)
                if (!near(pixel(image, x, y), theme().sidebarBackground(), 40))
                    lastInk = std::max(lastInk, x);
        EXPECT_GT(lastInk, 10);
        // Both limits allow three columns over the exact edge. At width 120 the right padding
        // starts at column 110 and ink may reach 112; with the chevron the reserve starts at 87
        // and ink may reach 89.
        EXPECT_LE(lastInk, c.chevron ? width - 31 : width - 8);
        // Empties the row, so that the next button is laid out alone.
        row->Detach(button);
        button->Destroy();
    }
}

TEST_F(SidebarActionButtonTest, ALongerLabelAsksForMoreRoom)
{
    SidebarActionButton* button = make(false, "Settings");
    // wxWidgets caches a window's best size, so SetLabel has to drop the cached value for the
    // second query to see the longer text.
    const int english = button->GetBestSize().x;
    button->SetLabel("Einstellungen");
    EXPECT_GT(button->GetBestSize().x, english);
}

TEST_F(SidebarActionButtonTest, OnlyEffectiveChangesRepaint)
{
    SidebarActionButton* button = make(true);
    paintprobe::PaintCounter paints(button);
    // Lets the first paints of the new button happen before the count restarts, or they would be
    // taken for the effect of the setters.
    testsupport::pumpEvents();
    paints.count = 0;

    // Both calls repeat the current values, so no paint may follow.
    button->SetLabel("Colours");
    button->SetActive(false);
    testsupport::pumpEvents();
    EXPECT_EQ(paints.count, 0);

    button->SetLabel("Farben");
    testsupport::pumpEvents();
    // Only more than zero is asked for, since the toolkit decides how many paint events one change
    // becomes.
    EXPECT_GT(paints.count, 0);
    EXPECT_EQ(button->GetCaption(), "Farben");

    paints.count = 0;
    button->SetActive(true);
    testsupport::pumpEvents();
    EXPECT_GT(paints.count, 0);
    EXPECT_TRUE(button->IsActive());
}

TEST_F(SidebarActionButtonTest, Screenshots)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        panel->SetBackgroundColour(theme().sidebarBackground());
        std::vector<SidebarActionButton*> buttons = {
            make(true, "Colours"), make(true, "Colours"), make(true, "Colours"), make(false, "Settings"),
            make(true, "A label far too long for this button", 120)};
        buttons[1]->SetActive(true);
        controltest::sendMouse(buttons[2], wxEVT_ENTER_WINDOW, 5, 5);
        int y = 10;
        for (SidebarActionButton* b : buttons) {
            // make() puts each button at (0, 0). Steps of 52 leave 8 px between the 44 px high
            // buttons.
            b->SetPosition(wxPoint(10, y));
            y += 52;
        }
        testsupport::pumpEvents();
        EXPECT_FALSE(testsupport::saveScreenshot(frame, themeIndex == controltest::kDarkTheme
                                                            ? "sidebar_action_button_dark"
                                                            : "sidebar_action_button_light")
                         .empty());
        for (SidebarActionButton* b : buttons)
            b->Destroy();
    }
}

} // namespace
