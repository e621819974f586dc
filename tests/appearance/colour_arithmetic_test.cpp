/*
 * Checks the colour arithmetic of the themes with tables of inputs and exact expected results.
 * Colours are compared as text made by show, so a failing row prints its channels. The rows pin
 * down rounding, clamping and the answers for NaN, a null theme and extreme layer numbers, so a
 * change that shifts a channel by a single step already shows up here.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "appearance/blue_theme.h"
#include "appearance/colour_arithmetic.h"
#include "appearance/default_theme.h"

namespace {

std::string show(const wxColour& c)
{
    return std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," + std::to_string(c.Blue()) + "/" +
           std::to_string(c.Alpha());
}

TEST(Mix, BlendsChannelsByTruncation)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Truncation applies to the blended value, not to the step: 8 to 20 by 0.3 is 11.6 and gives
    // 11, while 100 to 99 by 0.999 is 99.001 and gives 99. NaN counts as 0.
    const struct {
        wxColour a, b;
        double t;
        wxColour expected;
    } cases[] = {
        {{4, 8, 17}, {11, 20, 38}, 0.3, {6, 11, 23}},      // the dark dialog background
        {{0, 0, 0}, {255, 255, 255}, 0.5, {127, 127, 127}}, // truncated, not rounded
        {{255, 255, 255}, {0, 0, 0}, 0.5, {127, 127, 127}}, // downwards as well
        {{10, 200, 30}, {250, 0, 90}, 0.0, {10, 200, 30}},
        {{10, 200, 30}, {250, 0, 90}, 1.0, {250, 0, 90}},
        {{10, 200, 30}, {250, 0, 90}, -0.5, {10, 200, 30}}, // clamped to 0
        {{10, 200, 30}, {250, 0, 90}, 2.0, {250, 0, 90}},   // clamped to 1
        {{10, 200, 30}, {250, 0, 90}, nan, {10, 200, 30}},
        {{100, 100, 100}, {101, 99, 100}, 0.999, {100, 99, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(appearance::mix(c.a, c.b, c.t)), show(c.expected))
            << show(c.a) << " -> " << show(c.b) << " by " << c.t;
}

TEST(Mix, ResultIsOpaqueWhateverTheInputs)
{
    const wxColour a(10, 20, 30, 128);
    const wxColour b(200, 100, 50, 128);
    for (double t : {0.0, 0.5, 1.0})
        EXPECT_EQ(appearance::mix(a, b, t).Alpha(), 255) << t;
}

TEST(ScaleSaturation, ScalesTowardsTheGreyOfTheSameValue)
{
    // Unlike mix, this rounds: red at half saturation has 127.5 in its lower channels and 128 is
    // expected. The largest channel stays fixed.
    const struct {
        wxColour in;
        double factor;
        wxColour expected;
    } cases[] = {
        {{47, 128, 237}, 0.0, {237, 237, 237}},
        {{47, 128, 237}, 1.0, {47, 128, 237}},
        {{47, 128, 237}, 1.5, {47, 128, 237}}, // clamped to 1
        {{47, 128, 237}, -1.0, {237, 237, 237}},
        {{255, 0, 0}, 0.5, {255, 128, 128}},
        {{70, 220, 120}, 0.0, {220, 220, 220}},
        {{128, 128, 128}, 0.5, {128, 128, 128}}, // a grey stays itself
        {{0, 0, 0}, 0.3, {0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(appearance::scaleSaturation(c.in, c.factor)), show(c.expected))
            << show(c.in) << " by " << c.factor;
}

TEST(ScaleSaturation, LevelEightKeepsHueAndValue)
{
    // Red moves from 47 towards 237, to about 98.8, and green from 128 to about 157.7, so the
    // order of the channels holds.
    const wxColour out = appearance::scaleSaturation(wxColour(47, 128, 237), 8 / 11.0);
    EXPECT_EQ(out.Blue(), 237);
    EXPECT_GT(out.Red(), 47);
    EXPECT_LT(out.Red(), out.Green());
    EXPECT_LT(out.Green(), out.Blue());
    EXPECT_EQ(appearance::scaleSaturation(wxColour(47, 128, 237, 10), 1.0).Alpha(), 255);
}

TEST(GlowAlpha, FallsByLayerAndNeverBelowZero)
{
    const appearance::BlueTheme dark;
    const appearance::DefaultTheme light;
    // The rows follow start - layer * (start / (layers + 1)), with start 60 for dark and 30 for
    // light: layer 3 of 3 in dark is 60 - 3 * 15 = 15. With the largest int, layers + 1 or the
    // product no longer fits an int, so the calculation needs a wider type.
    const struct {
        const appearance::Theme* theme;
        int layer, layers, expected;
    } cases[] = {
        {&dark, 1, 5, 50}, {&dark, 2, 5, 40}, {&dark, 3, 5, 30}, {&dark, 4, 5, 20}, {&dark, 5, 5, 10},
        {&light, 1, 5, 25}, {&light, 2, 5, 20}, {&light, 3, 5, 15}, {&light, 4, 5, 10}, {&light, 5, 5, 5},
        {&light, 6, 5, 0},  {&dark, 7, 5, 0},   {&dark, 1, 0, 0},   {&light, 1, -3, 0},
        {&dark, 1, 3, 45},  {&dark, 3, 3, 15},  {&light, 2, 4, 18}, // step 30 / 5 = 6
        {&dark, 1, std::numeric_limits<int>::max(), 60},
        {&dark, std::numeric_limits<int>::max(), 2, 0},
        {nullptr, 1, 5, 25}, // no theme counts as light
    };
    for (const auto& c : cases)
        EXPECT_EQ(appearance::glowAlpha(c.theme, c.layer, c.layers), c.expected)
            << (c.theme ? c.theme->name() : wxString("none")) << " layer " << c.layer << " of " << c.layers;
    EXPECT_EQ(appearance::glowAlpha(dark, 1, 5), 50);
}

TEST(ThemeCount, IsFive)
{
    EXPECT_EQ(appearance::themeCount(), 5u);
}

} // namespace
