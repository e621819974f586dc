#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxGraphicsContext;
class wxWindow;

namespace appearance {
class Theme;
}

namespace ui {

// Layout shared by the themed check box and radio button: a 15-DIP mark at
// the left edge, vertically centred, then a 7-DIP gap and the label.

// Minimum size of a toggle with the label in the window's font.
wxSize toggleMinSize(const wxWindow& window, const wxString& label);
// Side of the mark and top of the mark for a client height, in pixels.
double toggleMarkSide(const wxWindow& window);
double toggleMarkTop(const wxWindow& window, double clientHeight);
// Draws the label after the mark in the theme's text colour.
void drawToggleLabel(wxGraphicsContext& gc, const wxWindow& window, const appearance::Theme& theme,
                     const wxString& label, double clientHeight);

} // namespace ui
