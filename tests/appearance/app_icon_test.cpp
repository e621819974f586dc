/*
 * Checks the application icon by painting it in memory and reading single pixels back, so expected
 * positions are worked out from the icon size with the same rounding the picture shows. The tests
 * paint through ui::paintAppIcon with a size and a status, then judge the result by pixel colour,
 * by whole-image comparison or by counting dashes along one row. Each test paints its own images,
 * so the tests can run in any order. The PNG handler registered for the saved pictures is the one
 * thing that outlasts a test.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "appearance/app_icon.h"
#include "support/gui/gui_environment.h"

namespace {

struct Pixel {
    int r, g, b, a;
};

// An image without an alpha channel reads as fully opaque, because wxImage's GetAlpha may be asked
// only when HasAlpha is true.
Pixel at(const wxImage& image, int x, int y)
{
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y), image.HasAlpha() ? image.GetAlpha(x, y) : 255};
}

// Size and alpha presence must be compared first: they guarantee that both buffers are equally
// long and that GetAlpha is not null. wxImage keeps colour and alpha apart, so a 16 x 16 image
// compares 768 colour bytes, then 256 alpha bytes.
bool sameImage(const wxImage& a, const wxImage& b)
{
    if (a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha())
        return false;
    const std::size_t n = static_cast<std::size_t>(a.GetWidth()) * a.GetHeight();
    return std::memcmp(a.GetData(), b.GetData(), 3 * n) == 0 &&
           (!a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), n) == 0);
}

// Full alpha is required, so a partly transparent pixel never counts. The green floor of 140 also
// keeps out the red of the outage dot, which stays below 90.
bool isDash(const Pixel& p)
{
    return p.a == 255 && p.r > 200 && p.g > 140 && p.b < 90;
}

// Dashes crossed by the middle line of the no-results row.
int dashCount(int size)
{
    const wxImage image = ui::paintAppIcon(size, 0);
    // The row spans 0.56 to 0.7 of the size: at 32 pixels y0 is 18, y1 is 22 and the line sampled
    // is 20.
    const int y0 = static_cast<int>(std::lround(0.56 * size));
    const int y1 = static_cast<int>(std::lround(0.7 * size));
    const int y = (y0 + y1) / 2;
    int count = 0;
    bool inside = false;
    for (int x = 0; x < size; ++x) {
        const bool dash = isDash(at(image, x, y));
        // Only the step from background into a dash counts, so a dash several pixels wide adds
        // one.
        if (dash && !inside)
            ++count;
        inside = dash;
    }
    return count;
}

void saveForViewing(const wxImage& image, const std::string& name)
{
    // Handlers are global to wxImage, which takes ownership of the new one; the lookup keeps
    // repeated calls from adding another.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    image.SaveFile(wxString::FromUTF8(testsupport::screenshotPath(name)), wxBITMAP_TYPE_PNG);
}

TEST(AppIcon, SizeBelowOneGivesOnePixel)
{
    for (int size : {0, -1, -100}) {
        const wxImage image = ui::paintAppIcon(size, 1);
        EXPECT_EQ(image.GetWidth(), 1) << size;
        EXPECT_EQ(image.GetHeight(), 1) << size;
        EXPECT_TRUE(image.HasAlpha());
    }
}

TEST(AppIcon, CornersOutsideTheSquareStayTransparent)
{
    for (int size : {16, 24, 32, 48, 64, 256}) {
        for (int status : {0, 1, 2}) {
            const wxImage image = ui::paintAppIcon(size, status);
            ASSERT_EQ(image.GetWidth(), size);
            ASSERT_TRUE(image.HasAlpha());
            const int last = size - 1;
            // Only the first pair names its type; the list's element type is deduced from it and
            // the other corners convert.
            for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
                EXPECT_EQ(at(image, x, y).a, 0) << size << " status " << status << " at " << x << "," << y;
            // The middle of the square is opaque.
            EXPECT_EQ(at(image, size / 2, size / 4).a, 255) << size;
        }
    }
}

TEST(AppIcon, DotShowsTheStatus)
{
    for (int size : {16, 32, 64}) {
        // The dot is 0.21 of the size but at least 4 pixels, and its top left corner is rounded to
        // a whole pixel before half the diameter is added. At 32 pixels d is 7, the corner is
        // 13,17 and the sampled centre is 16,20.
        const double d = std::max(4.0, std::round(0.21 * size));
        const int cx = static_cast<int>(std::round(0.5 * size - d / 2) + d / 2);
        const int cy = static_cast<int>(std::round(0.63 * size - d / 2) + d / 2);
        const Pixel red = at(ui::paintAppIcon(size, 2), cx, cy);
        EXPECT_GT(red.r, 240) << size;
        EXPECT_LT(red.g, 90) << size;
        EXPECT_LT(red.b, 80) << size;
        const Pixel green = at(ui::paintAppIcon(size, 1), cx, cy);
        EXPECT_LT(green.r, 60) << size;
        EXPECT_GT(green.g, 190) << size;
        EXPECT_LT(green.b, 90) << size;
    }
}

TEST(AppIcon, EveryStatusButNoResultsAndOutageIsAllAnswering)
{
    for (int size : {16, 32}) {
        const wxImage answering = ui::paintAppIcon(size, 1);
        for (int status : {5, 3, -1, 1000})
            EXPECT_TRUE(sameImage(answering, ui::paintAppIcon(size, status))) << size << " status " << status;
        // Without these two checks a painter that ignored the status would pass.
        EXPECT_FALSE(sameImage(answering, ui::paintAppIcon(size, 2))) << size;
        EXPECT_FALSE(sameImage(answering, ui::paintAppIcon(size, 0))) << size;
    }
}

TEST(AppIcon, TrayStatusNamesTheDrawnStates)
{
    // The other tests pass bare numbers for the status, so their meaning rests on these values.
    static_assert(ui::NoResults == 0 && ui::AllAnswering == 1 && ui::Outage == 2);
    const ui::TrayStatus outage = ui::Outage;
    EXPECT_TRUE(sameImage(ui::paintAppIcon(32, outage), ui::paintAppIcon(32, 2)));
    EXPECT_TRUE(sameImage(ui::paintAppIcon(32, ui::NoResults), ui::paintAppIcon(32, 0)));
    EXPECT_TRUE(sameImage(ui::paintAppIcon(32, ui::AllAnswering), ui::paintAppIcon(32, 1)));
}

TEST(AppIcon, NoResultsDashCountFollowsTheSize)
{
    // The sizes 23 and 24, then 39 and 40, sit on either side of the steps from one dash to four
    // and from four to eight.
    const struct {
        int size, dashes;
    } cases[] = {{16, 1}, {23, 1}, {24, 4}, {32, 4}, {39, 4}, {40, 8}, {64, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(dashCount(c.size), c.dashes) << c.size;
}

TEST(AppIcon, SixteenPixelsMatchTheWorkedExample)
{
    const wxImage image = ui::paintAppIcon(16, 0);
    // One dash covering x 5..10 and y 9..10.
    for (int y = 9; y < 11; ++y)
        for (int x = 5; x < 11; ++x)
            EXPECT_TRUE(isDash(at(image, x, y))) << x << "," << y;
    // These pixels touch the dash on its left, right, upper and lower sides, which pins its exact
    // extent.
    for (auto [x, y] : {std::pair{4, 9}, {11, 9}, {5, 8}, {5, 11}, {10, 11}})
        EXPECT_FALSE(isDash(at(image, x, y))) << x << "," << y;

    // No glow at this size: outside the 4-pixel dot the two states are identical.
    const wxImage red = ui::paintAppIcon(16, 2);
    const wxImage green = ui::paintAppIcon(16, 1);
    // The dot covers x 6 to 9 and y 8 to 11, so each point lies one pixel beyond a different side.
    // The index is row times width plus column, times three colour bytes.
    for (auto [x, y] : {std::pair{5, 9}, {10, 9}, {7, 7}, {7, 12}})
        EXPECT_EQ(std::memcmp(&red.GetData()[3 * (y * 16 + x)], &green.GetData()[3 * (y * 16 + x)], 3), 0)
            << x << "," << y;
    // The dot's own pixels differ.
    EXPECT_NE(at(red, 7, 9).r, at(green, 7, 9).r);
}

TEST(AppIcon, ThirtyTwoPixelsMatchTheWorkedExample)
{
    // Four dashes of width 2 on a pitch of 3 (gap 1), from x 11 and y 18 to 22.
    const wxImage image = ui::paintAppIcon(32, 0);
    for (int y = 18; y < 22; ++y)
        for (int x = 10; x < 23; ++x) {
            // Columns 10 and 22 lie just outside the row of dashes; 13, 16 and 19 are the gaps
            // between them.
            const bool gap = x == 10 || x == 13 || x == 16 || x == 19 || x == 22;
            EXPECT_EQ(isDash(at(image, x, y)), !gap) << x << "," << y;
        }
    for (int x = 11; x < 22; ++x) {
        EXPECT_FALSE(isDash(at(image, x, 17))) << x;
        EXPECT_FALSE(isDash(at(image, x, 22))) << x;
    }
}

TEST(AppIcon, LargerDotsGlow)
{
    // At 32 pixels the dot (diameter 7 at 13,17) has a glow of radius 7.7.
    const wxImage red = ui::paintAppIcon(32, 2);
    const wxImage green = ui::paintAppIcon(32, 1);
    // Column 11 is two pixels left of the dot's edge at 13 but within the glow, so the status
    // colour must show there.
    const Pixel r = at(red, 11, 20);
    const Pixel g = at(green, 11, 20);
    EXPECT_GT(r.r, g.r + 20) << "red glow left of the dot";
    EXPECT_GT(g.g, r.g + 20) << "green glow left of the dot";
}

TEST(AppIcon, SmallDotsAreRoundedSquaresLargerOnesCircles)
{
    // Diameter 5 at 24 pixels (a rounded square at 10,13), 6 at 27 (a circle at 11,14).
    const Pixel squareCorner = at(ui::paintAppIcon(24, 1), 10, 13);
    const Pixel circleCorner = at(ui::paintAppIcon(27, 1), 11, 14);
    EXPECT_GT(squareCorner.g, 150) << "the rounded square covers most of its corner pixel";
    EXPECT_LT(circleCorner.g, squareCorner.g - 40) << "a circle leaves its bounding corner mostly uncovered";
}

TEST(AppIcon, BitmapAndIconHaveTheRequestedSize)
{
    const wxBitmap bitmap = ui::appBitmap(32, 2);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), 32);
    EXPECT_EQ(bitmap.GetHeight(), 32);
    // A scale factor of 1 means the width and height above count real pixels.
    EXPECT_DOUBLE_EQ(bitmap.GetScaleFactor(), 1.0);
    EXPECT_TRUE(bitmap.ConvertToImage().HasAlpha());
    const wxIcon icon = ui::appIcon(16, 0);
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 16);
}

TEST(AppIcon, SavedForViewing)
{
    for (int size : {16, 32, 64, 128})
        for (int status : {0, 1, 2}) {
            const wxImage image = ui::paintAppIcon(size, status);
            // Nearest-neighbour scaling keeps every source pixel a sharp block, 16 x 16 for the
            // smallest icon, so single pixels can be judged by eye.
            saveForViewing(image.Scale(256, 256, wxIMAGE_QUALITY_NEAREST),
                           "app_icon_" + std::to_string(size) + "_" + std::to_string(status));
        }
    SUCCEED();
}

} // namespace
