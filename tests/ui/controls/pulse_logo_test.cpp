#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/imagpng.h>
#include <wx/tooltip.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/headline_fonts.h"
#include "appearance/theme.h"
#include "platform/gtk/text_outline.h"
#include "support/core/scratch_folder.h"
#include "support/gui/window_manager.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/offscreen_paint.h"
#include "ui/controls/pulse_logo.h"
#include "ui/controls/scaled_accent.h"
// Last: Xlib's macros clash with names in the headers above.
#include <gdk/gdkx.h>

namespace {

using paintprobe::near;
using paintprobe::pixel;
using ui::PulseLogo;

TEST(PulseLogoFunctions, PulseValue)
{
    const double cases[][2] = {{0.0, 1.0}, {1.7, 0.0}, {3.4, 1.0}, {0.85, 0.5}, {2.55, 0.5}, {5.1, 0.0}, {34.0, 1.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(ui::pulseAt(c[0]), c[1], 1e-12) << "t " << c[0];
}

TEST(PulseLogoFunctions, WaveOffset)
{
    struct Case {
        std::size_t k;
        double u, t, offset;
    };
    const double pi = 3.14159265358979323846;
    const Case cases[] = {
        {0, 0.0, 0.0, 0.0},  // both ends pinned to the centre line
        {0, 1.0, 5.0, 0.0},
        {2, 1.0, 1.0, 0.0},
        {0, 0.125, 0.0, 10.0 * std::sin(pi / 8)},               // sin(2 pi 2 0.125) = 1
        {1, 0.5, 0.0, 7.5 * std::sin(3 * pi)},                  // ~0
        {2, 0.5, 2.0, 14.0 * std::sin(1.4 * pi + 0.46)},
        {1, 0.25, 1.0, 7.5 * std::sin(pi / 4) * std::sin(1.5 * pi - 0.37)},
        {0, -0.5, 0.0, 0.0}, // outside 0..1 the envelope is clamped flat
        {0, 1.5, 0.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ui::waveOffset(c.k, c.u, c.t), c.offset, 1e-9) << "k " << c.k << " u " << c.u << " t " << c.t;
}

TEST(PulseLogoFunctions, GlowStrengthAndLayers)
{
    EXPECT_DOUBLE_EQ(ui::glowStrength(1.0, false), 1.0);
    EXPECT_NEAR(ui::glowStrength(0.0, false), 0.0035, 0.0001);
    EXPECT_DOUBLE_EQ(ui::glowStrength(0.0, true), 0.55);
    EXPECT_DOUBLE_EQ(ui::glowStrength(1.0, true), 1.0);
    EXPECT_NEAR(ui::glowStrength(ui::pulseAt(1.7), false), std::exp(-1 / 0.1764), 1e-12);

    struct Case {
        double strength;
        int base, layer, alpha;
    };
    const Case cases[] = {
        {1.0, 55, 7, 7},  // 6.875
        {1.0, 55, 1, 28}, // 27.5 rounds away from zero
        {1.0, 55, 4, 11},
        {1.0, 26, 7, 3},  // 3.25
        {1.0, 26, 1, 13},
        {0.0035, 55, 1, 0}, // a faint glow rounds away entirely
        {0.55, 55, 1, 15},  // 15.125
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::glowLayerAlpha(c.strength, c.base, c.layer), c.alpha)
            << c.strength << " " << c.base << " " << c.layer;
    EXPECT_EQ(ui::GlowBaseAlpha(true), 55);
    EXPECT_EQ(ui::GlowBaseAlpha(false), 26);
}

TEST(PulseLogoFunctions, WavePoints)
{
    EXPECT_TRUE(PulseLogo::WavePoints(0, 10, 10, 30, 0, 1).empty());
    EXPECT_TRUE(PulseLogo::WavePoints(0, 20, 10, 30, 0, 1).empty());

    const std::vector<wxPoint2DDouble> short3 = PulseLogo::WavePoints(0, 10, 13, 30, 0, 1);
    ASSERT_EQ(short3.size(), 4u); // 10, 11.5, 13, then the end point again
    EXPECT_DOUBLE_EQ(short3[0].m_x, 10);
    EXPECT_DOUBLE_EQ(short3[1].m_x, 11.5);
    EXPECT_DOUBLE_EQ(short3[2].m_x, 13);
    EXPECT_DOUBLE_EQ(short3[3].m_x, 13);

    // The step is 1.5 pixels whatever the scale; the offsets grow with it.
    const auto one = PulseLogo::WavePoints(1, 16, 216, 37, 0.8, 1.0);
    const auto two = PulseLogo::WavePoints(1, 16, 216, 37, 0.8, 2.0);
    ASSERT_EQ(one.size(), two.size());
    EXPECT_EQ(one.size(), 134u + 1u); // x = 16 + 1.5 i for i = 0..133, then 216
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_NEAR(37 - two[i].m_y, 2 * (37 - one[i].m_y), 1e-9);
        const double u = (one[i].m_x - 16) / 200;
        EXPECT_NEAR(one[i].m_y, 37 - ui::waveOffset(1, u, 0.8), 1e-9);
    }
    EXPECT_NEAR(one.front().m_y, 37, 1e-9);
    EXPECT_NEAR(one.back().m_y, 37, 1e-9);
}

TEST(PulseLogoFunctions, OutlineSteps)
{
    using P = PulseLogo::PathPoint;
    using S = PulseLogo::OutlineStep;
    const std::vector<P> points = {
        {0, 0, 0, false}, {4, 0, 1, false}, {5, 1, 2, false}, {5, 2, 2, false}, {4, 3, 2, true},
        {1, 1, 0, false}, {2, 1, 1, true},
    };
    const std::vector<S> steps = PulseLogo::OutlineSteps(points, 10, 20);
    const S::Kind kinds[] = {S::Move, S::Line, S::Curve, S::Close, S::Move, S::Line, S::Close};
    ASSERT_EQ(steps.size(), std::size(kinds));
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].kind, kinds[i]) << "step " << i;
    EXPECT_EQ(steps[0].p[0], wxPoint2DDouble(10, 20));
    EXPECT_EQ(steps[2].p[0], wxPoint2DDouble(15, 21));
    EXPECT_EQ(steps[2].p[1], wxPoint2DDouble(15, 22));
    EXPECT_EQ(steps[2].p[2], wxPoint2DDouble(14, 23));
    EXPECT_EQ(steps[5].p[0], wxPoint2DDouble(12, 21));

    // A curve with fewer than three points left ends the walk.
    const std::vector<P> cut = {{0, 0, 0, false}, {1, 0, 1, false}, {2, 2, 2, false}, {3, 3, 2, true}};
    const std::vector<S> cutSteps = PulseLogo::OutlineSteps(cut, 0, 0);
    ASSERT_EQ(cutSteps.size(), 2u);
    EXPECT_EQ(cutSteps[1].kind, S::Line);
    EXPECT_TRUE(PulseLogo::OutlineSteps({}, 0, 0).empty());
}

TEST(PulseLogoFunctions, NormalisedOutline)
{
    using P = PulseLogo::PathPoint;
    wxSize box;
    const std::vector<P> out =
        PulseLogo::NormalisedOutline({{3, -7.5, 0, false}, {23.4, -7.5, 1, false}, {3, 12.5, 2, true}}, box);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(box, wxSize(20, 20));
    EXPECT_DOUBLE_EQ(out[0].x, 0);
    EXPECT_DOUBLE_EQ(out[0].y, 0);
    EXPECT_DOUBLE_EQ(out[1].x, 20.4);
    EXPECT_DOUBLE_EQ(out[2].y, 20);
    EXPECT_EQ(out[2].kind, 2);
    EXPECT_TRUE(out[2].closes);
    EXPECT_TRUE(PulseLogo::NormalisedOutline({}, box).empty());
    EXPECT_EQ(box, wxSize(0, 0));
}

class PulseLogoTest : public controltest::ControlFixture {
protected:
    PulseLogo* make(int width = 320)
    {
        auto* logo = new PulseLogo(panel);
        logo->SetSize(0, 0, width, 74);
        return logo;
    }
    wxImage paint(PulseLogo* logo, double t)
    {
        const wxSize size = logo->GetClientSize();
        return paintprobe::paintOffscreen(size.x, size.y, [&](wxDC& dc) { logo->PaintTo(dc, t); });
    }
    const appearance::Theme& theme() const { return *appearance::currentTheme(); }
    wxColour bg() const { return panel->GetBackgroundColour(); }

    void TearDown() override
    {
        appearance::setBloomEnabled(true);
        ControlFixture::TearDown();
    }
};

TEST_F(PulseLogoTest, MonogramOutlineComesFromTheFont)
{
    const wxFont font = appearance::headlineFont(21, 700);
    std::vector<platform::TextOutlinePoint> at28;
    std::vector<platform::TextOutlinePoint> at56;
    ASSERT_TRUE(platform::textOutline(font, 28, gMonogram, at28));
    ASSERT_TRUE(platform::textOutline(font, 56, gMonogram, at56));
    ASSERT_FALSE(at28.empty());
    EXPECT_EQ(at28.front().kind, platform::TextOutlinePoint::Move);
    int closes = 0;
    int curveRun = 0;
    for (const auto& p : at28) {
        closes += p.closes ? 1 : 0;
        if (p.kind == platform::TextOutlinePoint::Curve)
            ++curveRun;
        else {
            EXPECT_EQ(curveRun % 3, 0) << "curve points come in threes";
            curveRun = 0;
        }
    }
    EXPECT_GE(closes, 2) << "T and B are closed figures (B with its counters)";

    auto boxOf = [](const std::vector<platform::TextOutlinePoint>& pts) {
        std::vector<PulseLogo::PathPoint> path;
        for (const auto& p : pts)
            path.push_back({p.x, p.y, p.kind, p.closes});
        wxSize box;
        PulseLogo::NormalisedOutline(path, box);
        return box;
    };
    const wxSize box28 = boxOf(at28);
    const wxSize box56 = boxOf(at56);
    // Capitals at an em of 28 px: a cap height well under 28, and the pair wider than tall.
    EXPECT_GT(box28.y, 12);
    EXPECT_LT(box28.y, 28);
    EXPECT_GT(box28.x, box28.y);
    EXPECT_NEAR(box56.x, 2 * box28.x, 3);
    EXPECT_NEAR(box56.y, 2 * box28.y, 3);

    // Nothing to outline: false, and the output is left alone.
    std::vector<platform::TextOutlinePoint> untouched(1);
    EXPECT_FALSE(platform::textOutline(font, 28, " ", untouched));
    EXPECT_FALSE(platform::textOutline(font, 28, "", untouched));
    EXPECT_FALSE(platform::textOutline(font, 0, gMonogram, untouched));
    EXPECT_FALSE(platform::textOutline(wxFont(), 28, gMonogram, untouched));
    EXPECT_EQ(untouched.size(), 1u);
}

TEST_F(PulseLogoTest, Construction)
{
    PulseLogo* logo = make();
    EXPECT_EQ(logo->GetMinSize(), wxSize(-1, logo->FromDIP(74)));
    EXPECT_EQ(gMonogram, "TB");
    ASSERT_NE(logo->GetToolTip(), nullptr);
    EXPECT_EQ(logo->GetToolTip()->GetTip(), PulseLogo::WebsiteAddress());
    EXPECT_TRUE(PulseLogo::WebsiteAddress().StartsWith("https://"));
    EXPECT_TRUE(logo->IsAnimating());
    EXPECT_TRUE(logo->MonogramPath().empty()) << "taken at the first paint";
}

TEST_F(PulseLogoTest, ShowAndHideDriveTheTimer)
{
    PulseLogo* logo = make();
    logo->Hide();
    EXPECT_FALSE(logo->IsAnimating());
    logo->Show();
    EXPECT_TRUE(logo->IsAnimating());
    paintprobe::PaintCounter paints(logo);
    testsupport::pumpEvents();
    paints.count = 0;
    wxMilliSleep(120);
    testsupport::pumpEvents();
    EXPECT_GT(paints.count, 0) << "the timer repaints";
}

TEST_F(PulseLogoTest, OutlineIsCachedPerScale)
{
    PulseLogo* logo = make();
    paint(logo, 0);
    ASSERT_FALSE(logo->MonogramPath().empty());
    const wxSize size = logo->MonogramSize();
    EXPECT_GT(size.x, 0);
    EXPECT_GT(size.y, 0);
    const std::vector<PulseLogo::PathPoint> first = logo->MonogramPath();
    paint(logo, 1.0);
    EXPECT_EQ(logo->MonogramPath().size(), first.size());
    EXPECT_EQ(logo->MonogramSize(), size);
    // Relative to the box's top-left corner.
    double minX = 1e9, minY = 1e9;
    for (const auto& p : first) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
    }
    EXPECT_DOUBLE_EQ(minX, 0);
    EXPECT_DOUBLE_EQ(minY, 0);
}

TEST_F(PulseLogoTest, MonogramGlowsWhenThePulseArrives)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        PulseLogo* logo = make();
        const bool dark = theme().isDark();
        const wxColour accent = ui::scaledAccent(theme());
        const double f = dark ? 0.16 : 0.12;
        const double r = dark ? 0.42 : 0.38;

        const wxImage arrived = paint(logo, 0.0);
        const wxSize mono = logo->MonogramSize();
        const wxRect monoBox(320 - 16 - mono.x, 37 - mono.y / 2, mono.x, mono.y);
        EXPECT_TRUE(paintprobe::anyNear(arrived, monoBox, appearance::mix(bg(), accent, f + r), 2))
            << "full glow fill, theme " << themeIndex;

        const wxImage away = paint(logo, 1.7);
        const double g = ui::glowStrength(0.0, false);
        EXPECT_TRUE(paintprobe::anyNear(away, monoBox, appearance::mix(bg(), accent, f + r * g), 2))
            << "faint fill, theme " << themeIndex;
        EXPECT_FALSE(paintprobe::anyNear(away, monoBox, appearance::mix(bg(), accent, f + r), 2));

        controltest::sendMouse(logo, wxEVT_ENTER_WINDOW, 5, 5);
        ASSERT_TRUE(logo->IsHovered());
        const wxImage hovered = paint(logo, 1.7);
        EXPECT_TRUE(paintprobe::anyNear(hovered, monoBox, appearance::mix(bg(), accent, f + r * 0.55), 2))
            << "hover keeps at least 0.55, theme " << themeIndex;
        controltest::sendMouse(logo, wxEVT_LEAVE_WINDOW, -1, -1);
        EXPECT_FALSE(logo->IsHovered());
        logo->Destroy();
    }
}

TEST_F(PulseLogoTest, HeadRidesTheMainWave)
{
    useTheme(controltest::kDarkTheme);
    PulseLogo* logo = make();
    const wxImage start = paint(logo, 0.0);
    const double x0 = 16;
    const double x1 = 320 - 16 - logo->MonogramSize().x - 12;
    const wxColour core = ui::scaledAccent(theme()).ChangeLightness(165);
    struct Case {
        double t;
    };
    for (const Case c : {Case{0.0}, Case{1.7}, Case{0.85}, Case{2.3}}) {
        const wxImage image = c.t == 0.0 ? start : paint(logo, c.t);
        const double p = ui::pulseAt(c.t);
        const double x = x0 + p * (x1 - x0);
        const double y = 37 - ui::waveOffset(0, p, c.t);
        EXPECT_TRUE(near(pixel(image, static_cast<int>(x), static_cast<int>(y)), core, 12)) << "t " << c.t;
    }
}

TEST_F(PulseLogoTest, NarrowLogoDrawsOnlyTheMonogram)
{
    useTheme(controltest::kDarkTheme);
    PulseLogo* wide = make();
    paint(wide, 0);
    const int monoWidth = wide->MonogramSize().x;
    // 16 + monogram + 12 + 16: x0 = 16 is not left of x1 = 16.
    const int width = 16 + monoWidth + 12 + 16;
    PulseLogo* narrow = make(width);
    const wxImage image = paint(narrow, 0.3);
    // Left of the monogram box and its glow there is only the background.
    const int glowReach = 10;
    const wxImage left = image.GetSubImage(wxRect(0, 0, width - 16 - monoWidth - glowReach, 74));
    EXPECT_EQ(paintprobe::countUnlike(left, bg(), 0), 0);

    PulseLogo* wider = make(width + 40);
    const wxImage withWaves = paint(wider, 0.3);
    EXPECT_GT(paintprobe::countUnlike(withWaves.GetSubImage(wxRect(0, 0, 40, 74)), bg(), 4), 0);
}

TEST_F(PulseLogoTest, BloomOffDrawsNoGlow)
{
    useTheme(controltest::kDarkTheme);
    PulseLogo* logo = make();
    paint(logo, 0);
    const wxSize mono = logo->MonogramSize();
    const int monoLeft = 320 - 16 - mono.x;
    const int monoTop = 37 - mono.y / 2;
    // A band 3 to 6 px above the monogram, over its middle: only glow reaches there.
    const wxRect band(monoLeft + 4, monoTop - 6, mono.x - 8, 3);

    appearance::setBloomEnabled(true);
    const wxImage glowing = paint(logo, 0.0);
    int glowPixels = 0;
    for (int y = band.y; y < band.y + band.height; ++y)
        for (int x = band.x; x < band.x + band.width; ++x)
            glowPixels += near(pixel(glowing, x, y), bg(), 1) ? 0 : 1;
    EXPECT_GT(glowPixels, 0);

    appearance::setBloomEnabled(false);
    const wxImage plain = paint(logo, 0.0);
    for (int y = band.y; y < band.y + band.height; ++y)
        for (int x = band.x; x < band.x + band.width; ++x)
            ASSERT_TRUE(near(pixel(plain, x, y), bg(), 0)) << x << "," << y;
    // The fill is unchanged.
    const wxColour fill = appearance::mix(bg(), ui::scaledAccent(theme()), 0.16 + 0.42);
    EXPECT_TRUE(paintprobe::anyNear(plain, wxRect(monoLeft, monoTop, mono.x, mono.y), fill, 2));
}

TEST_F(PulseLogoTest, ThemeChangeTakesEffectAtTheNextPaint)
{
    useTheme(controltest::kDarkTheme);
    PulseLogo* logo = make();
    paint(logo, 0.0);
    const wxSize mono = logo->MonogramSize();
    const wxRect monoBox(320 - 16 - mono.x, 37 - mono.y / 2, mono.x, mono.y);
    // Only the theme changes (the panel keeps its colour): the next paint
    // uses the new accent without any call on the logo.
    appearance::selectTheme(2); // Green, dark
    const wxImage image = paint(logo, 0.0);
    const wxColour green = ui::scaledAccent(*appearance::currentTheme());
    EXPECT_TRUE(paintprobe::anyNear(image, monoBox, appearance::mix(bg(), green, 0.16 + 0.42), 2));
}

TEST_F(PulseLogoTest, ApplyThemeRepaints)
{
    PulseLogo* logo = make();
    logo->Hide(); // no timer ticks in the way
    logo->Show();
    paintprobe::PaintCounter paints(logo);
    logo->Hide();
    testsupport::pumpEvents();
    logo->Show();
    testsupport::pumpEvents();
    EXPECT_TRUE(logo->IsAnimating());
    paints.count = 0;
    logo->ApplyTheme();
    // The paint comes with the toolkit's next frame, not at once.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return paints.count > 0; }));
}

namespace {

// How far a kept frame lies from the direct drawing of it: the worst channel
// difference over the waves and over the monogram (from `monoLeft`, in the
// pictures' pixels, on), and how many pixels differ at all.
struct FrameDifference {
    int wave = 0;
    int monogram = 0;
    int differing = 0;
};

FrameDifference differenceOf(const wxImage& kept, const wxImage& direct, int monoLeft)
{
    FrameDifference difference;
    for (int y = 0; y < kept.GetHeight(); ++y)
        for (int x = 0; x < kept.GetWidth(); ++x) {
            const wxColour a = pixel(kept, x, y);
            const wxColour b = pixel(direct, x, y);
            const int d = std::max({std::abs(a.Red() - b.Red()), std::abs(a.Green() - b.Green()),
                                    std::abs(a.Blue() - b.Blue())});
            difference.differing += d > 0 ? 1 : 0;
            int& worst = x >= monoLeft ? difference.monogram : difference.wave;
            worst = std::max(worst, d);
        }
    return difference;
}

} // namespace

// A frame as painted on the screen (the waves through a picture in memory,
// the monogram through kept masks) against every shape stroked and filled
// anew, which is the drawing as it was before frames were made cheap. The
// main wave's glow comes from distances instead of seven strokes, each
// rounded to 8 bits on its own: up to 6 levels a channel there. Everything
// else, the monogram and its glow included, within 2 (the masks' edges are
// rasterised like the strokes).
TEST_F(PulseLogoTest, FrameMatchesTheDirectDrawing)
{
    struct Case {
        double t;
        bool bloom;
        int waveTolerance;
    };
    const Case cases[] = {
        {0.0, true, 6}, // the pulse at the monogram, full glow
        {0.9, true, 6}, // on its way back
        {1.7, true, 6}, // at the left end, the monogram dark
        {0.9, false, 2},
    };
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        panel->SetBackgroundColour(theme().sidebarBackground());
        PulseLogo* logo = make(260);
        for (const Case& c : cases) {
            appearance::setBloomEnabled(c.bloom);
            const wxImage kept = paint(logo, c.t);
            const wxImage direct = paintprobe::paintOffscreen(260, 74, [&](wxDC& dc) { logo->PaintTo(dc, c.t, true); });
            // Right of the main wave's glow only the monogram and its glow are drawn.
            const int monoLeft = 260 - 16 - logo->MonogramSize().x;
            const FrameDifference difference = differenceOf(kept, direct, monoLeft - 2);
            const std::string what = "theme " + std::to_string(themeIndex) + " t " + std::to_string(c.t)
                                     + (c.bloom ? " bloom" : " no bloom");
            EXPECT_LE(difference.wave, c.waveTolerance) << what;
            EXPECT_LE(difference.monogram, 2) << what;
            EXPECT_LT(difference.differing, 260 * 74 / 5) << what;
        }
        logo->Destroy();
    }
}

// The same comparison on the screen, where the kept masks lie beside the
// window's surface: at scale 1, then at once after a live change of the
// desktop's scale to 2, when the masks must be made anew with twice the
// pixels rather than stretched. Each frame goes through the same path (a
// client DC) and is read back with no event in between, so no frame of the
// logo's own comes between them. The waves are left out here: their picture
// is checked off the screen above.
TEST_F(PulseLogoTest, FrameOnTheScreenMatchesTheDirectDrawingAfterALiveScaleChange)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        GTEST_SKIP() << "the desktop's scale is changed here through X11";
    struct ScaleBack {
        GdkDisplay* display;
        ~ScaleBack()
        {
            gdk_x11_display_set_window_scale(display, 1);
            testsupport::pumpEvents(20);
        }
    } scaleBack{display};
    useTheme(controltest::kDarkTheme);
    panel->SetBackgroundColour(theme().sidebarBackground());
    // Narrow enough to lie inside the frame's X window at scale 2 whether
    // or not that window has grown to the new scale yet.
    constexpr int kWidth = 230;
    PulseLogo* logo = make(kWidth);
    testsupport::pumpEvents(20);
    const auto shown = [&](bool direct) {
        {
            wxClientDC dc(logo);
            logo->PaintTo(dc, 0.0, direct);
        }
        gdk_display_sync(display);
        return paintprobe::devicePixels(logo);
    };
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        if (scale != 1)
            gdk_x11_display_set_window_scale(display, scale);
        const wxImage kept = shown(false);
        const wxImage direct = shown(true);
        ASSERT_EQ(kept.GetSize(), wxSize(kWidth * scale, 74 * scale)) << "the window did not take the new scale";
        const int monoLeft = (kWidth - 16 - logo->MonogramSize().x - 2) * scale;
        EXPECT_LE(differenceOf(kept, direct, monoLeft).monogram, 2)
            << "the monogram is not drawn as sharp as its direct drawing";
    }
    logo->Destroy();
}

// While its top-level window is off the screen the logo's timer stands still
// (GTK tells the child nothing: it is still "shown"); back on the screen it
// runs again with the pulse at its peak. Minimising and workspaces need a
// window manager: openbox on the test's display.
TEST_F(PulseLogoTest, TimerStandsStillWhileTheTopLevelIsOffTheScreen)
{
    const std::string openbox = testsupport::findOnPath("openbox");
    if (openbox.empty())
        GTEST_SKIP() << "openbox is not installed";
    testsupport::ScratchFolder scratch;
    testsupport::WindowManager wm(openbox, scratch.path().string());
    ASSERT_TRUE(wm.IsRunning()) << "openbox did not start";
    // A top-level of its own, made while the window manager runs.
    auto* top = new wxFrame(nullptr, wxID_ANY, "logo", wxPoint(60, 60), wxSize(400, 200));
    auto* logo = new PulseLogo(top);
    top->Show();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return top->GetSize() != top->GetClientSize(); }))
        << "the window manager never framed the window";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return logo->IsAnimating(); }));

    const auto toDesktop = [&](int desktop) { testsupport::moveToWorkspace(top, desktop); };
    struct Case {
        const char* what;
        std::function<void()> leave;
        std::function<void()> back;
    };
    const Case cases[] = {
        {"minimised", [&] { top->Iconize(true); }, [&] { top->Iconize(false); }},
        {"on another workspace", [&] { toDesktop(1); }, [&] { toDesktop(0); }},
        {"hidden", [&] { top->Hide(); }, [&] { top->Show(); }},
    };
    for (const Case& c : cases) {
        c.leave();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !logo->IsAnimating(); })) << c.what;
        EXPECT_TRUE(logo->IsShown()) << c.what;
        // Showing the logo itself meanwhile does not start it either.
        logo->Hide();
        logo->Show();
        EXPECT_FALSE(logo->IsAnimating()) << c.what;
        paintprobe::PaintCounter paints(logo);
        wxMilliSleep(300);
        testsupport::pumpEvents();
        EXPECT_EQ(paints.count, 0) << c.what << ": painted while off the screen";
        EXPECT_GE(logo->SecondsSinceStart(), 0.3) << c.what;

        c.back();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return logo->IsAnimating(); })) << c.what;
        EXPECT_LT(logo->SecondsSinceStart(), 0.3) << c.what << ": the pulse starts again at its peak";
        EXPECT_TRUE(testsupport::pumpUntil([&] { return paints.count > 1; })) << c.what << ": frames again";
    }
    top->Destroy();
    testsupport::pumpEvents();
}

TEST_F(PulseLogoTest, Screenshots)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        panel->SetBackgroundColour(theme().sidebarBackground());
        PulseLogo* logo = make();
        logo->SetPosition(wxPoint(0, 10));
        PulseLogo* second = make();
        second->SetPosition(wxPoint(0, 100));
        testsupport::pumpEvents();
        wxMilliSleep(900); // the head half-way back
        testsupport::pumpEvents();
        const std::string name = themeIndex == controltest::kDarkTheme ? "pulse_logo_dark" : "pulse_logo_light";
        const std::string path = testsupport::saveScreenshot(frame, name);
        EXPECT_FALSE(path.empty());
        // Beside it, the frame at which the pulse arrives and the monogram glows fully.
        if (!path.empty()) {
            if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
                wxImage::AddHandler(new wxPNGHandler);
            const wxString arrived = wxString::FromUTF8(path.substr(0, path.size() - 4) + "_arrived.png");
            EXPECT_TRUE(paint(logo, 0.0).SaveFile(arrived, wxBITMAP_TYPE_PNG));
        }
        logo->Destroy();
        second->Destroy();
    }
}

} // namespace
