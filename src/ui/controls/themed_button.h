#pragma once

#include <wx/colour.h>
#include <wx/control.h>

#include "ui/controls/pointer_tracker.h"

namespace appearance {
class Theme;
}

class wxDC;

namespace ui {

// Fill, outline and label colour of a themed button in one state.
struct ButtonColours {
    wxColour fill;
    wxColour outline;
    wxColour label;
};

// The colours of a button drawn on `background` with the theme's colours and
// the (saturation-scaled) accent: primary is filled with the accent, plain
// with the hover colour; pressing and hovering tint it, disabling fades it
// towards the background.
ButtonColours buttonColours(const appearance::Theme& theme, const wxColour& accent, const wxColour& background,
                            bool primary, bool hovered, bool pressed, bool enabled);

// The push button of every dialog: a rounded rectangle with a centred label
// in the current theme, plain or primary (accent-filled). Sends wxEVT_BUTTON
// with its id on a click, on Space, and when the dialog activates it on
// Enter (ThemedDialog).
class ThemedButton : public wxControl {
public:
    // primary: 1 for the primary look, any other value for the plain one.
    ThemedButton(wxWindow* parent, wxWindowID id, const wxString& label, int primary = 0);
    ~ThemedButton() override;

    void SetPrimary(int primary);
    int GetPrimary() const { return primary_; }
    bool IsPrimary() const { return primary_ == 1; }

    // Sends wxEVT_BUTTON through the button's event chain when the button
    // and all its parents are enabled; nothing otherwise.
    void Click();

    bool Enable(bool enable = true) override;
    void ApplyTheme();

    // Paints the control as it looks now into a DC of the caller's (an
    // offscreen bitmap of the control's size, for pixel checks).
    void PaintTo(wxDC& dc);

    bool IsHovered() const { return pointer_.IsHovered(); }
    bool IsPressed() const { return pointer_.IsPressed(); }

    // The background the button is drawn on: the parent's background
    // colour, else the theme's dialog background.
    wxColour GetParentBackgroundColour() const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    // On screen (target null, from OnPaint) or into *target (PaintTo).
    void Draw(wxDC* target);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    // Enter or Esc while the mouse is held: true when the top-level window
    // handled it.
    bool PassDialogKeyOn(const wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnFocusChanged(wxFocusEvent& event);

    int primary_;
    PointerTracker pointer_{this, PointerTracker::Refresh::Always};
};

} // namespace ui
