/*
 * Provides the colours a theme may leave out. The choice goes through the virtual isDark and
 * colour functions, so it follows the derived theme.
 */
#include "appearance/theme.h"

#include "appearance/colour_arithmetic.h"

namespace appearance {
namespace {

const wxColour kDarkError(255, 106, 98);
const wxColour kLightError(186, 26, 26);
const wxColour kDarkWarning(255, 190, 92);
const wxColour kLightWarning(176, 106, 0);

} // namespace

Theme::~Theme() = default;

wxColour Theme::error() const
{
    return isDark() ? kDarkError : kLightError;
}

wxColour Theme::warning() const
{
    return isDark() ? kDarkWarning : kLightWarning;
}

wxColour Theme::dialogBackground() const
{
    // For the blue theme, (4, 8, 17) mixed 0.3 towards (11, 20, 38) gives (6, 11, 23).
    if (isDark())
        return mix(sidebarBackground(), surface(), 0.3);
    return sidebarBackground();
}

} // namespace appearance
