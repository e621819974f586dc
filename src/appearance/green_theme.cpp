/*
 * Supplies fixed colours for a dark green theme and leaves error, warning and dialogBackground to
 * the base class. The dialog colour mixed there from sidebarBackground and surface comes to (3, 8,
 * 5), the same as background; changing one of them breaks that match.
 */
#include "appearance/green_theme.h"

namespace appearance {

wxString GreenTheme::name() const { return "Green"; }
bool GreenTheme::isDark() const { return true; }
wxColour GreenTheme::background() const { return wxColour(3, 8, 5); }
wxColour GreenTheme::surface() const { return wxColour(7, 15, 10); }
wxColour GreenTheme::mutedText() const { return wxColour(110, 180, 130); }
wxColour GreenTheme::neutral() const { return wxColour(18, 32, 22); }
wxColour GreenTheme::accent(int) const { return wxColour(70, 220, 120); }
wxColour GreenTheme::sidebarBackground() const { return wxColour(2, 6, 4); }
wxColour GreenTheme::text() const { return wxColour(140, 220, 160); }
wxColour GreenTheme::selection() const { return wxColour(20, 55, 32); }
wxColour GreenTheme::hover() const { return wxColour(10, 24, 15); }

} // namespace appearance
