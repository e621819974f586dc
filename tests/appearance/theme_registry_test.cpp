/*
 * Checks the five built-in themes and the process-wide appearance state around them. The fixture
 * creates a registry, and constructing it publishes it: free functions such as themeAt,
 * selectTheme and currentTheme then answer from that registry without being handed it. The colour
 * table is compared row by row with the themes, while the other tests drive selection, clamping,
 * flags and the registry's lifetime. Selection depends on a published registry, but the selected
 * index stays readable after the registry is destroyed.
 */
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appearance/amber_theme.h"
#include "appearance/blue_theme.h"
#include "appearance/colour_arithmetic.h"
#include "appearance/default_theme.h"
#include "appearance/green_theme.h"
#include "appearance/slate_theme.h"
#include "appearance/theme_registry.h"

namespace {

// Expected colours carry no alpha, because the matching show overload prints a fixed 255.
struct Rgb {
    int r, g, b;
};

// Both overloads must produce exactly the same format, since colours are compared as these
// strings. A mismatch then prints readable channel values, and a theme colour that is not fully
// opaque fails even when its red, green and blue match.
std::string show(const wxColour& c)
{
    return "(" + std::to_string(c.Red()) + ", " + std::to_string(c.Green()) + ", " + std::to_string(c.Blue()) +
           ", alpha " + std::to_string(c.Alpha()) + ")";
}

std::string show(const Rgb& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", alpha 255)";
}

// Every colour role of every theme, as the product defines them.
struct ThemeRow {
    const char* name;
    bool dark;
    // Rows fill these members by position, and all of them are Rgb, so swapping two here or in a
    // row still compiles and shows up only as failed comparisons.
    Rgb background, surface, mutedText, neutral, accent0, accent1, accent2, error, warning, sidebar, text,
        selection, hover, dialog;
};

// Row i is compared with themeAt(i), so the rows must stay in registry order. Default is the one
// row with three different accents; the others repeat a single accent.
const ThemeRow kThemes[] = {
    {"Default", false, {244, 244, 246}, {255, 255, 255}, {120, 120, 120}, {228, 228, 228}, {47, 128, 237},
     {31, 170, 89}, {224, 138, 30}, {186, 26, 26}, {176, 106, 0}, {250, 250, 251}, {40, 40, 44},
     {219, 234, 254}, {237, 237, 239}, {250, 250, 251}},
    {"Blue", true, {6, 12, 24}, {11, 20, 38}, {120, 150, 200}, {24, 36, 58}, {70, 150, 255}, {70, 150, 255},
     {70, 150, 255}, {255, 106, 98}, {255, 190, 92}, {4, 8, 17}, {150, 190, 245}, {24, 48, 88}, {14, 26, 48},
     {6, 11, 23}},
    {"Green", true, {3, 8, 5}, {7, 15, 10}, {110, 180, 130}, {18, 32, 22}, {70, 220, 120}, {70, 220, 120},
     {70, 220, 120}, {255, 106, 98}, {255, 190, 92}, {2, 6, 4}, {140, 220, 160}, {20, 55, 32}, {10, 24, 15},
     {3, 8, 5}},
    {"Amber", true, {10, 7, 2}, {22, 15, 6}, {196, 148, 88}, {46, 32, 13}, {255, 152, 48}, {255, 152, 48},
     {255, 152, 48}, {255, 106, 98}, {255, 226, 138}, {7, 5, 1}, {240, 190, 120}, {74, 48, 14}, {28, 19, 7},
     {11, 8, 2}},
    {"Slate", false, {233, 237, 242}, {252, 253, 255}, {110, 122, 138}, {216, 222, 230}, {63, 94, 138},
     {63, 94, 138}, {63, 94, 138}, {186, 26, 26}, {176, 106, 0}, {241, 244, 248}, {39, 49, 64}, {211, 223, 238},
     {230, 235, 242}, {241, 244, 248}},
};

// Expects a variable called theme in the calling scope, which supplies the name in the failure
// message. Being a macro, it makes a failure point at the line of the role that differs.
#define EXPECT_COLOUR(actual, expected, role) EXPECT_EQ(show(actual), show(expected)) << theme.name() << " " << role

// Each test owns a registry; the appearance state is put back afterwards.
class ThemeRegistryTest : public testing::Test {
protected:
    void SetUp() override { registry_ = std::make_unique<appearance::ThemeRegistry>(); }
    void TearDown() override
    {
        // The registry goes first, then the settings are restored, since a level or flag changed
        // by a test is not held by the fixture and could reach the next one.
        registry_.reset();
        appearance::setSaturationLevel(8);
        appearance::setBloomEnabled(true);
        appearance::setBoldBordersEnabled(true);
    }
    std::unique_ptr<appearance::ThemeRegistry> registry_;
};

TEST_F(ThemeRegistryTest, EveryThemeHasItsColours)
{
    // A fatal check: with a different count the loop would pair rows with missing themes or leave
    // extra themes untested.
    ASSERT_EQ(appearance::themeCount(), std::size(kThemes));
    for (std::size_t i = 0; i < std::size(kThemes); ++i) {
        const ThemeRow& row = kThemes[i];
        const appearance::Theme* found = appearance::themeAt(i);
        ASSERT_NE(found, nullptr) << i;
        const appearance::Theme& theme = *found;
        EXPECT_EQ(theme.name(), row.name);
        EXPECT_EQ(theme.isDark(), row.dark) << row.name;
        EXPECT_COLOUR(theme.background(), row.background, "background");
        EXPECT_COLOUR(theme.surface(), row.surface, "surface");
        EXPECT_COLOUR(theme.mutedText(), row.mutedText, "mutedText");
        EXPECT_COLOUR(theme.neutral(), row.neutral, "neutral");
        EXPECT_COLOUR(theme.accent(), row.accent0, "accent()");
        EXPECT_COLOUR(theme.accent(0), row.accent0, "accent(0)");
        EXPECT_COLOUR(theme.accent(1), row.accent1, "accent(1)");
        EXPECT_COLOUR(theme.accent(2), row.accent2, "accent(2)");
        // Outside 0 to 2 the accent falls back to the first one and does not wrap. For Default,
        // accent(7) must be (47, 128, 237); wrapping by 7 % 3 = 1 would give (31, 170, 89). Index
        // 3 alone could not show this, as 3 % 3 is 0.
        EXPECT_COLOUR(theme.accent(3), row.accent0, "accent(3)");
        EXPECT_COLOUR(theme.accent(7), row.accent0, "accent(7)");
        EXPECT_COLOUR(theme.accent(-1), row.accent0, "accent(-1)");
        EXPECT_COLOUR(theme.error(), row.error, "error");
        EXPECT_COLOUR(theme.warning(), row.warning, "warning");
        EXPECT_COLOUR(theme.sidebarBackground(), row.sidebar, "sidebarBackground");
        EXPECT_COLOUR(theme.text(), row.text, "text");
        EXPECT_COLOUR(theme.selection(), row.selection, "selection");
        EXPECT_COLOUR(theme.hover(), row.hover, "hover");
        EXPECT_COLOUR(theme.dialogBackground(), row.dialog, "dialogBackground");
    }
}

TEST_F(ThemeRegistryTest, RegistryHoldsTheThemesInOrder)
{
    // The cast gives null for a theme of another class as well as for a missing one, so each line
    // checks both presence and position.
    EXPECT_NE(dynamic_cast<appearance::DefaultTheme*>(appearance::themeAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<appearance::BlueTheme*>(appearance::themeAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<appearance::GreenTheme*>(appearance::themeAt(2)), nullptr);
    EXPECT_NE(dynamic_cast<appearance::AmberTheme*>(appearance::themeAt(3)), nullptr);
    EXPECT_NE(dynamic_cast<appearance::SlateTheme*>(appearance::themeAt(4)), nullptr);
    EXPECT_EQ(appearance::themeAt(5), nullptr);
    // Converts to the largest std::size_t, which a bounds check that adds one to the index would
    // wrap to 0.
    EXPECT_EQ(appearance::themeAt(static_cast<std::size_t>(-1)), nullptr);
    // Same pointer from both routes: the free function hands out the fixture registry's own theme
    // objects.
    EXPECT_EQ(registry_->at(4), appearance::themeAt(4));
    EXPECT_EQ(registry_->at(5), nullptr);
}

TEST_F(ThemeRegistryTest, NewRegistryStartsOnTheDefaults)
{
    ASSERT_NE(appearance::currentTheme(), nullptr);
    EXPECT_EQ(appearance::currentTheme(), appearance::themeAt(0));
    EXPECT_EQ(appearance::currentTheme()->name(), "Default");
    EXPECT_EQ(appearance::currentThemeIndex(), 0);
    EXPECT_EQ(appearance::saturationLevel(), 8);
    EXPECT_TRUE(appearance::bloomEnabled());
    EXPECT_TRUE(appearance::boldBordersEnabled());
}

TEST_F(ThemeRegistryTest, SelectThemeIgnoresIndexesOutsideTheRegistry)
{
    // Starting from the last theme rather than 0 lets the loop below tell an ignored index from a
    // fallback to the default.
    appearance::selectTheme(4);
    EXPECT_NE(dynamic_cast<appearance::SlateTheme*>(appearance::currentTheme()), nullptr);
    EXPECT_EQ(appearance::currentThemeIndex(), 4);

    for (int bad : {5, -1, 100, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        appearance::selectTheme(bad);
        EXPECT_EQ(appearance::currentTheme(), appearance::themeAt(4)) << bad;
        EXPECT_EQ(appearance::currentThemeIndex(), 4) << bad;
    }

    appearance::selectTheme(1);
    EXPECT_EQ(appearance::currentTheme()->name(), "Blue");
    EXPECT_EQ(appearance::currentThemeIndex(), 1);
}

TEST_F(ThemeRegistryTest, SaturationLevelIsClamped)
{
    // The range is 0 to 11. Order matters: -3 follows a stored 11, so a setter that merely ignored
    // bad values would leave 11 and fail, while clamping gives 0.
    const struct {
        int in, stored;
    } cases[] = {{0, 0}, {5, 5}, {11, 11}, {12, 11}, {-3, 0}, {std::numeric_limits<int>::max(), 11},
                 {std::numeric_limits<int>::min(), 0}};
    for (const auto& c : cases) {
        appearance::setSaturationLevel(c.in);
        EXPECT_EQ(appearance::saturationLevel(), c.stored) << c.in;
    }
}

TEST_F(ThemeRegistryTest, FlagsAreStoredAsGiven)
{
    appearance::setBloomEnabled(false);
    appearance::setBoldBordersEnabled(false);
    EXPECT_FALSE(appearance::bloomEnabled());
    EXPECT_FALSE(appearance::boldBordersEnabled());
    // Turning one flag back on while the other stays off shows that they are stored separately.
    appearance::setBoldBordersEnabled(true);
    EXPECT_FALSE(appearance::bloomEnabled());
    EXPECT_TRUE(appearance::boldBordersEnabled());
}

TEST_F(ThemeRegistryTest, DestroyingThePublishedRegistryClearsTheCurrentTheme)
{
    appearance::selectTheme(3);
    registry_.reset();
    EXPECT_EQ(appearance::currentTheme(), nullptr);
    EXPECT_EQ(appearance::themeAt(0), nullptr);
    EXPECT_EQ(appearance::currentThemeIndex(), 3) << "the index outlives the registry";

    // Without a registry, selecting is ignored.
    appearance::selectTheme(1);
    // The index must still be 3, not 1: a rejected selection changes neither the theme nor the
    // index.
    EXPECT_EQ(appearance::currentTheme(), nullptr);
    EXPECT_EQ(appearance::currentThemeIndex(), 3);

    // A new registry starts on theme 0 again.
    registry_ = std::make_unique<appearance::ThemeRegistry>();
    // Construction resets the index, so the 3 left by the destroyed registry does not carry over.
    EXPECT_EQ(appearance::currentThemeIndex(), 0);
    EXPECT_EQ(appearance::currentTheme(), appearance::themeAt(0));
}

TEST_F(ThemeRegistryTest, DestroyingAnUnpublishedRegistryLeavesTheCurrentTheme)
{
    // Constructed while the fixture's registry is still alive, the newer one takes over as the
    // published registry.
    auto newer = std::make_unique<appearance::ThemeRegistry>();
    appearance::selectTheme(2);
    appearance::Theme* current = appearance::currentTheme();
    // Proves the selection came from the newer registry, so the pointer stays valid when the older
    // one is destroyed.
    ASSERT_EQ(current, newer->at(2));

    registry_.reset(); // the older one is no longer the published registry
    EXPECT_EQ(appearance::currentTheme(), current);
    EXPECT_EQ(appearance::themeAt(2), current);
    EXPECT_EQ(appearance::currentThemeIndex(), 2);

    // The fixture takes ownership, keeping the published registry alive until TearDown; registry_
    // is empty here, so the assignment destroys nothing.
    registry_ = std::move(newer);
}

} // namespace
