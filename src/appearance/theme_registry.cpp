/*
 * Keeps the process's look in file-level variables that free functions read and change.
 * Constructing a ThemeRegistry points them at its first theme; from then on selectTheme and
 * themeAt reach the themes through the published registry. The current theme is a borrowed pointer
 * into that registry, so it must not be kept beyond the registry's life. The saturation, bloom and
 * border settings do not depend on a registry.
 */
#include "appearance/theme_registry.h"

#include <algorithm>

#include "appearance/amber_theme.h"
#include "appearance/blue_theme.h"
#include "appearance/default_theme.h"
#include "appearance/green_theme.h"
#include "appearance/slate_theme.h"

namespace appearance {
namespace {

// Process-wide appearance state; GUI thread only.
ThemeRegistry* g_registry = nullptr;
Theme* g_currentTheme = nullptr;
int g_currentIndex = 0;
int g_saturationLevel = 8;
bool g_bloomEnabled = true;
bool g_boldBordersEnabled = true;

} // namespace

ThemeRegistry::ThemeRegistry()
    : themes_{std::make_unique<DefaultTheme>(), std::make_unique<BlueTheme>(),
              std::make_unique<GreenTheme>(), std::make_unique<AmberTheme>(),
              std::make_unique<SlateTheme>()}
{
    g_registry = this;
    g_currentTheme = themes_[0].get();
    g_currentIndex = 0;
}

ThemeRegistry::~ThemeRegistry()
{
    // A newer registry may have taken over the globals; destroying the older one must leave them
    // alone.
    if (g_registry == this) {
        g_registry = nullptr;
        g_currentTheme = nullptr;
    }
}

Theme* ThemeRegistry::at(std::size_t index) const
{
    return index < themes_.size() ? themes_[index].get() : nullptr;
}

Theme* currentTheme()
{
    return g_currentTheme;
}

int currentThemeIndex()
{
    return g_currentIndex;
}

void selectTheme(int index)
{
    if (!g_registry)
        return;
    // A negative index turns into a huge unsigned one, so at() returns null for it and the
    // selection stays.
    Theme* theme = g_registry->at(static_cast<std::size_t>(index));
    if (!theme)
        return;
    g_currentTheme = theme;
    g_currentIndex = index;
}

Theme* themeAt(std::size_t index)
{
    return g_registry ? g_registry->at(index) : nullptr;
}

int saturationLevel()
{
    return g_saturationLevel;
}

void setSaturationLevel(int level)
{
    g_saturationLevel = std::clamp(level, 0, 11);
}

bool bloomEnabled()
{
    return g_bloomEnabled;
}

void setBloomEnabled(bool enabled)
{
    g_bloomEnabled = enabled;
}

bool boldBordersEnabled()
{
    return g_boldBordersEnabled;
}

void setBoldBordersEnabled(bool enabled)
{
    g_boldBordersEnabled = enabled;
}

} // namespace appearance
