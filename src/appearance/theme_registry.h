#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "appearance/theme.h"

namespace appearance {

// Owns the five themes (0 Default, 1 Blue, 2 Green, 3 Amber, 4 Slate). The
// constructor publishes the registry and makes theme 0 current; destroying
// the published registry clears the current theme (currentTheme() is then
// null, and painters must clear and return).
class ThemeRegistry {
public:
    static constexpr std::size_t kThemeCount = 5;

    ThemeRegistry();
    ~ThemeRegistry();
    ThemeRegistry(const ThemeRegistry&) = delete;
    ThemeRegistry& operator=(const ThemeRegistry&) = delete;

    // The theme at the index, or null when the index is 5 or more.
    Theme* at(std::size_t index) const;

private:
    std::array<std::unique_ptr<Theme>, kThemeCount> themes_;
};

// Appearance state of the process, GUI thread only. Read anew at every paint.

// The current theme; null while no registry is published.
Theme* currentTheme();
// Index of the current theme (kept when the registry goes away).
int currentThemeIndex();
// Makes theme `index` current. Ignored without a registry or outside 0..4.
// Notifies nobody: the caller recolours and repaints.
void selectTheme(int index);
// The published registry's theme at the index, or null.
Theme* themeAt(std::size_t index);

// Saturation level 0..11 (initially 8); the setter clamps.
int saturationLevel();
void setSaturationLevel(int level);
// Glow around accent marks (initially on).
bool bloomEnabled();
void setBloomEnabled(bool enabled);
// Metric-card outlines drawn twice as wide (initially on).
bool boldBordersEnabled();
void setBoldBordersEnabled(bool enabled);

} // namespace appearance
