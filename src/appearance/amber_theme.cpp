/*
 * Supplies fixed colours for a dark theme in orange and brown. It replaces the base class's dark
 * warning with a paler yellow that lies further from the orange accent; error and dialogBackground
 * still come from the base.
 */
#include "appearance/amber_theme.h"

namespace appearance {

wxString AmberTheme::name() const { return "Amber"; }
bool AmberTheme::isDark() const { return true; }
wxColour AmberTheme::background() const { return wxColour(10, 7, 2); }
wxColour AmberTheme::surface() const { return wxColour(22, 15, 6); }
wxColour AmberTheme::mutedText() const { return wxColour(196, 148, 88); }
wxColour AmberTheme::neutral() const { return wxColour(46, 32, 13); }
// The variant is ignored, so chart series 1 and 2 look the same as variant 0.
wxColour AmberTheme::accent(int) const { return wxColour(255, 152, 48); }
wxColour AmberTheme::warning() const { return wxColour(255, 226, 138); }
wxColour AmberTheme::sidebarBackground() const { return wxColour(7, 5, 1); }
wxColour AmberTheme::text() const { return wxColour(240, 190, 120); }
wxColour AmberTheme::selection() const { return wxColour(74, 48, 14); }
wxColour AmberTheme::hover() const { return wxColour(28, 19, 7); }

} // namespace appearance
