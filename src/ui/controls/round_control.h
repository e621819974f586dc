#pragma once

#include <functional>

#include <wx/panel.h>

class wxDC;
class wxGraphicsContext;

namespace appearance {
class Theme;
}

namespace ui {

class PaintScope;

// What the round controls (the circle icon button, the pager arrows and the
// page indicator) share: a panel that paints its face on the theme's
// background through an anti-aliased context, on screen or into a DC for
// offscreen checks, and a hover that cannot outlive the pointer. A window
// that opens over a control takes the pointer's leave with it, so the hover
// is forgotten at the first paint on screen without the pointer over the
// control.
class RoundControl : public wxPanel {
public:
    // Paints the control into `dc` (its whole size) as it stands, for
    // offscreen checks; the pointer is not consulted.
    void PaintTo(wxDC& dc);

    // Whether the pointer is over `window` now: inside its rectangle on the
    // screen while it is shown.
    static bool PointerIsOver(const wxWindow& window);
    // Tests that hover a control with synthetic events say here where the
    // pointer is; empty asks the real pointer again.
    static void SetPointerProbeForTesting(std::function<bool(const wxWindow&)> probe);

protected:
    explicit RoundControl(wxWindow* parent);

    // Draws the face on the cleared background; `scale` is the pixel scale.
    virtual void PaintFace(PaintScope& paint, wxGraphicsContext& gc, const appearance::Theme& theme,
                           double scale) = 0;
    // The hover the face shows, and forgetting it (it may ask for a repaint).
    virtual bool ShowsHover() const = 0;
    virtual void ForgetHover() = 0;

private:
    void OnPaint(wxPaintEvent& event);
    // On screen (target null, from OnPaint) or into *target (PaintTo).
    void Paint(wxDC* target);
};

} // namespace ui
