/*
 * Renders lines, filled areas and glows given in logical units and compares the opacity of single
 * pixels with values worked out by hand. Each mask carries its own origin, size and scale, and
 * opacityAt uses them to turn a logical point into a pixel, so the samples do not depend on how
 * much margin a mask has. Many sample points end in .5, the centre of a pixel at scale 1. Input
 * with nothing to draw must give an empty mask.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ui/controls/coverage_mask.h"

namespace {

using ui::AreaFill;
using ui::CoverageMask;
using ui::GlowLayer;
using ui::StrokePen;

// The mask's opacity at a point in logical units (the pixel that holds it),
// 0 outside the mask.
int opacityAt(const CoverageMask& mask, double x, double y)
{
    // Rounds down, not towards zero: a point 0.4 pixels left of the mask gives -1 and counts as
    // outside, where a plain cast would give 0 and read the first column.
    const int px = static_cast<int>(std::floor((x - mask.originX) * mask.scale));
    const int py = static_cast<int>(std::floor((y - mask.originY) * mask.scale));
    if (px < 0 || py < 0 || px >= mask.width || py >= mask.height)
        return 0;
    return mask.at(px, py);
}

const std::vector<std::vector<wxPoint2DDouble>> kHorizontal{{{10, 20}, {50, 20}, {90, 20}}};

TEST(CoverageMask, LineWithPens)
{
    struct Case {
        const char* what;
        std::vector<StrokePen> pens;
        double x, y;
        int opacity;
    };
    const Case cases[] = {
        // A 2 px line over y = 20 covers the pixel rows 19 and 20 whole.
        {"on the line", {{2, 1}}, 50, 20.5, 255},
        {"upper half", {{2, 1}}, 50, 19.5, 255},
        {"above", {{2, 1}}, 50, 18.5, 0},
        {"below", {{2, 1}}, 50, 21.5, 0},
        {"half covered by a 3 px line", {{3, 1}}, 50, 21.5, 128},
        // Pens of one colour over each other: 1 - (1 - 0.5)(1 - 0.5).
        {"two translucent pens", {{2, 0.5}, {2, 0.5}}, 50, 20.5, 191},
        {"only the wide pen", {{10, 0.5}, {2, 1}}, 50, 23.5, 128},
        // Round caps: the line ends half its width past the last point.
        {"cap", {{10, 1}}, 93.5, 20.5, 255},
        {"past the cap", {{10, 1}}, 96.5, 20.5, 0},
        {"cap corner is round", {{10, 1}}, 93.5, 24.5, 0},
    };
    for (const Case& c : cases) {
        // A null fill draws the line alone. The tolerance of 1 leaves open which way a fraction
        // rounds: half of 255 is 127.5, and two pens at 0.5 give 0.75 * 255 = 191.25.
        const CoverageMask mask = ui::renderLineMask(kHorizontal, c.pens, nullptr, 1);
        EXPECT_NEAR(opacityAt(mask, c.x, c.y), c.opacity, 1) << c.what;
    }
}

TEST(CoverageMask, RoundJoin)
{
    // A right angle at (50, 50): the outer corner of a 10 px pen is rounded.
    const std::vector<std::vector<wxPoint2DDouble>> corner{{{10, 50}, {50, 50}, {50, 90}}};
    const CoverageMask mask = ui::renderLineMask(corner, {{10, 1}}, nullptr, 1);
    EXPECT_EQ(opacityAt(mask, 52.5, 47.5), 255) << "3.5 px from the corner";
    EXPECT_EQ(opacityAt(mask, 54.5, 45.5), 0) << "6.4 px from the corner, inside a mitred square";
    EXPECT_EQ(opacityAt(mask, 30.5, 46.5), 255);
    EXPECT_EQ(opacityAt(mask, 53.5, 70.5), 255);
}

TEST(CoverageMask, AreaUnderTheLine)
{
    // The area reaches down to y = 60 at a quarter opacity; 0.25 * 255 = 63.75 is the 64 expected
    // below.
    const AreaFill fill{60, 0.25};
    const CoverageMask mask = ui::renderLineMask(kHorizontal, {{2, 1}}, &fill, 1);
    struct Case {
        const char* what;
        double x, y;
        int opacity;
    };
    const Case cases[] = {
        {"line over the area", 50, 20.5, 255},
        {"area", 50, 40.5, 64},
        {"area at its bottom row", 50, 59.5, 64},
        {"below the bottom", 50, 60.5, 0},
        {"above the line", 50, 17.5, 0},
        {"left of the first sample", 7.5, 40.5, 0},
        {"right of the last sample", 92.5, 40.5, 0},
        {"area by the first sample", 10.5, 40.5, 64},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(opacityAt(mask, c.x, c.y), c.opacity, 1) << c.what;

    // Two runs with a gap between them: no area in the gap.
    const std::vector<std::vector<wxPoint2DDouble>> split{{{10, 20}, {30, 20}}, {{60, 40}, {90, 40}}};
    const CoverageMask gapped = ui::renderLineMask(split, {{2, 1}}, &fill, 1);
    // x = 45.5 lies between the runs, which end at 30 and start at 60. At x = 75.5 the area starts
    // at the second run's own y of 40, so 30.5 is clear and 50.5 filled.
    EXPECT_NEAR(opacityAt(gapped, 45.5, 50.5), 0, 1);
    EXPECT_NEAR(opacityAt(gapped, 20.5, 30.5), 64, 1);
    EXPECT_NEAR(opacityAt(gapped, 75.5, 30.5), 0, 1) << "above the second run's line";
    EXPECT_NEAR(opacityAt(gapped, 75.5, 50.5), 64, 1);
}

TEST(CoverageMask, NothingToDraw)
{
    const std::vector<StrokePen> pen{{2, 1}};
    EXPECT_TRUE(ui::renderLineMask({}, pen, nullptr, 1).empty());
    EXPECT_TRUE(ui::renderLineMask({{{5, 5}}}, pen, nullptr, 1).empty()) << "a run of one point";
    EXPECT_TRUE(ui::renderLineMask(kHorizontal, {}, nullptr, 1).empty());
    EXPECT_TRUE(ui::renderLineMask(kHorizontal, {{2, 0}}, nullptr, 1).empty());
    // Beside the NaN point only (6, 6) is left, too few points for a line.
    const double nan = std::nan("");
    EXPECT_TRUE(ui::renderLineMask({{{nan, 5}, {6, 6}}}, pen, nullptr, 1).empty());
}

TEST(CoverageMask, ScaleDrawsMorePixelsPerUnit)
{
    const CoverageMask once = ui::renderLineMask(kHorizontal, {{2, 1}}, nullptr, 1);
    const CoverageMask twice = ui::renderLineMask(kHorizontal, {{2, 1}}, nullptr, 2);
    EXPECT_NEAR(twice.width, 2 * once.width, 2);
    // At scale 2 a pixel row is half a unit high: 19.2 falls in the row from 19 to 19.5, inside
    // the line, and 18.7 in the row from 18.5 to 19, just above it.
    EXPECT_EQ(opacityAt(twice, 50, 19.2), 255);
    EXPECT_EQ(opacityAt(twice, 50, 18.7), 0) << "a quarter unit past the edge is a pixel of its own";
}

TEST(CoverageMask, GlowAroundARoundedRectangle)
{
    // A 100 x 60 card at (20, 20), corner radius 10; layers 3, 6, 9 and 12 wide.
    const wxRect2DDouble card(20, 20, 100, 60);
    const std::vector<GlowLayer> layers{{12, 0.05}, {9, 0.1}, {6, 0.15}, {3, 0.2}};
    const CoverageMask mask = ui::renderGlowMask(card, 10, layers, 1);
    // Opacity of layers over one another: what stays clear is the product of what each layer lets
    // through. For 0.05 and 0.1 that is 0.95 * 0.9 = 0.855, so the opacity is 0.145 * 255, rounded
    // to 37.
    const auto all = [](std::initializer_list<double> alphas) {
        double clear = 1;
        for (double a : alphas)
            clear *= 1 - a;
        return static_cast<int>(std::lround(255 * (1 - clear)));
    };
    struct Case {
        const char* what;
        double x, y;
        int opacity;
    };
    // Each layer spans from the card's edge out to its own width, so a point gets the layers wider
    // than its distance, and the card itself stays clear. The last case is measured from the
    // corner's centre at (30, 30): radius 10 plus 1.5 px along the diagonal.
    const Case cases[] = {
        {"inside the card", 70.5, 50.5, 0},
        {"deep inside", 25.5, 50.5, 0},
        {"1.5 px out: every layer", 18.5, 50.5, all({0.05, 0.1, 0.15, 0.2})},
        {"4.5 px out: three layers", 15.5, 50.5, all({0.05, 0.1, 0.15})},
        {"7.5 px out", 12.5, 50.5, all({0.05, 0.1})},
        {"10.5 px out", 9.5, 50.5, all({0.05})},
        {"13.5 px out", 6.5, 50.5, 0},
        {"above", 70.5, 17.5, all({0.05, 0.1, 0.15, 0.2})},
        {"right", 122.5, 50.5, all({0.05, 0.1, 0.15, 0.2})},
        // The grown corners stay round: the corner of the outer layer's box
        // lies 12 (sqrt 2 - 1) (22) ~ 9 px beyond it.
        {"outer box corner", 8.5, 8.5, 0},
        {"corner, 1.5 px out", 30 - 10 / std::sqrt(2.0) - 1.06, 30 - 10 / std::sqrt(2.0) - 1.06,
         all({0.05, 0.1, 0.15, 0.2})},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(opacityAt(mask, c.x, c.y), c.opacity, 2) << c.what;
    EXPECT_TRUE(ui::renderGlowMask(card, 10, {}, 1).empty());
    EXPECT_TRUE(ui::renderGlowMask(wxRect2DDouble(0, 0, 0, 10), 10, layers, 1).empty());
}

} // namespace
