/*
 * Drives a metric card without a user: tests set its contents through its setters, paint it into
 * an image in memory and compare single pixels or areas with colours worked out from the current
 * theme. A fixture builds the card on a panel, sends its animation ticks by hand and supplies the
 * expected accent and blended colours. Layout tests take their coordinates from the geometry
 * functions or from a card of 300 x 200, whereas chart tests draw the chart alone into an image of
 * 200 x 100, so that sample positions can be calculated. The theme has to be chosen before a card
 * is painted and before an expected colour is read. Tests that change the global bloom and border
 * switches hold a guard that puts them back. The last test only saves pictures for people to look
 * at.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/headline_fonts.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/offscreen_paint.h"
#include "ui/controls/scaled_accent.h"
#include "ui/main/card_geometry.h"
#include "ui/main/metric_card.h"

namespace {

using paintprobe::anyNear;
using paintprobe::near;
using paintprobe::pixel;
using ui::MetricCard;

// A negative sample stands for a missing one: the chart draws an error band in its place and no
// line. Real samples in these tests are 0 or more, and 0 is drawn as a value.
constexpr double kGap = -1.0;

// Keeps the global look switches as a test found them.
class LookGuard {
public:
    // Reads the switches when constructed, so a guard has to be declared before the test's first
    // change to them.
    LookGuard()
        : bloom_(appearance::bloomEnabled())
        , bold_(appearance::boldBordersEnabled())
    {
    }
    ~LookGuard()
    {
        // Runs on an early return from a failed assertion too, so a failing test does not pass its
        // look on to the next one.
        appearance::setBloomEnabled(bloom_);
        appearance::setBoldBordersEnabled(bold_);
    }

private:
    bool bloom_;
    bool bold_;
};

// The area must lie wholly inside the image, as GetSubImage demands; a test that derives its
// rectangle from a font height has to leave room for that.
wxImage crop(const wxImage& image, const wxRect& area)
{
    return image.GetSubImage(area);
}

std::vector<double> flat(std::size_t n, double v)
{
    return std::vector<double>(n, v);
}

// Holds what the tests share: the panel and frame come from the base fixture, and the cards are
// children of that panel, so a card a test does not destroy goes with its parent.
class MetricCardTest : public controltest::ControlFixture {
protected:
    void SetUp() override
    {
        // The base has to run first, because choosing the theme below already touches the panel.
        ControlFixture::SetUp();
        useTheme(controltest::kDarkTheme);
    }

    // Hides the base's function of the same name, so that a test changing the theme halfway also
    // gets the matching panel background.
    void useTheme(int index)
    {
        ControlFixture::useTheme(index);
        // The card's corners show the parent, which differs from the card's surface.
        panel->SetBackgroundColour(theme().background());
    }

    // The default size is the one the fixed pixel coordinates in the tests rely on. The minimum
    // size is replaced as well, so a test of the card's own minimum must not use this helper.
    MetricCard* make(const wxString& title = "LATENCY", int kind = 0, wxSize size = wxSize(300, 200))
    {
        auto* card = new MetricCard(panel, title, kind);
        card->SetMinSize(size);
        card->SetSize(10, 10, size.x, size.y);
        return card;
    }

    // Coordinates in the image count from the card's own corner, not from the panel's. The size
    // must be the one the card was made with, so a card of another size needs it passed here too.
    static wxImage paint(MetricCard* card, wxSize size = wxSize(300, 200))
    {
        return paintprobe::paintOffscreen(size.x, size.y, [&](wxDC& dc) { card->PaintTo(dc); });
    }

    // The chart alone, drawn over the theme's surface into (0, 0, width, height).
    wxImage chart(MetricCard* card, int width, int height, bool bloom)
    {
        // Bloom is an argument here, so the chart tests need not change the global switch. The
        // graphics context ends with the lambda, which makes it finish its drawing before the
        // pixels are read.
        return paintprobe::paintOffscreen(width, height, [&](wxDC& dc) {
            dc.SetBackground(wxBrush(theme().surface()));
            dc.Clear();
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            card->DrawChart(gc.get(), 0, 0, width, height, 1, bloom);
        });
    }

    // One tick of the flip animation, as its timer would send it.
    static void tick(MetricCard* card)
    {
        // ProcessEvent runs the card's handler before it returns. As long as a test does not pump
        // events, the real timer cannot add ticks of its own and the count stays exact.
        wxTimer source;
        wxTimerEvent event(source);
        card->GetEventHandler()->ProcessEvent(event);
    }

    // The limit of 100 turns a flip that does not end into a failed comparison instead of a
    // hanging test; a whole flip takes 14.
    static int ticksUntilStill(MetricCard* card)
    {
        int ticks = 0;
        while (card->IsTurning() && ticks < 100) {
            tick(card);
            ++ticks;
        }
        return ticks;
    }

    // Looked up at each call, so the expected colours follow a change of theme within a test.
    const appearance::Theme& theme() const { return *appearance::currentTheme(); }
    wxColour accent(int kind = 0) const { return ui::scaledAccent(theme(), kind); }
    // ChangeLightness leaves a colour alone at 100. The 135 of a dark theme makes the accent
    // lighter, while the 80 of a light theme makes it darker, despite the name: in both cases it
    // moves away from the surface.
    wxColour lightenedAccent(int kind = 0) const
    {
        return accent(kind).ChangeLightness(theme().isDark() ? 135 : 80);
    }
    // The colour that results from painting over an opaque one with the given alpha, where adding
    // 127 rounds to the nearest whole number. For example, 200 over 100 at alpha 64 is (12800 +
    // 19100 + 127) / 255, which gives 125.
    static wxColour blend(const wxColour& under, const wxColour& over, int alpha)
    {
        const auto channel = [&](unsigned char u, unsigned char o) {
            return static_cast<unsigned char>((o * alpha + u * (255 - alpha) + 127) / 255);
        };
        return wxColour(channel(under.Red(), over.Red()), channel(under.Green(), over.Green()),
                        channel(under.Blue(), over.Blue()));
    }
};

TEST_F(MetricCardTest, Construction)
{
    MetricCard* card = make("UPTIME", 2);
    EXPECT_EQ(MetricCard::MinimumSize, wxSize(284, 189));
    EXPECT_EQ(card->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_EQ(card->GetName(), "panel");
    EXPECT_TRUE(card->HasFlag(wxTAB_TRAVERSAL));
    EXPECT_TRUE(card->HasFlag(wxFULL_REPAINT_ON_RESIZE));
    EXPECT_EQ(card->GetTitle(), "UPTIME");
    EXPECT_EQ(card->GetColourKind(), 2);
    EXPECT_TRUE(card->GetValue().empty());
    EXPECT_TRUE(card->GetDetail().empty());
    EXPECT_FALSE(card->IsProgressVisible());
    EXPECT_EQ(card->GetProgressOrientation(), wxHORIZONTAL);
    EXPECT_DOUBLE_EQ(card->GetAxisCurve(), 10.0);
    EXPECT_FALSE(card->IsTurning());
    EXPECT_FALSE(card->GetCursor().IsOk());
    // Built without the helper, which would have overwritten the minimum size that the constructor
    // sets.
    auto* fresh = new MetricCard(panel, "X", 0);
    EXPECT_EQ(fresh->GetMinSize(), fresh->FromDIP(MetricCard::MinimumSize));
}

TEST_F(MetricCardTest, SettersStoreAndClamp)
{
    MetricCard* card = make();
    struct Case {
        double fraction;
        int orientation;
        double stored;
    };
    // Fractions are held to 0 to 1, but the orientation is not checked: 12345 comes back as it
    // went in.
    const Case cases[] = {{1.7, wxHORIZONTAL, 1.0}, {0.49, wxVERTICAL, 0.49}, {-0.2, wxHORIZONTAL, 0.0},
                          {0.3, 12345, 0.3}};
    for (const Case& c : cases) {
        card->SetProgress(c.fraction, c.orientation);
        EXPECT_DOUBLE_EQ(card->GetProgress(), c.stored) << c.fraction;
        EXPECT_EQ(card->GetProgressOrientation(), c.orientation) << "stored unchanged";
        EXPECT_TRUE(card->IsProgressVisible());
    }

    // Mode 1 makes the axis linear (curve 0); the other modes tried, even -1, give the curve of
    // 10. Going to 1 twice shows that the mode can be changed back and forth.
    const std::pair<int, double> modes[] = {{1, 0.0}, {0, 10.0}, {2, 10.0}, {1, 0.0}, {-1, 10.0}};
    for (const auto& [mode, curve] : modes) {
        card->SetAxisMode(mode);
        EXPECT_DOUBLE_EQ(card->GetAxisCurve(), curve) << mode;
    }

    // The failing count of 1 is set first so that the last check means something: SetUnavailable
    // has to reset it to 0, not merely leave it.
    card->SetValue("timeout", "5000 ms", 1);
    card->SetUnavailable("no adapter");
    EXPECT_EQ(card->GetValue(), "Unavailable");
    EXPECT_EQ(card->GetDetail(), "no adapter");
    EXPECT_EQ(card->GetFailing(), 0);
}

TEST_F(MetricCardTest, RepaintsExceptForAnUnchangedTitle)
{
    MetricCard* card = make("Web");
    card->SetValue("12 ms", "detail", 0);
    testsupport::pumpEvents();
    // Attached only after the pump above, since the paints still due from creating and filling the
    // card would otherwise be counted.
    paintprobe::PaintCounter paints(card);

    card->SetTitle("Web");
    testsupport::pumpEvents();
    EXPECT_EQ(paints.count, 0) << "the same title";

    card->SetTitle("web"); // case-sensitive
    testsupport::pumpEvents();
    EXPECT_GT(paints.count, 0);
    EXPECT_EQ(card->GetTitle(), "web");

    paints.count = 0;
    card->SetValue("12 ms", "detail", 0); // unchanged texts repaint all the same
    testsupport::pumpEvents();
    EXPECT_GT(paints.count, 0);
}

TEST_F(MetricCardTest, FlipTicksAndReverses)
{
    MetricCard* card = make();
    card->Highlight();
    EXPECT_TRUE(card->IsTurning());
    // From the front face at 0 to the back face at 1. The exact comparison below requires the last
    // tick to land on 1.0 itself, not on a sum of steps close to it.
    EXPECT_EQ(ticksUntilStill(card), 14);
    EXPECT_EQ(card->GetFlip(), 1.0);

    // Four ticks towards the front leave the card in mid-turn. Turning round there takes the same
    // four ticks back, not a fresh run of 14.
    card->Unhighlight();
    for (int i = 0; i < 4; ++i)
        tick(card);
    EXPECT_TRUE(card->IsTurning());
    card->Highlight(); // back towards the back face from where it stands
    EXPECT_EQ(ticksUntilStill(card), 4);
    EXPECT_EQ(card->GetFlip(), 1.0);

    // Highlighting a card that is already turned over settles at once.
    card->Highlight();
    // Highlight starts the animation even with nothing left to turn, so the card counts as turning
    // until one tick finds it at its end.
    EXPECT_EQ(ticksUntilStill(card), 1);
    EXPECT_EQ(card->GetFlip(), 1.0);
}

// The other flip tests send ticks by hand; this one lets the event loop deliver them, so it fails
// if the timer is not started or not connected. The bound of 400 rounds keeps it from hanging.
TEST_F(MetricCardTest, FlipRunsOnItsTimer)
{
    MetricCard* card = make();
    card->Highlight();
    for (int i = 0; i < 400 && card->IsTurning(); ++i)
        testsupport::pumpEvents(1);
    EXPECT_FALSE(card->IsTurning());
    EXPECT_EQ(card->GetFlip(), 1.0);
}

TEST_F(MetricCardTest, DestroyedMidTurn)
{
    MetricCard* card = make();
    card->Highlight();
    tick(card);
    // Destroying a child window deletes it at once, here while the flip is still under way.
    // Pumping afterwards gives a leftover timer event the time to arrive.
    card->Destroy();
    // The timer must not tick a card that is gone (the sanitiser would tell).
    testsupport::pumpEvents(20);
}

TEST_F(MetricCardTest, Clicks)
{
    MetricCard* card = make();
    EXPECT_FALSE(controltest::release(card, 100, 100)) << "without a callback: skipped, nothing else";

    int clicks = 0;
    card->SetOnClick([&] { ++clicks; });
    EXPECT_TRUE(card->GetCursor().IsOk()) << "the hand cursor";
    // The release is skipped with a callback as it is without one, so the result is false both
    // times and only the counter shows that the click was taken.
    EXPECT_FALSE(controltest::release(card, 100, 100));
    EXPECT_EQ(clicks, 1);

    // A click in mid-turn is dropped, not kept for later: after the flip has ended, one more
    // release brings the count to 2, not 3.
    card->Highlight();
    EXPECT_FALSE(controltest::release(card, 100, 100));
    EXPECT_EQ(clicks, 1) << "ignored while turning";
    ticksUntilStill(card);
    controltest::release(card, 100, 100);
    EXPECT_EQ(clicks, 2) << "the back face takes clicks";

    // An empty function takes the callback away again, and the hand cursor with it.
    card->SetOnClick({});
    EXPECT_FALSE(card->GetCursor().IsOk());
    controltest::release(card, 100, 100);
    EXPECT_EQ(clicks, 2);
}

TEST_F(MetricCardTest, FrontFaceOfANewCard)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        MetricCard* card = make();
        const wxImage image = paint(card);
        EXPECT_TRUE(near(pixel(image, 1, 1), theme().background(), 0)) << "corner shows the parent";
        EXPECT_TRUE(near(pixel(image, 150, 100), theme().surface(), 0));
        // Small text is mostly blended edge pixels, hence the wide tolerance of 40, whereas plain
        // areas are compared exactly.
        EXPECT_TRUE(anyNear(image, wxRect(26, 26, 90, 12), accent(), 40)) << "title";
        // No bar, no chart: everything below the text block is plain surface.
        EXPECT_EQ(paintprobe::countUnlike(crop(image, wxRect(20, 80, 260, 100)), theme().surface(), 2), 0);
        card->Destroy();
    }
}

// A title is drawn whole, but one wider than the card ends at the text
// area's edge: the card's right padding, border and what lies beyond look
// as they do under a short title.
TEST_F(MetricCardTest, ALongTitleStaysInsideTheCard)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        MetricCard* shortTitle = make("WEB");
        MetricCard* longTitle = make("INTRANET PORTAL BEHIND THE OFFICE VPN GATEWAY AND TWO PROXIES");
        // The text area ends at x 274 (26 + 248), so this strip begins 6 px beyond it and runs to
        // the image's edge. It holds border and margin, which is why the short title's card serves
        // as the reference and not one plain colour.
        const wxRect rightOfText(280, 20, 20, 24);
        const wxImage expected = crop(paint(shortTitle), rightOfText);
        const wxImage actual = crop(paint(longTitle), rightOfText);
        int different = 0;
        for (int y = 0; y < rightOfText.height; ++y)
            for (int x = 0; x < rightOfText.width; ++x)
                different += pixel(actual, x, y) != pixel(expected, x, y);
        EXPECT_EQ(different, 0);
        // Without this check, a title cut off far too early, or not drawn at all, would pass the
        // comparison above.
        EXPECT_TRUE(anyNear(paint(longTitle), wxRect(200, 26, 70, 12), accent(), 40)) << "the title reaches the edge";
        shortTitle->Destroy();
        longTitle->Destroy();
    }
}

TEST_F(MetricCardTest, ValueColours)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        MetricCard* card = make();
        const wxRect valueArea(26, 36, 120, 34);
        // Only a failing value of exactly 1 gives the error colour; 2 and -1 are drawn like 0.
        // Both colours are looked for each time, so a value drawn in neither is noticed as well.
        const struct {
            int failing;
            bool error;
        } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
        for (const auto& c : cases) {
            card->SetValue("888", "", c.failing);
            const wxImage image = paint(card);
            EXPECT_EQ(anyNear(image, valueArea, theme().error(), 12), c.error) << c.failing;
            EXPECT_EQ(anyNear(image, valueArea, lightenedAccent(), 12), !c.error) << c.failing;
        }
        card->Destroy();
    }
}

TEST_F(MetricCardTest, ValueFontFallsToItsSmallestSize)
{
    // Needed for measuring only; nothing is drawn on it, so its size does not matter.
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC dc(bitmap);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    ASSERT_TRUE(gc);
    const wxString wide(wxUniChar('W'), 80);
    // Sizes run from 20 down to 11 points. Eighty wide letters do not fit into 200 px even at 11,
    // and 11 is still the answer. An empty text keeps 20, and so does a width of 0, which does not
    // run down to the smallest size.
    EXPECT_EQ(ui::fitValueFont(*gc, wide, 200), appearance::headlineFont(11, 700));
    EXPECT_EQ(ui::fitValueFont(*gc, "12 ms", 200), appearance::headlineFont(20, 700));
    EXPECT_EQ(ui::fitValueFont(*gc, "", 1), appearance::headlineFont(20, 700));
    EXPECT_EQ(ui::fitValueFont(*gc, wide, 0), appearance::headlineFont(20, 700));
    // In between, the size shrinks with the room.
    const wxFont middle = ui::fitValueFont(*gc, "1234567890", 120);
    EXPECT_LT(middle.GetPointSize(), 20);
    EXPECT_GE(middle.GetPointSize(), 11);
}

TEST_F(MetricCardTest, ProgressSegments)
{
    // Horizontal bar: 28 segments in (26, 160, 248, 14).
    const ui::CardFrame f = ui::cardFrame(300, 200, 1, true);
    const wxRect2DDouble bar = ui::cardContentLayout(f, 1, 0, 0, true, false).hbar;
    // 28 segments have 27 gaps of 2 px between them, 54 in all, so a segment is (248 - 54) / 28 or
    // about 6.9 px wide. The centre of segment 14 is then at x 154.
    const double segment = (bar.m_width - 54) / 28;
    const auto centre = [&](int j) {
        return wxPoint(static_cast<int>(bar.m_x + j * (segment + 2) + segment / 2),
                       static_cast<int>(bar.m_y + bar.m_height / 2));
    };
    for (bool bloom : {true, false}) {
        LookGuard look;
        appearance::setBloomEnabled(bloom);
        MetricCard* card = make();
        // 0.49 of 28 is 13.72, which fills 14 segments; 1.7 and -0.2 are first held to 1 and 0.
        const struct {
            double fraction;
            int filled;
        } cases[] = {{1.7, 28}, {0.49, 14}, {-0.2, 0}};
        for (const auto& c : cases) {
            card->SetProgress(c.fraction, wxHORIZONTAL);
            const wxImage image = paint(card);
            // Both ends, and the pair on either side of the edge at 0.49: 13 is the last filled
            // segment there and 14 the first empty one.
            for (int j : {0, 13, 14, 27}) {
                const wxPoint p = centre(j);
                EXPECT_TRUE(near(pixel(image, p.x, p.y), j < c.filled ? accent() : theme().neutral(), 1))
                    << c.fraction << " segment " << j << " bloom " << bloom;
            }
        }
        card->Destroy();
    }
}

TEST_F(MetricCardTest, ShortCardKeepsItsHorizontalBarButNoChart)
{
    // A card of the minimum size whose rows leave the chart less than 28 px.
    const wxSize size = MetricCard::MinimumSize;
    const ui::CardFrame f = ui::cardFrame(size.x, size.y, 1, true);
    const wxRect2DDouble bar = ui::cardContentLayout(f, 1, 0, 0, true, false).hbar;
    MetricCard* card = make("LATENCY", 0, size);
    card->SetValue("12 ms", "HTTPS", 0);
    card->SetRows({{"Address", "192.168.1.20"}, {"Gateway", "192.168.1.1"}});
    card->SetSeries({ChartSeries{flat(20, 5), 0, "", 145}});
    // Between the last row and the bar's glow (8 px above it).
    const wxRect belowRows(26, static_cast<int>(bar.m_y) - 16, 232, 6);

    card->SetProgress(1.0, wxHORIZONTAL);
    const wxImage across = paint(card, size);
    EXPECT_TRUE(near(pixel(across, static_cast<int>(bar.m_x + 3), static_cast<int>(bar.m_y + 7)), accent(), 1));
    // No chart above the bar: neither its grid nor the series.
    EXPECT_EQ(paintprobe::countUnlike(crop(across, belowRows), theme().surface(), 2), 0);

    // The upright bar shares the chart's area and vanishes with it, while the horizontal one has
    // its own place at the bottom. The strip checked below covers that place too, so a fallback to
    // a horizontal bar would show.
    card->SetProgress(1.0, wxVERTICAL);
    const wxImage upright = paint(card, size);
    // Neither the vertical bar (it needs the chart area) nor a horizontal one.
    EXPECT_EQ(paintprobe::countUnlike(crop(upright, wxRect(20, static_cast<int>(bar.m_y) - 4, 244, 18)),
                                      theme().surface(), 2),
              0);
}

TEST_F(MetricCardTest, VerticalBarBesideTheChart)
{
    MetricCard* card = make();
    card->SetSeries({ChartSeries{flat(145, 5), 0, "", 145}});
    card->SetProgress(1.0, wxVERTICAL);
    const wxImage full = paint(card);
    // The bottom segment ends at the content bottom, 174.
    EXPECT_TRUE(near(pixel(full, 33, 173), accent(), 1));
    // At 0 the bar does not disappear: its segments stay, drawn in the neutral colour.
    card->SetProgress(0.0, wxVERTICAL);
    const wxImage empty = paint(card);
    EXPECT_TRUE(near(pixel(empty, 33, 173), theme().neutral(), 1));
    // The plot starts 22 px further right: the gap between bar and plot is surface.
    EXPECT_TRUE(near(pixel(empty, 44, 172), theme().surface(), 1));
}

TEST_F(MetricCardTest, BloomAndBoldBorders)
{
    LookGuard look;
    MetricCard* card = make();
    struct Case {
        bool bloom, bold;
    };
    // The four pairs show that the switches do not affect each other: bloom tints the margin but
    // not the surface inside a thin outline, and the border's width leaves the margin alone.
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        appearance::setBloomEnabled(c.bloom);
        appearance::setBoldBordersEnabled(c.bold);
        const wxImage image = paint(card);
        // The outline: 2 px (12 and 13) bold, 1 px (12) thin.
        EXPECT_TRUE(near(pixel(image, 12, 100), accent(), 2)) << c.bloom << c.bold;
        EXPECT_TRUE(near(pixel(image, 13, 100), c.bold ? accent() : theme().surface(), 2)) << c.bloom << c.bold;
        // The glow tints the margin around the card.
        EXPECT_EQ(near(pixel(image, 8, 100), theme().background(), 1), !c.bloom) << c.bloom << c.bold;
    }
}

TEST_F(MetricCardTest, TurningOver)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        MetricCard* card = make("WEB SERVER");
        // Value and full bar put plenty of accent on the front, so that its absence from the back
        // face says something.
        card->SetValue("12 ms", "HTTPS", 0);
        card->SetProgress(1.0, wxHORIZONTAL);
        card->Highlight();
        for (int i = 0; i < 6; ++i)
            tick(card);
        // Six ticks in, the front is squeezed to 20 % about the middle line.
        const wxImage squeezed = paint(card);
        // The face shrinks in height, not in width: 20 % of 200 px about y 100 is y 80 to 120. The
        // point at y 60 therefore shows the parent, and the outline is looked for within those 40
        // rows.
        EXPECT_TRUE(near(pixel(squeezed, 150, 60), theme().background(), 0));
        EXPECT_TRUE(near(pixel(squeezed, 150, 100), theme().surface(), 0));
        EXPECT_TRUE(anyNear(squeezed, wxRect(12, 80, 276, 40), accent(), 2));

        tick(card); // past half a turn: the back face
        const wxImage back = paint(card);
        EXPECT_FALSE(anyNear(back, wxRect(0, 0, 300, 200), accent(), 6)) << "no accent, no glow";
        EXPECT_TRUE(near(pixel(back, 150, 60), theme().background(), 0));
        ticksUntilStill(card);
        const wxImage still = paint(card);
        EXPECT_FALSE(anyNear(still, wxRect(0, 0, 300, 200), accent(), 6));
        EXPECT_TRUE(near(pixel(still, 60, 40), theme().surface(), 0));
        EXPECT_TRUE(near(pixel(still, 1, 1), theme().background(), 0));
        EXPECT_TRUE(anyNear(still, wxRect(100, 90, 100, 20), theme().mutedText(), 40)) << "the title, centred";
        card->Destroy();
    }
}

TEST_F(MetricCardTest, RowsStopAtTheirLimit)
{
    MetricCard* card = make();
    card->SetRows({{"Available", "97 %"}, {"Timeouts", "3"}, {"Refused", "0"}, {"Errors", "1"}});
    wxBitmap bitmap(300, 200, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(theme().surface()));
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    // The font the rows are expected to use: the results below are worked out from its line
    // height.
    gc->SetFont(appearance::uiFont(8, 400), *wxBLACK);
    wxDouble lw = 0;
    wxDouble lh = 0;
    gc->GetTextExtent("Available", &lw, &lh);
    // DrawRows returns where the next row would start, one line height and 6 px further for each
    // row drawn.
    EXPECT_DOUBLE_EQ(card->DrawRows(*gc, 10, 0, 290, 1000), 4 * (lh + 6));
    // The limit applies to a row's text, not to the gap after it. With a line height of 12 the
    // limit is 30: the second row covers 18 to 30 and just fits, the third would end at 48, and
    // the result is 36, beyond the limit.
    EXPECT_DOUBLE_EQ(card->DrawRows(*gc, 10, 0, 290, 2 * lh + 6), 2 * (lh + 6));
    EXPECT_DOUBLE_EQ(card->DrawRows(*gc, 10, 50, 290, 50 + lh - 1), 50) << "not even the first";
    EXPECT_DOUBLE_EQ(make()->DrawRows(*gc, 0, 33, 100, 1000), 33) << "no rows";
    // The context draws through the device context, so it has to go before the bitmap is taken out
    // of that.
    gc.reset();
    dc.SelectObject(wxNullBitmap);

    // Drawn with the limit at two rows: nothing shows below the second.
    const wxImage image = paintprobe::paintOffscreen(300, 200, [&](wxDC& target) {
        target.SetBackground(wxBrush(theme().surface()));
        target.Clear();
        std::unique_ptr<wxGraphicsContext> g(wxGraphicsContext::CreateFromUnknownDC(target));
        card->DrawRows(*g, 10, 0, 290, 2 * lh + 6);
    });
    EXPECT_GT(paintprobe::countUnlike(crop(image, wxRect(0, 0, 300, static_cast<int>(2 * lh + 6))),
                                      theme().surface(), 8), 0);
    // Starts one pixel below the limit. The rectangle is 100 px high and must still end within the
    // image's 200.
    EXPECT_EQ(paintprobe::countUnlike(crop(image, wxRect(0, static_cast<int>(2 * lh + 7), 300, 100)),
                                      theme().surface(), 2), 0);
}

TEST_F(MetricCardTest, LegendOrder)
{
    useTheme(controltest::kLightTheme); // the default theme: a colour per kind
    MetricCard* card = make("TRAFFIC");
    // The series have no samples, so what the legend shows can come only from their labels and
    // colour kinds.
    card->SetSeries({ChartSeries{{}, 0, "Download", 60}, ChartSeries{{}, 2, "", 60},
                     ChartSeries{{}, 1, "Upload", 60}});
    const wxImage image = paintprobe::paintOffscreen(300, 20, [&](wxDC& dc) {
        dc.SetBackground(wxBrush(theme().surface()));
        dc.Clear();
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
        card->DrawLegend(*gc, 300, 2);
    });
    // Scans column by column from the left and gives the first x with the colour, or -1 if it is
    // nowhere.
    const auto firstColumnOf = [&](const wxColour& colour) {
        for (int x = 0; x < image.GetWidth(); ++x)
            for (int y = 0; y < image.GetHeight(); ++y)
                if (near(pixel(image, x, y), colour, 2))
                    return x;
        return -1;
    };
    const int download = firstColumnOf(accent(0));
    const int upload = firstColumnOf(accent(1));
    // Asserted before the order is compared: a download entry that is not there would give -1 and
    // pass as standing further left.
    ASSERT_GE(download, 0);
    ASSERT_GE(upload, 0);
    EXPECT_LT(download, upload) << "the second labelled series stands rightmost";
    EXPECT_EQ(firstColumnOf(accent(2)), -1) << "an unlabelled series has no entry";
}

TEST_F(MetricCardTest, ChartWithoutSeriesDrawsNothing)
{
    MetricCard* card = make();
    card->SetValueFormatter([](double v) { return wxString::Format("%g", v); });
    EXPECT_EQ(paintprobe::countUnlike(chart(card, 200, 100, true), theme().surface(), 0), 0);
    // Nor without a context.
    card->SetSeries({ChartSeries{flat(5, 1), 0, "", 5}});
    card->DrawChart(nullptr, 0, 0, 200, 100, 1, true);
}

TEST_F(MetricCardTest, ChartLinesFillsAndGaps)
{
    MetricCard* card = make();
    // Sample 70, the middle of the gap, is at x 97; the gap runs from x 83 to 111, and the points
    // at 78 and 120 lie clear of it on either side.
    card->SetAxisMode(1); // linear: sample i of 145 at x = 200 i / 144
    const wxColour colour = accent();
    const wxColour band = blend(theme().surface(), theme().error(), 52);
    // The strip is painted over the band, not straight on the surface, so its colour has to be
    // worked out from the band's.
    const wxColour strip = blend(band, theme().error(), 235);

    // Samples of 30 under a top of 40 (one 40 sets it): the line at y = 25.
    std::vector<double> values = flat(145, 30);
    // The highest sample sets the scale: 100 * (1 - 30 / 40) puts the others at y 25. It stands at
    // the far left, away from the points that are checked.
    values[0] = 40;
    for (std::size_t i = 60; i <= 80; ++i)
        values[i] = kGap;
    card->SetSeries({ChartSeries{values, 0, "", 145}});
    const wxImage plain = chart(card, 200, 100, false);
    EXPECT_TRUE(anyNear(plain, wxRect(30, 24, 3, 2), colour, 3)) << "line";
    EXPECT_TRUE(near(pixel(plain, 30, 60), blend(theme().surface(), colour, 64), 3)) << "area under the line";
    EXPECT_TRUE(near(pixel(plain, 30, 20), theme().surface(), 0)) << "nothing above it";
    EXPECT_TRUE(near(pixel(plain, 97, 40), band, 3)) << "the gap's band, with no area under it";
    EXPECT_TRUE(near(pixel(plain, 97, 98), strip, 3)) << "the strip along the bottom";
    EXPECT_TRUE(near(pixel(plain, 78, 40), blend(theme().surface(), colour, 64), 3)) << "before the band";
    EXPECT_TRUE(near(pixel(plain, 120, 40), blend(theme().surface(), colour, 64), 3)) << "after the band";
    // y 50 is a grid line, and the expected colour depends on the order of drawing: first the
    // grid, then the area over it. The points at y 20, 40 and 60 avoid the grid lines.
    EXPECT_TRUE(near(pixel(plain, 30, 50), blend(theme().neutral(), colour, 64), 3)) << "grid under the area";

    const wxImage glowing = chart(card, 200, 100, true);
    EXPECT_FALSE(near(pixel(glowing, 30, 20), theme().surface(), 2)) << "the glow above the line";
    EXPECT_TRUE(anyNear(glowing, wxRect(30, 24, 3, 2), colour, 3));
}

TEST_F(MetricCardTest, ChartEdgeSeries)
{
    MetricCard* card = make();
    card->SetAxisMode(1);
    const wxColour colour = accent();
    const wxColour band = blend(theme().surface(), theme().error(), 52);

    // All missing: one band from the oldest to the newest sample, no line.
    card->SetSeries({ChartSeries{flat(145, kGap), 0, "", 145}});
    const wxImage missing = chart(card, 200, 100, true);
    for (int x : {3, 97, 196})
        EXPECT_TRUE(near(pixel(missing, x, 40), band, 3)) << x;
    // The search stops at y 95 to leave out the strip along the bottom.
    EXPECT_FALSE(anyNear(missing, wxRect(0, 0, 200, 95), colour, 20));

    // One missing sample: 1.5 px at the right edge.
    card->SetSeries({ChartSeries{{kGap}, 0, "", 145}});
    const wxImage one = chart(card, 200, 100, true);
    // The band starts at x 198.5, so pixel 198 is only partly covered, hence the wide tolerance;
    // 197 must be untouched.
    EXPECT_TRUE(near(pixel(one, 198, 40), blend(theme().surface(), theme().error(), 52), 40));
    EXPECT_TRUE(near(pixel(one, 197, 40), theme().surface(), 0));

    // One sample: nothing but the grid.
    card->SetSeries({ChartSeries{{5}, 0, "", 145}});
    EXPECT_FALSE(anyNear(chart(card, 200, 100, true), wxRect(150, 0, 50, 100), colour, 30));

    // All 0: the line along the bottom edge.
    card->SetSeries({ChartSeries{flat(145, 0), 0, "", 145}});
    const wxImage zero = chart(card, 200, 100, false);
    EXPECT_TRUE(anyNear(zero, wxRect(30, 98, 3, 2), colour, 3));
    EXPECT_TRUE(near(pixel(zero, 30, 60), theme().surface(), 0));

    // A lone sample between gaps: a dot of radius 2.2 at (200 * 100 / 144, 100 * (1 - 5 / 6)).
    std::vector<double> lone = flat(145, kGap);
    // The top of the scale is 6 for a highest sample of 5, where the earlier series with 40 had
    // its top at 40. That gives the dot's y of about 16.7, and its x is about 138.9.
    lone[100] = 5;
    card->SetSeries({ChartSeries{lone, 0, "", 145}});
    const wxImage dot = chart(card, 200, 100, false);
    EXPECT_TRUE(near(pixel(dot, 138, 16), colour, 30));
    EXPECT_FALSE(anyNear(dot, wxRect(100, 10, 30, 14), colour, 30)) << "no line to it";

    // Ten samples of a window of 145 on the compressed axis: the right 42 %.
    card->SetAxisMode(0);
    // On a linear axis these ten samples would take up only 9 / 144 of the width, 12.5 px, and x
    // 125 would be empty. The area found there shows that the curve gives recent samples more
    // room.
    card->SetSeries({ChartSeries{flat(10, 5), 0, "", 145}});
    const wxImage young = chart(card, 200, 100, false);
    EXPECT_TRUE(near(pixel(young, 80, 60), theme().surface(), 0)) << "left of the oldest sample (x 115)";
    EXPECT_TRUE(near(pixel(young, 125, 60), blend(theme().surface(), colour, 64), 3));
}

TEST_F(MetricCardTest, ChartValueLabels)
{
    MetricCard* card = make();
    // Low samples but the newest: the grid's upper rows stay clear of the area.
    std::vector<double> values = flat(145, 1);
    // The newest sample alone sets the top to 40, so the others run at y 97.5 and leave the point
    // at (5, 25) to the grid.
    values.back() = 40;
    card->SetSeries({ChartSeries{values, 0, "", 145}});
    const wxImage bare = chart(card, 200, 100, false);
    EXPECT_TRUE(near(pixel(bare, 5, 25), theme().neutral(), 3)) << "without labels the grid starts at the left";

    card->SetValueFormatter([](double v) { return wxString::Format("%g ms", v); });
    const wxImage labelled = chart(card, 200, 100, false);
    EXPECT_TRUE(near(pixel(labelled, 5, 25), theme().surface(), 0)) << "the plot moved right";
    // Labels on the top, middle and bottom lines only.
    const auto inkIn = [&](int top, int height) {
        return paintprobe::countUnlike(crop(labelled, wxRect(0, top, 24, height)), theme().surface(), 30);
    };
    EXPECT_GT(inkIn(0, 10), 0);
    EXPECT_GT(inkIn(45, 10), 0);
    EXPECT_GT(inkIn(90, 10), 0);
    EXPECT_EQ(inkIn(21, 8), 0);
    EXPECT_EQ(inkIn(71, 8), 0);
}

TEST_F(MetricCardTest, Screenshots)
{
    // Nothing is compared with a stored picture: the test fails only if a screenshot cannot be
    // saved.
    LookGuard look;
    frame->SetSize(960, 590);
    panel->SetSize(frame->GetClientSize());
    const auto latency = [] {
        std::vector<double> v;
        // Samples 5, 42, 79 and 116 are missing. The others lie between 8 and 36, so the wave
        // itself cannot go below 0 and be taken for a gap.
        for (int i = 0; i < 145; ++i)
            v.push_back(i % 37 == 5 ? kGap : 20 + 12 * std::sin(i / 7.0) + (i % 5));
        return v;
    };
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        std::vector<MetricCard*> cards;
        // Moves the card from the place where the helper puts every new one, and remembers it, so
        // that it can be destroyed before the next theme's cards take the same places.
        const auto place = [&](MetricCard* card, int x, int y) {
            card->SetPosition(wxPoint(x, y));
            cards.push_back(card);
            return card;
        };
        MetricCard* uptime = place(make("UPTIME" + titleSeparator() + "24 HOURS", cardColourKind(0), {330, 300}), 10, 10);
        // The sample figures agree with each other: 1436 of 1446 is 99.31 %, and the rows below
        // account for the other 10 as 7 + 2 + 1.
        uptime->SetValue("99.31 %", "1436 of 1446 probes answered", 0);
        uptime->SetRows({{"Timeouts", "7"}, {"Refused", "2"}, {"Errors", "1"}});
        uptime->SetProgress(0.9931, wxHORIZONTAL);
        uptime->SetSeries({ChartSeries{latency(), cardColourKind(0), "", 145}});

        MetricCard* web = place(make("WEB" + titleSeparator() + "HTTPS 443", cardColourKind(1)), 350, 10);
        web->SetValue("24 ms", "Available" + titleSeparator() + "checked 12 s ago", 0);
        web->SetSeries({ChartSeries{latency(), cardColourKind(1), "", 145}});
        web->SetValueFormatter([](double v) { return wxString::Format("%g ms", v); });

        MetricCard* failing = place(make("MAIL" + titleSeparator() + "SMTP 25", cardColourKind(2)), 660, 10);
        failing->SetValue("Timeout", "No answer within 5000 ms", 1);
        std::vector<double> broken = latency();
        // The newest 25 samples are missing, so the error band reaches the right edge, to go with
        // the failing value.
        for (std::size_t i = 120; i < 145; ++i)
            broken[i] = kGap;
        failing->SetSeries({ChartSeries{broken, cardColourKind(2), "", 145}});

        MetricCard* traffic = place(make("ETH0" + titleSeparator() + "TRAFFIC", 0, {330, 250}), 10, 320);
        traffic->SetValue("1.2 MB/s", "Down 1.2 MB/s" + titleSeparator() + "Up 96 KB/s", 0);
        std::vector<double> down;
        std::vector<double> up;
        for (int i = 0; i < 60; ++i) {
            down.push_back(800 + 500 * std::sin(i / 5.0));
            up.push_back(100 + 60 * std::cos(i / 4.0));
        }
        traffic->SetSeries({ChartSeries{down, 0, "Download", 60}, ChartSeries{up, 1, "Upload", 60}});
        traffic->SetValueFormatter([](double v) { return wxString::Format("%g KB/s", v); });
        traffic->SetProgress(0.4, wxVERTICAL);

        MetricCard* back = place(make("DNS" + titleSeparator() + "UDP 53", 1), 350, 230);
        back->SetValue("8 ms", "Available", 0);
        back->Highlight();
        // Finishes the flip by hand, so that the picture shows the whole back face and not a
        // squeezed one.
        ticksUntilStill(back);

        MetricCard* shortCard = place(make("ADAPTER", 2, MetricCard::MinimumSize), 660, 230);
        shortCard->SetValue("192.168.1.20", "eth0" + titleSeparator() + "1 Gbit/s", 0);
        shortCard->SetRows({{"Gateway", "192.168.1.1"}, {"Mask", "255.255.255.0"}});
        shortCard->SetSeries({ChartSeries{latency(), 2, "", 145}});
        shortCard->SetProgress(0.6, wxHORIZONTAL);


        const std::string base = themeIndex == controltest::kDarkTheme ? "metric_card_dark" : "metric_card_light";
        // Set directly before the picture is taken, as painting reads the switches: the same cards
        // serve for both looks.
        appearance::setBloomEnabled(true);
        appearance::setBoldBordersEnabled(true);
        EXPECT_FALSE(testsupport::saveScreenshot(frame, base).empty());
        appearance::setBloomEnabled(false);
        appearance::setBoldBordersEnabled(false);
        EXPECT_FALSE(testsupport::saveScreenshot(frame, base + "_plain").empty());
        appearance::setBloomEnabled(true);
        for (MetricCard* card : cards)
            card->Destroy();
    }
}

} // namespace
