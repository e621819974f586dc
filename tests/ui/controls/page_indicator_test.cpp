/*
 * Tests a row of page dots with a range caption at its right. The layout tests call static
 * functions with plain numbers; the others create a real control on the fixture's panel, send it
 * mouse events, and check its getters, the pages it asked for, or the colours it paints offscreen.
 * A click only reports a page through the callback, and the current page changes when SetPages is
 * called. The pixel checks rely on a 30 pixel high control and on dots of 7 with a pitch of 15.
 */
#include <vector>

#include <gtest/gtest.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/offscreen_paint.h"
#include "ui/controls/page_indicator.h"
#include "ui/controls/scaled_accent.h"

namespace {

using paintprobe::near;
using paintprobe::pixel;
using ui::PageIndicator;

TEST(PageIndicatorLayout, DotsWidth)
{
    struct Case {
        std::size_t n;
        double s, width;
    };
    // A dot is 7 wide and the next starts 15 further on, so n dots take (15 n - 8) * s: three give
    // 37, seven give 97, and three at scale 1.5 give 55.5. Fewer than two pages have no row at
    // all.
    const Case cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 22}, {3, 1, 37}, {7, 1, 97}, {7, 2, 194}, {3, 1.5, 55.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PageIndicator::DotsWidth(c.n, c.s), c.width) << c.n << "@" << c.s;
}

TEST(PageIndicatorLayout, FirstDotX)
{
    struct Case {
        double w, s, row, caption, x;
    };
    // The row is centred unless the caption needs the room, and the left margin wins over both.
    // With a caption of 100 the limit is 300 - 12 - 100 - 16 - 37 = 135, right of the centred
    // 131.5, so nothing moves. With 280 it would be -45, so the row stays at 12. Margins and the
    // gap grow with the scale.
    const Case cases[] = {
        {300, 1, 37, 0, 131.5},   // centred
        {300, 1, 37, 100, 131.5}, // centred, caption still clear
        {300, 1, 37, 200, 35},    // pushed left: 16 free before the caption
        {300, 1, 37, 280, 12},    // never before the 12 margin (runs under the caption)
        {20, 1, 97, 0, 12},       // too narrow for the row
        {600, 2, 74, 0, 263},
        {600, 2, 74, 400, 70},    // (600 - 24) - 400 - 32 - 74
        {600, 2, 74, 500, 24},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PageIndicator::FirstDotX(c.w, c.s, c.row, c.caption), c.x)
            << c.w << " " << c.row << " " << c.caption;
}

TEST(PageIndicatorLayout, DotAtOwnsOnePitchPerDot)
{
    struct Case {
        double x;
        std::size_t n;
        int dot;
    };
    // First dot at 100, scale 1: dot i spans 100 + 15 i .. +7, its cell from 4 before.
    const Case cases[] = {
        {95.9, 3, -1}, // left of the first cell
        {96, 3, 0},   {103, 3, 0}, {110.9, 3, 0},
        {111, 3, 1},  // the gap's middle belongs to the next dot
        {118.5, 3, 1}, {140.9, 3, 2},
        {141, 3, -1}, // right of the last cell
        {103, 1, -1}, // a single page has no dots to hit
        {103, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageIndicator::DotAt(c.x, c.n, 100, 1.0), c.dot) << "x " << c.x << " n " << c.n;
    EXPECT_EQ(PageIndicator::DotAt(100, 3, 100, 0.0), -1) << "no pitch";
    // The cell starts 4 * 2 = 8 before the dot, so 130 - 100 + 8 = 38, and 38 / 30 falls in cell
    // 1.
    EXPECT_EQ(PageIndicator::DotAt(130, 3, 100, 2.0), 1); // d = 38, pitch 30
}

TEST(PageIndicatorLayout, Captions)
{
    struct Case {
        std::size_t first, last, total;
        const char* caption;
    };
    // A range is written only when first is below last; otherwise last stands alone, so 4 and 2 of
    // 9 give "2/9". A total of zero gives no caption whatever the range says. The last case does
    // not fit in 32 bits, so the numbers must be formatted at full width.
    const Case cases[] = {
        {1, 1, 1, "1/1"}, {0, 0, 0, ""}, {5, 8, 13, "5-8/13"}, {4, 2, 9, "2/9"}, {3, 3, 7, "3/7"},
        {0, 5, 0, ""},    {0, 12, 12, "0-12/12"},
        {1, 40000000000ULL, 40000000000ULL, "1-40000000000/40000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageIndicator::CaptionFor(c.first, c.last, c.total), c.caption);
}

// Collects the pages asked for by the indicators a test makes, in order of the clicks.
class PageIndicatorTest : public controltest::ControlFixture {
protected:
    PageIndicator* make(int width = 300)
    {
        // The panel is the parent and so owns the control; a test that makes several in a loop
        // destroys them itself.
        auto* indicator = new PageIndicator(panel);
        indicator->SetSize(10, 10, width, 30);
        indicator->SetOnPageSelected([this](std::size_t page) { selected.push_back(page); });
        return indicator;
    }
    wxImage paint(PageIndicator* indicator)
    {
        // Drawn straight through PaintTo, so the image shows the present state without waiting for
        // a paint event.
        const wxSize size = indicator->GetClientSize();
        return paintprobe::paintOffscreen(size.x, size.y, [&](wxDC& dc) { indicator->PaintTo(dc); });
    }
    // Centre of dot i.
    static int dotCentre(const PageIndicator* indicator, std::size_t i)
    {
        // 15 is the pitch and 3.5 half a dot, which holds at scale 1 only. The cast drops the
        // fraction: a first dot at 124 gives 127 for dot 0.
        return static_cast<int>(indicator->FirstDotX() + 15.0 * static_cast<double>(i) + 3.5);
    }
    // Looked up on each call, so that expected colours are taken from the theme in force after
    // useTheme.
    const appearance::Theme& theme() const { return *appearance::currentTheme(); }
    std::vector<std::size_t> selected;
};

TEST_F(PageIndicatorTest, Construction)
{
    PageIndicator* indicator = make();
    // A width of -1 sets no minimum, so only the height is fixed.
    EXPECT_EQ(indicator->GetMinSize(), wxSize(-1, indicator->FromDIP(30)));
    EXPECT_EQ(indicator->GetPageCount(), 0u);
    EXPECT_EQ(indicator->GetCurrent(), 0u);
    EXPECT_TRUE(indicator->GetCaption().empty());
    EXPECT_EQ(indicator->GetHoveredDot(), -1);
}

TEST_F(PageIndicatorTest, ClickingADotAsksForItsPage)
{
    PageIndicator* indicator = make();
    indicator->SetPages(5, 2);
    const int y = 15;
    EXPECT_FALSE(controltest::press(indicator, dotCentre(indicator, 4), y)); // always skipped
    EXPECT_FALSE(controltest::press(indicator, dotCentre(indicator, 2), y)); // the current page: nothing
    // Five dots are 67 wide and start at (300 - 67) / 2 = 116.5, so the cells run from 112.5 to
    // 187.5. This click lands at 111 and the next one at 192, both outside.
    EXPECT_FALSE(controltest::press(indicator, static_cast<int>(indicator->FirstDotX()) - 5, y)); // left of every cell
    EXPECT_FALSE(controltest::press(indicator, dotCentre(indicator, 4) + 12, y)); // right of every cell
    // Between dots 0 and 1: the pointer 5 px right of dot 0's edge is in dot 1's cell.
    controltest::press(indicator, static_cast<int>(indicator->FirstDotX()) + 7 + 5, y);
    // The click between the dots lands at 128, just past 127.5 where the cell of dot 1 begins. The
    // current page and the two misses add nothing.
    EXPECT_EQ(selected, (std::vector<std::size_t>{4, 1}));
    EXPECT_EQ(indicator->GetCurrent(), 2u) << "the owner changes the page, not the indicator";

    indicator->SetOnPageSelected(nullptr);
    controltest::press(indicator, dotCentre(indicator, 0), y); // no callback: harmless
}

TEST_F(PageIndicatorTest, OnePageHasNoDots)
{
    for (std::size_t n : {0u, 1u}) {
        PageIndicator* indicator = make();
        indicator->SetPages(n, 0);
        // The range is set apart from the page count, so the caption "1/1" is there to be drawn
        // even with no pages.
        indicator->SetRange(1, 1, 1);
        // A lone dot would be centred here, so this is where a click or hover would find one.
        const double centre = 150;
        controltest::press(indicator, static_cast<int>(centre), 15);
        controltest::hover(indicator, static_cast<int>(centre), 15);
        EXPECT_EQ(indicator->GetHoveredDot(), -1);
        const wxImage image = paint(indicator);
        // No dot anywhere left of the caption; the caption is drawn.
        const wxColour inactive = appearance::mix(theme().neutral(), theme().mutedText(), 0.25);
        EXPECT_FALSE(paintprobe::anyNear(image, wxRect(0, 0, 200, 30), inactive, 6)) << n;
        EXPECT_FALSE(paintprobe::anyNear(image, wxRect(0, 0, 200, 30), ui::scaledAccent(theme()), 6)) << n;
        EXPECT_GT(paintprobe::countUnlike(image, theme().background(), 30), 0) << "caption";
        // The next pass puts its indicator at the same place, so this one has to go first.
        indicator->Destroy();
    }
    EXPECT_TRUE(selected.empty());
}

TEST_F(PageIndicatorTest, HoverFollowsThePointer)
{
    PageIndicator* indicator = make();
    indicator->SetPages(4, 0);
    EXPECT_FALSE(controltest::hover(indicator, dotCentre(indicator, 3), 15)); // skipped
    EXPECT_EQ(indicator->GetHoveredDot(), 3);
    // Four dots start at 124 and their cells at 120, so 2 is over no dot.
    controltest::hover(indicator, 2, 15);
    EXPECT_EQ(indicator->GetHoveredDot(), -1);
    controltest::hover(indicator, dotCentre(indicator, 1), 15);
    EXPECT_EQ(indicator->GetHoveredDot(), 1);
    controltest::leave(indicator);
    EXPECT_EQ(indicator->GetHoveredDot(), -1);

    controltest::hover(indicator, dotCentre(indicator, 2), 15);
    indicator->SetPages(4, 0); // unchanged: the hover stays
    EXPECT_EQ(indicator->GetHoveredDot(), 2);
    // The pointer has not moved since, so it is the change of page alone that clears the hover.
    indicator->SetPages(4, 1); // effective: the hover is forgotten
    EXPECT_EQ(indicator->GetHoveredDot(), -1);
}

TEST_F(PageIndicatorTest, DotColours)
{
    for (int themeIndex : {controltest::kLightTheme, controltest::kDarkTheme}) {
        useTheme(themeIndex);
        PageIndicator* indicator = make();
        // Dot 1 is current and dot 3 gets the hover, so one image shows all three dot colours.
        indicator->SetPages(5, 1);
        indicator->SetRange(2, 2, 5);
        controltest::hover(indicator, dotCentre(indicator, 3), 15);
        const wxImage image = paint(indicator);
        const wxColour accent = ui::scaledAccent(theme());
        const wxColour inactive = appearance::mix(theme().neutral(), theme().mutedText(), 0.25);
        // The hovered dot lies halfway between the idle and the current colour.
        const wxColour hovered = appearance::mix(inactive, accent, 0.5);
        const wxColour expected[] = {inactive, accent, inactive, hovered, inactive};
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_TRUE(near(pixel(image, dotCentre(indicator, i), 15), expected[i], 3))
                << "dot " << i << " theme " << themeIndex;
        // Gaps between the dots are background.
        EXPECT_TRUE(near(pixel(image, dotCentre(indicator, 0) + 7, 15), theme().background(), 1));
        // The caption ends 12 px before the right edge, in mutedText.
        const wxRect captionArea(300 - 12 - 40, 5, 40, 20);
        // The tolerance is wide because thin anti-aliased strokes may hardly reach the full text
        // colour.
        EXPECT_TRUE(paintprobe::anyNear(image, captionArea, theme().mutedText(), 40));
        // Checks the 11 columns from 289 on; the margin starts at 288, and one column is left for
        // smoothing at the caption's edge.
        EXPECT_EQ(paintprobe::countUnlike(image.GetSubImage(wxRect(300 - 11, 0, 11, 30)), theme().background(), 4), 0);
        indicator->Destroy();
    }
}

TEST_F(PageIndicatorTest, NarrowIndicatorStartsAtTheMargin)
{
    PageIndicator* indicator = make(120);
    indicator->SetPages(6, 0);
    indicator->SetRange(100, 120, 1300);
    // The caption is what moves the row. Six dots are 82 wide and would be centred at 19 without
    // one; with one the limit is 120 - 12 - 16 - 82 = 10 less its width, which is below the
    // margin.
    EXPECT_GT(indicator->CaptionWidth(), 0);
    EXPECT_DOUBLE_EQ(indicator->FirstDotX(), 12.0);
}

TEST_F(PageIndicatorTest, OnlyEffectiveChangesRepaint)
{
    PageIndicator* indicator = make();
    paintprobe::PaintCounter paints(indicator);
    indicator->SetPages(3, 0);
    indicator->SetRange(1, 1, 3);
    // Lets the paints due to creation and the first values happen, so that the reset below starts
    // from a quiet window.
    testsupport::pumpEvents();
    paints.count = 0;

    indicator->SetPages(3, 0);
    indicator->SetRange(1, 1, 3);
    testsupport::pumpEvents();
    EXPECT_EQ(paints.count, 0);

    // Only the range changes here and only the current page further down, so each setter is shown
    // to repaint by itself.
    indicator->SetRange(2, 2, 3);
    testsupport::pumpEvents();
    EXPECT_GT(paints.count, 0);
    EXPECT_EQ(indicator->GetCaption(), "2/3");

    paints.count = 0;
    indicator->SetPages(3, 1);
    testsupport::pumpEvents();
    EXPECT_GT(paints.count, 0);
}

TEST_F(PageIndicatorTest, Screenshots)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        panel->SetBackgroundColour(theme().background());
        PageIndicator* pages = make(400);
        pages->SetPages(7, 2);
        pages->SetRange(3, 3, 7);
        controltest::hover(pages, dotCentre(pages, 4), 15);
        // A named object, so it lasts until the end of the pass and is still there when the
        // screenshot is taken.
        const controltest::PointerOver pointer({pages});
        PageIndicator* cards = make(400);
        cards->SetPosition(wxPoint(10, 50));
        cards->SetPages(4, 1);
        cards->SetRange(5, 8, 13);
        // Too narrow for row and caption side by side: the row is 82 of 130 wide, so it starts at
        // the margin and the caption runs over it.
        PageIndicator* narrow = make(130);
        narrow->SetPosition(wxPoint(10, 90));
        narrow->SetPages(6, 5);
        narrow->SetRange(101, 120, 1300);
        PageIndicator* single = make(400);
        single->SetPosition(wxPoint(10, 130));
        single->SetPages(1, 0);
        single->SetRange(1, 1, 1);
        // Pending paints must run before the capture, or the new controls may not be on screen
        // yet.
        testsupport::pumpEvents();
        EXPECT_FALSE(testsupport::saveScreenshot(frame, themeIndex == controltest::kDarkTheme
                                                            ? "page_indicator_dark"
                                                            : "page_indicator_light")
                         .empty());
        for (PageIndicator* p : {pages, cards, narrow, single})
            p->Destroy();
    }
}

} // namespace
