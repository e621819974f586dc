#pragma once

#include <wx/panel.h>

#include "ui/controls/pointer_tracker.h"

class wxDC;

namespace ui {

// A custom-drawn check box on the theme's surface colour: a 15-DIP mark
// (accent-filled with a tick when checked) and its label. A left click
// toggles it and sends wxEVT_CHECKBOX (GetInt() 1 checked, 0 not).
class ThemedCheckBox : public wxPanel {
public:
    ThemedCheckBox(wxWindow* parent, const wxString& label);
    ~ThemedCheckBox() override;

    // Programmatic: sends no event; repaints only on a change.
    void SetChecked(bool checked);
    bool IsChecked() const { return checked_; }
    bool IsHovered() const { return pointer_.IsHovered(); }

    void ApplyTheme();

    // Paints the control as it looks now into a DC of the caller's (an
    // offscreen bitmap of the control's size, for pixel checks).
    void PaintTo(wxDC& dc);

private:
    void OnPaint(wxPaintEvent& event);
    // On screen (target null, from OnPaint) or into *target (PaintTo).
    void Draw(wxDC* target);
    void OnLeftDown(wxMouseEvent& event);

    wxString label_;
    bool checked_ = false;
    PointerTracker pointer_{this, PointerTracker::Refresh::Always};
};

} // namespace ui
