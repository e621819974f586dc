#pragma once

#include <wx/colour.h>

namespace appearance {
class Theme;
}

namespace ui {

// The factor painters scale accents by: saturationLevel() / 11.0.
double saturationFactor();

// The theme's accent of `variant`, its saturation scaled by the user's
// saturation level: the only form in which an accent may be painted.
wxColour scaledAccent(const appearance::Theme& theme, int variant = 0);
// The same for the current theme; black while no theme registry exists.
wxColour scaledAccent(int variant = 0);

} // namespace ui
