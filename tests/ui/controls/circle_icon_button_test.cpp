/*
 * Tests the round icon button from its arithmetic up to its look on screen. The geometry tests
 * call static functions with tables of numbers and need no window. The others build real buttons
 * on the fixture's panel, send them mouse events, and paint them into offscreen images whose
 * pixels are compared with colours worked out from the current theme. The last test saves
 * screenshots in both themes for a person to look at.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/tooltip.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "ui/controls/circle_icon_button.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/offscreen_paint.h"
#include "ui/controls/scaled_accent.h"

namespace {

using paintprobe::near;
using paintprobe::pixel;
using ui::CircleIconButton;

// The symbols outside ASCII are spelled as UTF-8 bytes and converted explicitly, so they do not
// depend on the locale. The ink test and the screenshots both go through this list.
const wxString kGlyphs[] = {
    wxString::FromUTF8("\xE2\x89\xA1"), // ≡
    "?",
    "i",
    wxString::FromUTF8("\xE2\x9A\x99"), // ⚙
    wxString::FromUTF8("\xE2\x9D\x96"), // ❖
};

// The rows follow one rule: the stroke is 1.4 s but at least 1, the diameter is 20 s or the
// smaller side minus the stroke, whichever is less, and the rest is split evenly. For 15 x 30 at
// scale 1 that is 15 - 1.4 = 13.6, with x = (15 - 13.6) / 2 = 0.7 and y = (30 - 13.6) / 2 = 8.2.
TEST(CircleIconButtonGeometry, CircleFitsTheControl)
{
    struct Case {
        int w, h;
        double s;
        double stroke, diameter, x, y;
    };
    const Case cases[] = {
        {26, 26, 1.0, 1.4, 20.0, 3.0, 3.0},     // the usual size: 20 s, centred
        {100, 40, 1.0, 1.4, 20.0, 40.0, 10.0},  // larger: stays 20 s, centred
        {15, 30, 1.0, 1.4, 13.6, 0.7, 8.2},     // narrower: the smaller side minus the stroke
        {30, 12, 1.0, 1.4, 10.6, 9.7, 0.7},
        {60, 60, 2.0, 2.8, 40.0, 10.0, 10.0},
        {26, 26, 2.0, 2.8, 23.2, 1.4, 1.4},
        {26, 26, 0.5, 1.0, 10.0, 8.0, 8.0},     // the stroke never drops below 1
    };
    for (const Case& c : cases) {
        const CircleIconButton::Circle circle = CircleIconButton::CircleFor(c.w, c.h, c.s);
        EXPECT_DOUBLE_EQ(circle.stroke, c.stroke) << c.w << "x" << c.h << "@" << c.s;
        EXPECT_NEAR(circle.diameter, c.diameter, 1e-9) << c.w << "x" << c.h << "@" << c.s;
        EXPECT_NEAR(circle.x, c.x, 1e-9) << c.w << "x" << c.h << "@" << c.s;
        EXPECT_NEAR(circle.y, c.y, 1e-9) << c.w << "x" << c.h << "@" << c.s;
    }
    // Smaller than its own stroke: no circle at all.
    EXPECT_LE(CircleIconButton::CircleFor(1, 1, 1.0).diameter, 0.0);
    // A width of 0 leaves 0 - 1.4 = -1.4. A diameter of zero or less therefore means that there is
    // nothing to draw.
    EXPECT_LE(CircleIconButton::CircleFor(0, 26, 1.0).diameter, 0.0);
}

// The origin is where the text must start for the middle of its ink to fall on the circle's
// centre. In the second row the ink's middle is (1 + 6/2, 3 + 10/2) = (4, 8), so the text starts
// at (13 - 4, 13 - 8) = (9, 5). The text size tw by th counts only when the ink box is empty.
TEST(CircleIconButtonGeometry, GlyphOrigin)
{
    struct Case {
        double cx, cy;
        wxRect ink;
        int tw, th;
        wxPoint origin;
    };
    const Case cases[] = {
        {13, 13, wxRect(), 8, 15, wxPoint(9, 6)},          // no ink: the text box is centred (5.5 -> 6)
        {13, 13, wxRect(1, 3, 6, 10), 8, 15, wxPoint(9, 5)}, // ink middle (4, 8) on the centre
        {13, 13, wxRect(0, 0, 1, 1), 0, 0, wxPoint(13, 13)}, // 12.5 rounds away from zero
        {0, 0, wxRect(0, 0, 1, 1), 0, 0, wxPoint(-1, -1)},   // -0.5 rounds away from zero
        {13.5, 13.5, wxRect(-1, 2, 4, 9), 0, 0, wxPoint(13, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CircleIconButton::GlyphOrigin(c.cx, c.cy, c.ink, c.tw, c.th), c.origin)
            << c.ink.x << "," << c.ink.y << " " << c.ink.width << "x" << c.ink.height;
}

// The glyph is one point smaller than the control's font but never below 6: 10 gives 9, 7 gives 6,
// and 3 or 0 are raised to 6.
TEST(CircleIconButtonGeometry, GlyphPointSize)
{
    const int cases[][2] = {{10, 9}, {9, 8}, {7, 6}, {6, 6}, {3, 6}, {0, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(CircleIconButton::GlyphPointSize(c[0]), c[1]) << c[0];
}

// Buttons are children of the fixture's panel. Tests that make new ones for each theme destroy the
// old ones, so that they do not pile up in the same place.
class CircleIconButtonTest : public controltest::ControlFixture {
protected:
    CircleIconButton* make(const wxString& glyph, int size = 26)
    {
        auto* button = new CircleIconButton(panel, glyph, "Help");
        button->SetSize(10, 10, size, size);
        return button;
    }
    // The picture's size is passed in, not read from the button, so a test can ask for one that
    // differs from the button's own, such as 40 x 1 for a button of 1 x 1.
    wxImage paint(CircleIconButton* button, int w, int h)
    {
        return paintprobe::paintOffscreen(w, h, [&](wxDC& dc) { button->PaintTo(dc); });
    }
    // The window's font at the glyph's point size and in bold, to measure glyphs without painting
    // a button.
    wxFont glyphFont(const wxWindow* window) const
    {
        wxFont font = window->GetFont();
        font.SetPointSize(CircleIconButton::GlyphPointSize(font.GetPointSize()));
        font.SetWeight(wxFONTWEIGHT_BOLD);
        return font;
    }
    // Looked up at each call, so it follows a change made by useTheme.
    const appearance::Theme& theme() const { return *appearance::currentTheme(); }

    // Bounding box of the pixels near `colour` within `radius` of (cx, cy).
    static wxRect inkOf(const wxImage& image, const wxColour& colour, double cx, double cy, double radius)
    {
        // The minima start above any pixel position and the maxima below, so the first match sets
        // all four. A maxX still at -1 means no match.
        int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                // Distances are measured from pixel centres, hence the half. The radius keeps the
                // ring out, whose colour could pass for the glyph's.
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > radius)
                    continue;
                if (near(pixel(image, x, y), colour, 30)) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        // Both edge columns belong to the box, hence the + 1: matches from 17 to 22 are 6 wide.
        return maxX < 0 ? wxRect() : wxRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
    }
};

TEST_F(CircleIconButtonTest, Construction)
{
    CircleIconButton* button = make("?");
    EXPECT_EQ(button->GetMinSize(), button->FromDIP(wxSize(26, 26)));
    EXPECT_EQ(button->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_TRUE(button->HasFlag(wxTAB_TRAVERSAL));
    // The circle is centred, so a new size moves all of it and repainting only the uncovered strip
    // would leave parts of the old one.
    EXPECT_TRUE(button->HasFlag(wxFULL_REPAINT_ON_RESIZE));
    // Stops the test here when there is no tooltip, as the next line dereferences it.
    ASSERT_NE(button->GetToolTip(), nullptr);
    EXPECT_EQ(button->GetToolTip()->GetTip(), "Help");
    EXPECT_TRUE(button->GetCursor().IsOk());
}

TEST_F(CircleIconButtonTest, ClickRunsTheCallback)
{
    CircleIconButton* button = make("i");
    // No callback yet: a click is harmless and passed on.
    EXPECT_FALSE(controltest::press(button, 13, 13));
    int clicks = 0;
    button->SetOnClick([&] { ++clicks; });
    EXPECT_FALSE(controltest::press(button, 13, 13)); // skipped: default processing goes on
    EXPECT_EQ(clicks, 1);
}

// The click opens the button's window, which may cover the button and take
// the pointer's leave with it: the hover goes before the window opens and
// comes back at the pointer's next move over the button.
TEST_F(CircleIconButtonTest, ClickThatOpensItsWindowForgetsTheHover)
{
    CircleIconButton* button = make(wxString::FromUTF8("\xE2\x89\xA1"));
    const controltest::PointerOver pointer({button});
    struct Step {
        const char* what;
        wxEventType event;
        bool opens;    // a callback is set
        bool hovered;  // after the step
    };
    // The steps share one button, so each starts from the state the one before it left. The click
    // without a callback follows a move that lit the button again, which shows that a click alone
    // does not clear the hover.
    const Step steps[] = {
        {"enter", wxEVT_ENTER_WINDOW, true, true},
        {"click", wxEVT_LEFT_DOWN, true, false},
        {"move over it", wxEVT_MOTION, true, true},
        {"click without a window to open", wxEVT_LEFT_DOWN, false, true},
        {"leave", wxEVT_LEAVE_WINDOW, true, false},
    };
    int opened = 0;
    // Starts as true so that the final check can pass only if the callback ran and saw the hover
    // gone.
    bool hoveredWhenOpening = true;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.opens)
            button->SetOnClick([&] {
                ++opened;
                hoveredWhenOpening = button->IsHovered();
            });
        else
            button->SetOnClick(nullptr);
        controltest::sendMouse(button, step.event, 13, 13, step.event == wxEVT_LEFT_DOWN);
        EXPECT_EQ(button->IsHovered(), step.hovered);
    }
    // The callback is also set for the enter, move and leave steps, so a count of one shows that
    // only the press runs it.
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(hoveredWhenOpening) << "the window opened over a lit button";
}

TEST_F(CircleIconButtonTest, EveryGlyphHasInk)
{
    CircleIconButton* button = make("?");
    // The bitmap only gives the device context something to draw on; the font is passed with each
    // measurement.
    wxBitmap bitmap(40, 40, 24);
    wxMemoryDC dc(bitmap);
    const wxFont font = glyphFont(button);
    for (const wxString& glyph : kGlyphs) {
        const wxRect ink = CircleIconButton::MeasureInkBox(dc, glyph, font);
        EXPECT_FALSE(ink.IsEmpty()) << glyph.utf8_string() << " draws nothing in the interface font";
        wxCoord tw = 0, th = 0;
        dc.GetTextExtent(glyph, &tw, &th, nullptr, nullptr, &font);
        // The ink lies (nearly) within the text box.
        EXPECT_GE(ink.x, -4) << glyph.utf8_string();
        // Ink may overhang the text box a little, through slanted or smoothed edges, so 4 pixels
        // of slack are allowed on each side.
        EXPECT_GE(ink.y, -4) << glyph.utf8_string();
        EXPECT_LE(ink.GetRight(), tw + 4) << glyph.utf8_string();
        EXPECT_LE(ink.GetBottom(), th + 4) << glyph.utf8_string();
    }
    // A blank glyph has no ink; neither has an empty one.
    EXPECT_TRUE(CircleIconButton::MeasureInkBox(dc, " ", font).IsEmpty());
    // An empty box is the case in which GlyphOrigin centres the text box instead of the ink.
    EXPECT_TRUE(CircleIconButton::MeasureInkBox(dc, "", font).IsEmpty());
    // The "i" is taller than wide and sits to the right of the text origin.
    const wxRect i = CircleIconButton::MeasureInkBox(dc, "i", font);
    EXPECT_GT(i.height, i.width);
    EXPECT_GE(i.x, 0);
}

TEST_F(CircleIconButtonTest, IdleAndHoveredColours)
{
    for (int themeIndex : {controltest::kLightTheme, controltest::kDarkTheme}) {
        useTheme(themeIndex);
        CircleIconButton* button = make("i");
        // The expected colours are worked out after useTheme, because they come from the theme
        // just set.
        const wxColour accent = ui::scaledAccent(theme());
        const wxColour idleRing = appearance::mix(theme().neutral(), theme().mutedText(), 0.25);

        const wxImage idle = paint(button, 26, 26);
        EXPECT_TRUE(near(pixel(idle, 0, 0), theme().background(), 0));
        // In a 26 x 26 button the circle has its centre at (13, 13) and radius 10. The point (6,
        // 13) lies inside it but left of the glyph, so it shows the disc alone; the corner (0, 0)
        // lies outside.
        EXPECT_TRUE(near(pixel(idle, 6, 13), theme().background(), 1)) << "no disc while idle";
        // The ring's top is at y = 3, so these 3 x 3 pixels straddle it. One match is enough, as
        // smoothing blends the others with the background.
        EXPECT_TRUE(paintprobe::anyNear(idle, wxRect(12, 2, 3, 3), idleRing, 12)) << "idle ring at the top";
        EXPECT_FALSE(paintprobe::anyNear(idle, wxRect(0, 0, 26, 26), accent, 12));
        // The corners of this area are about 8.6 from the centre, inside the ring's inner edge at
        // 9.3, so the ring cannot stand in for the glyph.
        EXPECT_TRUE(paintprobe::anyNear(idle, wxRect(8, 6, 10, 14), theme().mutedText(), 20)) << "muted glyph";

        controltest::sendMouse(button, wxEVT_ENTER_WINDOW, 13, 13);
        ASSERT_TRUE(button->IsHovered());
        const wxImage hovered = paint(button, 26, 26);
        // The disc: the accent at alpha 38 over the background.
        const wxColour disc = appearance::mix(theme().background(), accent, 38.0 / 255.0);
        EXPECT_TRUE(near(pixel(hovered, 6, 13), disc, 3)) << "faint accent disc";
        EXPECT_TRUE(near(pixel(hovered, 0, 0), theme().background(), 0)) << "no disc outside the ring";
        EXPECT_TRUE(paintprobe::anyNear(hovered, wxRect(12, 2, 3, 3), accent, 12)) << "accent ring";
        EXPECT_TRUE(paintprobe::anyNear(hovered, wxRect(8, 6, 10, 14), accent, 20)) << "accent glyph";

        controltest::sendMouse(button, wxEVT_LEAVE_WINDOW, -1, -1);
        EXPECT_FALSE(button->IsHovered());
        // The next theme's button takes the same place on the panel.
        button->Destroy();
    }
}

TEST_F(CircleIconButtonTest, GlyphInkIsCentredAndFollowsTheFont)
{
    useTheme(controltest::kDarkTheme);
    CircleIconButton* button = make("?", 40);
    // The size goes up and comes back, so an ink box kept from an earlier font would put the glyph
    // off centre.
    for (int pointSize : {9, 14, 9}) {
        wxFont font = button->GetFont();
        font.SetPointSize(pointSize);
        button->SetFont(font);
        const wxImage image = paint(button, 40, 40);
        // Circle centre (20, 20), ring radius 10: look only well inside it.
        const wxRect ink = inkOf(image, theme().mutedText(), 20, 20, 8.5);
        ASSERT_FALSE(ink.IsEmpty()) << pointSize << " pt";
        // The box covers whole pixels, so its middle is the left edge plus half the width: columns
        // 17 to 22 give 17 + 3 = 20.
        const double midX = ink.x + ink.width / 2.0;
        const double midY = ink.y + ink.height / 2.0;
        // The text origin is rounded to whole pixels, which alone can shift the ink by half a
        // pixel; smoothed edges take up the rest.
        EXPECT_NEAR(midX, 20.0, 1.0) << pointSize << " pt";
        EXPECT_NEAR(midY, 20.0, 1.0) << pointSize << " pt";
    }
}

TEST_F(CircleIconButtonTest, TinyButtonDrawsOnlyItsBackground)
{
    CircleIconButton* button = make("?", 1);
    const wxImage image = paint(button, 1, 1);
    EXPECT_TRUE(near(pixel(image, 0, 0), theme().background(), 0));
    const wxImage flat = paint(button, 40, 1);
    // A height of 1 is less than the stroke, so no circle fits despite the width of 40. With a
    // tolerance of 0, even a faint trace of ring or glyph would count.
    EXPECT_EQ(paintprobe::countUnlike(flat, theme().background(), 0), 0);
}

TEST_F(CircleIconButtonTest, Screenshots)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        panel->SetBackgroundColour(theme().background());
        std::vector<CircleIconButton*> buttons;
        int x = 20;
        for (const wxString& glyph : kGlyphs) {
            buttons.push_back(make(glyph));
            // Replaces the place that make gave the button. Steps of 34 leave a gap of 8 between
            // buttons 26 wide.
            buttons.back()->SetSize(x, 20, 26, 26);
            x += 34;
        }
        // The last one hovered, and a larger pair to see the centring.
        controltest::sendMouse(buttons.back(), wxEVT_ENTER_WINDOW, 5, 5);
        // The circle does not grow with the control, so at 60 x 60 it stands in the middle with
        // wide margins.
        CircleIconButton* big = make("?", 60);
        big->SetPosition(wxPoint(20, 60));
        CircleIconButton* bigHovered = make("i", 60);
        bigHovered->SetPosition(wxPoint(90, 60));
        controltest::sendMouse(bigHovered, wxEVT_ENTER_WINDOW, 5, 5);
        const controltest::PointerOver pointer({buttons.back(), bigHovered});
        buttons.push_back(big);
        buttons.push_back(bigHovered);
        panel->Refresh();
        // Lets the pending repaint happen before the window is captured.
        testsupport::pumpEvents();
        // The test itself checks only that a file was saved; the look is left to the viewer.
        EXPECT_FALSE(testsupport::saveScreenshot(frame, themeIndex == controltest::kDarkTheme
                                                            ? "circle_icon_button_dark"
                                                            : "circle_icon_button_light")
                         .empty());
        for (CircleIconButton* b : buttons)
            b->Destroy();
    }
}

} // namespace
