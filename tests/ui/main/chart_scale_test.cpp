#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/scaled_accent.h"
#include "ui/main/chart_scale.h"
#include "ui/main/chart_series.h"
#include "ui/main/result_text.h"

namespace {

using ui::SampleRun;

constexpr double kGap = -1.0;

TEST(ChartScale, NiceCeiling)
{
    struct Case {
        double x, expected;
    };
    const Case cases[] = {
        {0, 1},     {-3, 1},     {1, 1},       {1.1, 1.2},   {1.2, 1.2}, {1.21, 1.5}, {2.5, 2.5},
        {9.25, 10}, {25, 25},    {25.25, 30},  {0.075, 0.08}, {100, 100}, {1000, 1000}, {8.01, 10},
        {0.6, 0.6}, {0.7, 0.8},  {3e6, 3e6},   {45, 50},
        {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(niceCeiling(c.x), c.expected, c.expected * 1e-12) << c.x;
}

TEST(ChartScale, ValueTopFromTheLargestSample)
{
    struct Case {
        std::vector<std::vector<double>> series;
        double top;
    };
    const Case cases[] = {
        {{{37}}, 40},
        {{{100}}, 100},
        {{{101}}, 120},
        {{{0.3}}, 0.32},
        {{{0, 0, 0}}, 1},                 // a largest sample of 0
        {{{kGap, kGap}}, 1},              // all missing
        {{{kGap, 12, -500}}, 12},         // gaps never count: 4 x niceCeiling(3)
        {{{5}, {kGap, 37}}, 40},          // across series
        {{}, 1},
        {{{}}, 1},
    };
    for (const Case& c : cases) {
        std::vector<ChartSeries> series;
        for (const auto& values : c.series)
            series.push_back(ChartSeries{values, 0, "", 145});
        EXPECT_NEAR(ui::chartValueTop(series), c.top, 1e-9) << c.series.size();
    }
}

TEST(ChartScale, ValueY)
{
    struct Case {
        double v, top, y;
    };
    const Case cases[] = {
        {0, 40, 110},   {40, 40, 10},   {20, 40, 60}, {80, 40, 10}, // above the top: pinned
        {-5, 40, 110},  {0, 1, 110},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ui::chartValueY(c.v, c.top, 10, 100), c.y) << c.v;
}

TEST(ChartScale, AxisPosition)
{
    struct Case {
        double a, k, position;
    };
    const Case cases[] = {
        {0, 10, 1},      {1, 10, 0},     {0.1, 10, 0.45}, {0.5, 10, 1 - 5.5 / 6},
        {-0.5, 10, 1},   {3, 10, 0},     // clamped
        {0, 0, 1},       {0.25, 0, 0.75}, {1, 0, 0},
        {9.0 / 144, 10, 1 - 11 * (9.0 / 144) / (1 + 10 * 9.0 / 144)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ui::chartAxisPosition(c.a, c.k), c.position, 1e-12) << c.a << " k " << c.k;
    EXPECT_NEAR(ui::chartAxisPosition(9.0 / 144, 10), 0.577, 0.001);
}

TEST(ChartScale, SampleX)
{
    struct Case {
        std::size_t i, n, window;
        double k, x;
    };
    // Plot from 100, 200 wide.
    const Case cases[] = {
        {9, 10, 145, 10, 300},                                       // newest at the right edge
        {0, 10, 145, 10, 100 + 200 * ui::chartAxisPosition(9.0 / 144, 10)}, // part-way across
        {0, 10, 145, 0, 300 - 200 * 9.0 / 144},                      // linear: the right 6.25 %
        {0, 145, 145, 0, 100},                                       // a full window reaches the left edge
        {0, 300, 145, 0, 100},                                       // a longer series is squeezed
        {150, 300, 145, 0, 300 - 200 * 149.0 / 299},
        {0, 1, 145, 10, 300},                                        // one sample
        {0, 1, 0, 10, 300},                                          // no window: at least two slots
        {0, 2, 0, 0, 100},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ui::chartSampleX(c.i, c.n, c.window, 100, 200, c.k), c.x, 1e-9)
            << c.i << " of " << c.n << " window " << c.window;
}

TEST(ChartScale, SampleRuns)
{
    struct Case {
        std::vector<double> values;
        std::vector<SampleRun> missing, present;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{5}, {}, {{0, 0}}},
        {{kGap}, {{0, 0}}, {}},
        {{kGap, kGap, 3, 4}, {{0, 1}}, {{2, 3}}},               // at the start
        {{1, kGap, kGap, 4, 5}, {{1, 2}}, {{0, 0}, {3, 4}}},    // in the middle
        {{1, 2, kGap}, {{2, 2}}, {{0, 1}}},                     // at the end
        {{kGap, kGap, kGap}, {{0, 2}}, {}},                     // all missing
        {{0, 0, 0}, {}, {{0, 2}}},                              // 0 is a sample
        {{kGap, 7, kGap}, {{0, 0}, {2, 2}}, {{1, 1}}},          // a lone sample between gaps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::missingRuns(c.values), c.missing) << c.values.size();
        EXPECT_EQ(ui::presentRuns(c.values), c.present) << c.values.size();
    }
}

TEST(ChartScale, GapBands)
{
    // Samples every 10 px from 100 (index 0) to 190 (index 9); the plot runs 100..200.
    const auto x = [](std::size_t i) { return 100.0 + 10.0 * static_cast<double>(i); };
    struct Case {
        SampleRun run;
        std::size_t n;
        double x1, x2;
    };
    const Case cases[] = {
        {{3, 4}, 10, 120, 150},   // from the sample before to the sample after
        {{0, 1}, 10, 100, 120},   // at the start: from the first missing one
        {{8, 9}, 10, 170, 190},   // at the end: to the last missing one
        {{0, 9}, 10, 100, 190},   // all missing: oldest to newest
        {{0, 0}, 1, 100, 101.5},  // one missing sample: 3 px about it, cut at the plot edge
        {{5, 5}, 6, 140, 150},
    };
    for (const Case& c : cases) {
        const ui::BandSpan span = ui::gapBandSpan(c.run, c.n, x, 100, 200, 3);
        EXPECT_DOUBLE_EQ(span.x1, c.x1) << c.run.first << ".." << c.run.last;
        EXPECT_DOUBLE_EQ(span.x2, c.x2) << c.run.first << ".." << c.run.last;
    }
    // A single missing sample at the right edge of a real plot is 1.5 px wide.
    const ui::BandSpan edge = ui::gapBandSpan({0, 0}, 1, [](std::size_t) { return 300.0; }, 100, 200, 3);
    EXPECT_DOUBLE_EQ(edge.x1, 298.5);
    EXPECT_DOUBLE_EQ(edge.x2, 300.0);
}

TEST(ChartScale, ValueLabelsOnlyOnEvenRows)
{
    const std::vector<wxString> labels =
        ui::chartValueLabels(40, [](double v) { return wxString::Format("%g ms", v); });
    const std::vector<wxString> expected{"40 ms", "", "20 ms", "", "0 ms"};
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(ui::chartValueLabels(40, nullptr), std::vector<wxString>(5));
}

// The latency axis as the service cards write it, from the largest sample:
// whole numbers where they are exact, one decimal below 10 where the whole
// number would repeat a neighbour or round a step away.
TEST(ChartScale, LatencyAxisLabels)
{
    struct Case {
        double largest;
        std::vector<wxString> labels;
    };
    const Case cases[] = {
        {0, {"1 ms", "", "0.5 ms", "", "0 ms"}},  // every latency below 1 ms: not "1 / 0 / 0"
        {1, {"1 ms", "", "0.5 ms", "", "0 ms"}},
        {2, {"2 ms", "", "1 ms", "", "0 ms"}},
        {3, {"3.2 ms", "", "1.6 ms", "", "0 ms"}},  // not "3 / 2 / 0"
        {4, {"4 ms", "", "2 ms", "", "0 ms"}},
        {5, {"6 ms", "", "3 ms", "", "0 ms"}},
        {7, {"8 ms", "", "4 ms", "", "0 ms"}},
        {9, {"10 ms", "", "5 ms", "", "0 ms"}},
        {37, {"40 ms", "", "20 ms", "", "0 ms"}},
        {101, {"120 ms", "", "60 ms", "", "0 ms"}},
    };
    for (const Case& c : cases) {
        const double top = ui::chartValueTop({ChartSeries{{c.largest}, 0, "", 145}});
        EXPECT_EQ(ui::chartValueLabels(top, latencyAxisLabel), c.labels) << c.largest;
    }

    struct Number {
        double value;
        const char* text;
    };
    const Number numbers[] = {
        {0, "0"},     {0.5, "0.5"}, {0.08, "0.1"}, {1.6, "1.6"}, {2.4, "2.4"}, {3, "3"},
        {9.5, "9.5"}, {10, "10"},   {12, "12"},    {2000, "2000"},
    };
    for (const Number& n : numbers)
        EXPECT_EQ(ui::chartAxisNumber(n.value), n.text) << n.value;
}

TEST(ChartScale, SeriesColours)
{
    const auto accentOf = [](int kind) { return wxColour(kind * 80, 100, 200); };
    const auto series = [](std::vector<int> kinds) {
        std::vector<ChartSeries> result;
        for (int kind : kinds)
            result.push_back(ChartSeries{{}, kind, "", 0});
        return result;
    };
    const wxColour a = accentOf(0);
    const wxColour b = accentOf(1);
    struct Case {
        std::vector<int> kinds;
        bool dark;
        std::vector<wxColour> colours;
    };
    const Case cases[] = {
        {{0, 1}, true, {a, b}},
        {{0, 0}, true, {a, a.ChangeLightness(155)}},  // the repeat lighter on dark themes
        {{0, 0}, false, {a, a.ChangeLightness(65)}},  // darker on light ones
        // Shaded once, without a second comparison: the third repeats the second.
        {{0, 0, 0}, false, {a, a.ChangeLightness(65), a.ChangeLightness(65)}},
        {{1, 0, 1}, true, {b, a, b.ChangeLightness(155)}},
        {{}, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::seriesColours(series(c.kinds), accentOf, c.dark), c.colours) << c.kinds.size();
}

TEST(ChartScale, SeriesColoursOfTheThemes)
{
    const int previous = appearance::currentThemeIndex();
    std::vector<ChartSeries> two{ChartSeries{{}, 0, "", 0}, ChartSeries{{}, 1, "", 0}};
    const auto colours = [&] {
        return ui::seriesColours(two, [](int kind) { return ui::scaledAccent(kind); },
                                 appearance::currentTheme()->isDark());
    };
    appearance::selectTheme(0); // three accents: two kinds, two colours
    EXPECT_EQ(colours(), (std::vector<wxColour>{ui::scaledAccent(0), ui::scaledAccent(1)}));
    appearance::selectTheme(1); // one accent for every kind: the second shaded
    const wxColour accent = ui::scaledAccent(0);
    EXPECT_EQ(colours(), (std::vector<wxColour>{accent, accent.ChangeLightness(155)}));
    appearance::selectTheme(previous);
}

TEST(CardModule, ColourKindsAndSeparator)
{
    const int expected[] = {2, 0, 1, 2, 0, 1};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(cardColourKind(i), expected[i]) << i;
    EXPECT_EQ(cardColourKind(std::numeric_limits<std::size_t>::max()), 2); // 2^64 - 1 = 0 mod 3
    EXPECT_EQ(titleSeparator(), wxString::FromUTF8(" \xE2\x80\xA2 "));
    EXPECT_EQ(&titleSeparator(), &ui::titleSeparator());
}

} // namespace
