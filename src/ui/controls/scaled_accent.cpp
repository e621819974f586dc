/*
 * Scales theme accents by the saturation level, with both overloads sharing one factor.
 */
#include "ui/controls/scaled_accent.h"

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"

namespace ui {

double saturationFactor()
{
    // Level 11 gives exactly 1.0; the cast keeps fractions, so level 5 gives about 0.45, not 0.
    return static_cast<double>(appearance::saturationLevel()) / 11.0;
}

wxColour scaledAccent(const appearance::Theme& theme, int variant)
{
    return appearance::scaleSaturation(theme.accent(variant), saturationFactor());
}

wxColour scaledAccent(int variant)
{
    const appearance::Theme* theme = appearance::currentTheme();
    return theme ? scaledAccent(*theme, variant) : wxColour(0, 0, 0);
}

} // namespace ui
