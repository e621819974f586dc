#pragma once

#include <wx/panel.h>

#include "ui/controls/pointer_tracker.h"

class wxDC;

namespace ui {

// A custom-drawn radio button on the theme's surface colour: a 15-DIP ring
// (with an accent dot when checked) and its label. Buttons with the same
// group number under the same parent exclude each other. A click on an
// unchecked button checks it and sends wxEVT_RADIOBUTTON (GetInt() 1).
class ThemedRadioButton : public wxPanel {
public:
    ThemedRadioButton(wxWindow* parent, const wxString& label, int group);
    ~ThemedRadioButton() override;

    // Programmatic: sends no event; checking clears the rest of the group.
    void SetChecked(bool checked);
    bool IsChecked() const { return checked_; }
    bool IsHovered() const { return pointer_.IsHovered(); }
    int GetGroup() const { return group_; }

    void ApplyTheme();

    // Paints the control as it looks now into a DC of the caller's (an
    // offscreen bitmap of the control's size, for pixel checks).
    void PaintTo(wxDC& dc);

private:
    void OnPaint(wxPaintEvent& event);
    // On screen (target null, from OnPaint) or into *target (PaintTo).
    void Draw(wxDC* target);
    void OnLeftDown(wxMouseEvent& event);
    // Unchecks the other checked buttons of this group under the same parent.
    void ClearGroup();

    wxString label_;
    int group_;
    bool checked_ = false;
    PointerTracker pointer_{this, PointerTracker::Refresh::Always};
};

} // namespace ui
