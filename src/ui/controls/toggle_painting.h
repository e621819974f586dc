#pragma once

#include <functional>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDC;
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

// What a toggle's mark is drawn with, in pixels: the side and top of the
// mark, the 1-DIP line width and the saturation-scaled accent.
struct ToggleMark {
    double side = 0;
    double top = 0;
    double line = 0;
    wxColour accent;
};

using ToggleMarkPainter =
    std::function<void(wxGraphicsContext& gc, const appearance::Theme& theme, const ToggleMark& mark)>;

// One paint of a toggle, on screen (target null: only from the window's
// paint handler) or into *target: clears to the theme's surface (the
// window's background colour while there is no theme); then, with a theme
// and a graphics context, `drawMark` draws the mark and the label follows.
void paintToggle(wxWindow& window, wxDC* target, const wxString& label, const ToggleMarkPainter& drawMark);

} // namespace ui
