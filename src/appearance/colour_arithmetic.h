#pragma once

#include <cstddef>

#include <wx/colour.h>

namespace appearance {

class Theme;

// a towards b by t (clamped to 0..1), per channel truncated; always opaque.
wxColour mix(const wxColour& a, const wxColour& b, double t);

// The colour with its HSV saturation multiplied by factor (clamped to 0..1);
// opaque. Painters pass accents with the factor saturationLevel() / 11.0.
wxColour scaleSaturation(const wxColour& colour, double factor);

// Alpha of glow layer `layer` (1 = innermost) of `layers`: 60 (dark theme)
// or 30 (light) minus layer * (base / (layers + 1)); never negative; 0 when
// layers < 1. A null theme counts as light.
int glowAlpha(const Theme* theme, int layer, int layers);
inline int glowAlpha(const Theme& theme, int layer, int layers) { return glowAlpha(&theme, layer, layers); }

// The number of themes in the registry (5): for (std::size_t i = 0; i < themeCount(); ++i) themeAt(i).
std::size_t themeCount();

} // namespace appearance
