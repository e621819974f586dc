/*
 * Pins down the numbers behind drawing a card: pen widths, the flip, the frame, the content areas,
 * progress bars, font size, rows and legend. The functions take plain numbers and need no window,
 * and text widths come from small lambdas, so no result depends on installed fonts. Expected
 * values cluster at the edges where a result changes, such as the last length that still fits. The
 * tests share no state and can run in any order.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ui/main/card_geometry.h"

namespace {

using ui::CardContentLayout;
using ui::CardFrame;
using ui::ProgressSegment;

TEST(CardGeometry, PenWidths)
{
    struct Case {
        double width;
        int pixels;
    };
    // Halves round up, 2.5 to 3 and not to the even 2, and a pen is never thinner than one pixel,
    // even for width 0.
    const Case cases[] = {{2, 2}, {1, 1}, {0.4, 1}, {0.5, 1}, {1.5, 2}, {2.5, 3}, {13.49, 13}, {0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::penWidthPixels(c.width), c.pixels) << c.width;
}

TEST(CardGeometry, FlipTakesFourteenTicksAndReverses)
{
    double flip = 0;
    int ticks = 0;
    // Comparing with != works only because the last step is clamped to the target. Each step is 16
    // / 220, so 13 steps give about 0.945 and the 14th would overshoot to 1.018. The limit of 100
    // keeps a broken step from looping forever.
    while (flip != 1.0 && ticks < 100) {
        flip = ui::nextFlip(flip, 1.0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 14);
    EXPECT_EQ(flip, 1.0) << "the last tick lands on the target exactly";

    // Reversed after five ticks, it goes back from where it stood.
    flip = 0;
    for (int i = 0; i < 5; ++i)
        flip = ui::nextFlip(flip, 1.0);
    EXPECT_NEAR(flip, 5 * 16.0 / 220, 1e-12);
    ticks = 0;
    while (flip != 0.0 && ticks < 100) {
        flip = ui::nextFlip(flip, 0.0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(ui::nextFlip(0.0, 0.0), 0.0);
    EXPECT_EQ(ui::nextFlip(1.0, 1.0), 1.0);
}

TEST(CardGeometry, FlipFaces)
{
    struct Case {
        double flip;
        double squeeze;
        bool back;
    };
    // The squeeze is the absolute value of cos(pi * flip), but at least 0.03 so that the card
    // never vanishes. At 0.505 the cosine is only about 0.016, so the minimum applies there as
    // well.
    const Case cases[] = {
        {0, 1, false},
        {0.25, std::cos(0.25 * M_PI), false},
        {0.5, 0.03, false},    // edge-on: the front, squeezed to 3 %
        {0.505, 0.03, true},   // just past: the back
        {0.75, std::cos(0.25 * M_PI), true},
        {1, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ui::flipSqueeze(c.flip), c.squeeze, 1e-9) << c.flip;
        EXPECT_EQ(ui::showsBackFace(c.flip), c.back) << c.flip;
    }
}

TEST(CardGeometry, Frame)
{
    // 12 px are kept free on each side: 284 - 24 = 260 and 189 - 24 = 165. At scale 2 the margin
    // doubles, 568 - 48 = 520, and a thin border is as wide as a bold one at scale 1.
    const CardFrame bold = ui::cardFrame(284, 189, 1, true);
    EXPECT_DOUBLE_EQ(bold.x0, 12);
    EXPECT_DOUBLE_EQ(bold.y0, 12);
    EXPECT_DOUBLE_EQ(bold.w, 260);
    EXPECT_DOUBLE_EQ(bold.h, 165);
    EXPECT_DOUBLE_EQ(bold.border, 2);
    EXPECT_DOUBLE_EQ(bold.inner, 14);
    const CardFrame thin = ui::cardFrame(568, 378, 2, false);
    EXPECT_DOUBLE_EQ(thin.x0, 24);
    EXPECT_DOUBLE_EQ(thin.w, 520);
    EXPECT_DOUBLE_EQ(thin.border, 2);
    EXPECT_DOUBLE_EQ(thin.radius, 20);
}

TEST(CardGeometry, ContentLayout)
{
    // A 284 x 189 card: content bottom 12 + 165 - 14 = 163.
    const CardFrame f = ui::cardFrame(284, 189, 1, true);
    struct Case {
        const char* what;
        double detailEnd, rowsEnd;
        bool progress, vertical;
        double rowsLimit;
        bool hbar, chart, vbar;
        wxRect2DDouble chartRect;
    };
    // The chart starts 12 below the rows and ends at 163, or at 141 above a horizontal bar: 163
    // less 14 for the bar and 8 for the gap. A vertical bar takes the same 14 + 8 from the left,
    // so x goes from 26 to 48 and the width from 232 to 210. If the chart is dropped, the vertical
    // bar goes with it. Without a horizontal bar, rows may run down to 175, the inside of the 2 px
    // border.
    const Case cases[] = {
        {"no bar, no rows", 80, 86, false, false, 175, false, true, false, {26, 98, 232, 65}},
        {"rows end lower", 80, 120, false, false, 175, false, true, false, {26, 132, 232, 31}},
        {"horizontal bar", 80, 86, true, false, 141, true, true, false, {26, 98, 232, 43}},
        {"vertical bar", 80, 86, true, true, 175, false, true, true, {48, 98, 210, 65}},
        // 28 px needed: with the horizontal bar only 27 are left, the bar stays.
        {"short, horizontal", 96, 102, true, false, 141, true, false, false, {26, 114, 232, 27}},
        {"short, vertical", 118, 124, true, true, 175, false, false, false, {26, 136, 232, 27}},
        {"exactly 28", 117, 123, true, true, 175, false, true, true, {48, 135, 210, 28}},
    };
    for (const Case& c : cases) {
        const CardContentLayout layout = ui::cardContentLayout(f, 1, c.detailEnd, c.rowsEnd, c.progress, c.vertical);
        EXPECT_DOUBLE_EQ(layout.rowsLimit, c.rowsLimit) << c.what;
        EXPECT_EQ(layout.horizontalBar, c.hbar) << c.what;
        EXPECT_EQ(layout.chartUsed, c.chart) << c.what;
        EXPECT_EQ(layout.verticalBar, c.vbar) << c.what;
        // For a dropped chart the table's rectangle only shows the space that was too small; it is
        // not compared.
        if (c.chart) {
            EXPECT_EQ(layout.chart, c.chartRect) << c.what << ": " << layout.chart.m_x << "," << layout.chart.m_y
                                                 << " " << layout.chart.m_width << "x" << layout.chart.m_height;
        }
    }
    const CardContentLayout h = ui::cardContentLayout(f, 1, 80, 86, true, false);
    EXPECT_EQ(h.hbar, wxRect2DDouble(26, 149, 232, 14));
    const CardContentLayout v = ui::cardContentLayout(f, 1, 80, 86, true, true);
    EXPECT_EQ(v.vbar, wxRect2DDouble(26, 98, 14, 65));
}

TEST(CardGeometry, ProgressFill)
{
    struct Case {
        double fraction;
        int filled;
    };
    // The count is 28 times the fraction, rounded and kept within 0 to 28: 0.49 gives 13.72, so
    // 14, while 0.017 gives 0.476, so 0. NaN counts as empty.
    const Case cases[] = {{1.0, 28}, {1.7, 28}, {0.49, 14}, {0.0, 0}, {-0.2, 0}, {0.02, 1}, {0.017, 0}, {std::nan(""), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::filledProgressSegments(c.fraction), c.filled) << c.fraction;
}

TEST(CardGeometry, ProgressSegments)
{
    // 28 segments of 6 px with 27 gaps of 2: 222 px.
    const std::vector<ProgressSegment> across = ui::progressSegments(10, 50, 222, 14, false, 0.5, 1);
    ASSERT_EQ(across.size(), 28u);
    EXPECT_EQ(across[0].rect, wxRect2DDouble(10, 50, 6, 14));
    EXPECT_EQ(across[27].rect, wxRect2DDouble(10 + 27 * 8, 50, 6, 14));
    // Half of 28 is 14 filled segments, which are the indexes 0 to 13.
    EXPECT_TRUE(across[13].filled);
    EXPECT_FALSE(across[14].filled);

    // Upright, filled from the bottom up.
    const std::vector<ProgressSegment> up = ui::progressSegments(10, 0, 14, 222, true, 1.0 / 28, 1);
    ASSERT_EQ(up.size(), 28u);
    // Index 0 is the lowest segment, at 222 - 6 = 216, so filling by index rises from the bottom.
    EXPECT_EQ(up[0].rect, wxRect2DDouble(10, 216, 14, 6));
    EXPECT_EQ(up[27].rect, wxRect2DDouble(10, 0, 14, 6));
    EXPECT_TRUE(up[0].filled);
    EXPECT_FALSE(up[1].filled);

    // A bar shorter than its gaps draws nothing rather than inverted rectangles.
    struct Short {
        double length;
        bool vertical;
    };
    // The 27 gaps of 2 px take 54 px, so at length 54 nothing is left for the segments, and below
    // it their size would be negative.
    const Short tooShort[] = {{54, true}, {30, true}, {-5, true}, {54, false}, {0, false}};
    for (const Short& c : tooShort) {
        const double w = c.vertical ? 14 : c.length;
        const double h = c.vertical ? c.length : 14;
        EXPECT_TRUE(ui::progressSegments(0, 0, w, h, c.vertical, 1, 1).empty()) << c.length;
    }
    EXPECT_EQ(ui::progressSegments(0, 0, 14, 55, true, 1, 1).size(), 28u) << "one pixel to share is enough";
}

TEST(CardGeometry, ValueFontSize)
{
    // A text 10 px wide per point.
    const auto width = [](int points) { return 10.0 * points; };
    struct Case {
        bool empty;
        double maxWidth;
        int size;
    };
    // The size goes down from 20 points until the text fits, but not below 11: at 199 px, 20
    // points need 200 and 19 need 190. An empty text or a width of 0 or less keeps 20.
    const Case cases[] = {
        {false, 250, 20}, {false, 200, 20}, {false, 199, 19}, {false, 150, 15},
        {false, 110, 11}, {false, 50, 11},  // too wide even at 11 points
        {true, 50, 20},   {false, 0, 20},   {false, -4, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::fitValueFontSize(width, c.empty, c.maxWidth), c.size) << c.maxWidth;
}

TEST(CardGeometry, RowsStopAtTheLimit)
{
    struct Case {
        std::vector<double> heights;
        double limit;
        std::vector<double> tops;
    };
    // Rows are 6 apart, so the second top is 10 + 6 = 16 and that row ends at 26. Drawing stops at
    // the first row that does not fit: with heights 10, 30, 5 the second would end at 46, past 40.
    const Case cases[] = {
        {{10, 10, 10}, 100, {0, 16, 32}},
        {{10, 10, 10}, 26, {0, 16}},      // the second ends on the limit: drawn
        {{10, 10, 10}, 25.9, {0}},
        {{10, 30, 5}, 40, {0}},           // a later row that would fit is not drawn either
        {{10}, 9, {}},
        {{}, 100, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::rowTops(c.heights, 0, c.limit, 1), c.tops) << c.limit;
}

TEST(CardGeometry, LegendRightToLeft)
{
    const auto width = [](const wxString& label) { return 10.0 * static_cast<double>(label.length()); };
    // Two labelled series: the second stands rightmost.
    const std::vector<ui::LegendEntry> two = ui::legendEntries({"in", "out"}, width, 200, 1);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].series, 1u);
    EXPECT_DOUBLE_EQ(two[0].labelX, 170);
    EXPECT_DOUBLE_EQ(two[0].swatchX, 156);
    EXPECT_EQ(two[1].series, 0u);
    EXPECT_DOUBLE_EQ(two[1].labelX, 122);
    EXPECT_DOUBLE_EQ(two[1].swatchX, 108);

    // Empty labels make no entries and leave no room.
    const std::vector<ui::LegendEntry> some = ui::legendEntries({"a", "", "b", ""}, width, 100, 2);
    ASSERT_EQ(some.size(), 2u);
    // `series` is the index in the list passed in, empty labels included, so "b" is 2 and not 1.
    // At scale 2 both distances of 14 become 28.
    EXPECT_EQ(some[0].series, 2u);
    EXPECT_DOUBLE_EQ(some[0].labelX, 90);
    EXPECT_EQ(some[1].series, 0u);
    EXPECT_DOUBLE_EQ(some[1].labelX, 90 - 28 - 28 - 10);
    EXPECT_TRUE(ui::legendEntries({"", ""}, width, 100, 1).empty());
}

} // namespace
