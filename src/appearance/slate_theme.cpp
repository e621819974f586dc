/*
 * Supplies fixed colours for a light theme in blue-grey. The base class adds its light error and
 * warning colours and gives dialogs the plain sidebarBackground, which lies between the darker
 * background and the lighter surface.
 */
#include "appearance/slate_theme.h"

namespace appearance {

wxString SlateTheme::name() const { return "Slate"; }
bool SlateTheme::isDark() const { return false; }
wxColour SlateTheme::background() const { return wxColour(233, 237, 242); }
wxColour SlateTheme::surface() const { return wxColour(252, 253, 255); }
wxColour SlateTheme::mutedText() const { return wxColour(110, 122, 138); }
wxColour SlateTheme::neutral() const { return wxColour(216, 222, 230); }
// One accent serves every variant, so chart series share it.
wxColour SlateTheme::accent(int) const { return wxColour(63, 94, 138); }
wxColour SlateTheme::sidebarBackground() const { return wxColour(241, 244, 248); }
wxColour SlateTheme::text() const { return wxColour(39, 49, 64); }
wxColour SlateTheme::selection() const { return wxColour(211, 223, 238); }
wxColour SlateTheme::hover() const { return wxColour(230, 235, 242); }

} // namespace appearance
