/*
 * Supplies fixed colours for a dark blue theme. Error, warning and dialogBackground come from the
 * base class, which picks its dark variants because isDark is true and mixes the dialog colour
 * from sidebarBackground and surface, so changing either also shifts the dialogs.
 */
#include "appearance/blue_theme.h"

namespace appearance {

wxString BlueTheme::name() const { return "Blue"; }
bool BlueTheme::isDark() const { return true; }
wxColour BlueTheme::background() const { return wxColour(6, 12, 24); }
wxColour BlueTheme::surface() const { return wxColour(11, 20, 38); }
wxColour BlueTheme::mutedText() const { return wxColour(120, 150, 200); }
wxColour BlueTheme::neutral() const { return wxColour(24, 36, 58); }
wxColour BlueTheme::accent(int) const { return wxColour(70, 150, 255); }
wxColour BlueTheme::sidebarBackground() const { return wxColour(4, 8, 17); }
wxColour BlueTheme::text() const { return wxColour(150, 190, 245); }
wxColour BlueTheme::selection() const { return wxColour(24, 48, 88); }
wxColour BlueTheme::hover() const { return wxColour(14, 26, 48); }

} // namespace appearance
