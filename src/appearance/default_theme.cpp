/*
 * Supplies fixed colours for a light theme, with a separate accent for each chart variant. Because
 * isDark is false, the base class picks its light error and warning colours and uses
 * sidebarBackground unmixed for dialogs.
 */
#include "appearance/default_theme.h"

namespace appearance {

wxString DefaultTheme::name() const { return "Default"; }
bool DefaultTheme::isDark() const { return false; }
wxColour DefaultTheme::background() const { return wxColour(244, 244, 246); }
wxColour DefaultTheme::surface() const { return wxColour(255, 255, 255); }
wxColour DefaultTheme::mutedText() const { return wxColour(120, 120, 120); }
wxColour DefaultTheme::neutral() const { return wxColour(228, 228, 228); }
wxColour DefaultTheme::accent(int variant) const
{
    switch (variant) {
    case 1:
        return wxColour(31, 170, 89);
    case 2:
        return wxColour(224, 138, 30);
    // Variant 0 and any unknown number, negative ones included, get the blue.
    default:
        return wxColour(47, 128, 237);
    }
}
wxColour DefaultTheme::sidebarBackground() const { return wxColour(250, 250, 251); }
wxColour DefaultTheme::text() const { return wxColour(40, 40, 44); }
wxColour DefaultTheme::selection() const { return wxColour(219, 234, 254); }
wxColour DefaultTheme::hover() const { return wxColour(237, 237, 239); }

} // namespace appearance
