#pragma once

#include <functional>

#include <wx/geometry.h>
#include <wx/panel.h>

#include "ui/controls/pointer_tracker.h"

class wxDC;

namespace ui {

// The full-width command button of the sidebar: a glyph and a label centred
// as one group, optionally a chevron at the right end (up, or down while the
// button is active). A left click runs the callback.
class SidebarActionButton : public wxPanel {
public:
    SidebarActionButton(wxWindow* parent, const wxString& glyph, const wxString& label, bool showChevron);

    void SetOnClick(std::function<void()> callback);
    // Both repaint only when the value changes. The label is the button's
    // own caption, not the window label.
    void SetActive(bool active);
    void SetLabel(const wxString& label) override;

    bool IsActive() const { return active; }
    bool IsHovered() const { return pointer.IsHovered(); }
    const wxString& GetCaption() const { return label; }

    // Paints the button into `dc` (its whole size), for offscreen checks.
    void PaintTo(wxDC& dc);

    // Where glyph, label and chevron go in a w x h button at pixel scale s,
    // for a glyph of gw x gh and a label of lw x lh pixels.
    struct Layout {
        wxPoint2DDouble glyph;
        wxPoint2DDouble label;
        // Chevron from `chevronFrom` to `chevronApex` to `chevronTo` (only
        // meaningful with a chevron).
        wxPoint2DDouble chevronFrom;
        wxPoint2DDouble chevronApex;
        wxPoint2DDouble chevronTo;
    };
    static Layout LayoutFor(double width, double height, double scale, double glyphWidth, double glyphHeight,
                            double labelWidth, double labelHeight, bool showChevron, bool active);
    // Chevron pen: max(1, 1.6 s truncated).
    static int ChevronPenWidth(double scale);
    // The narrowest button at pixel scale s that shows glyph and label whole:
    // the group between the left padding and the padding or chevron reserve.
    static double FittingWidth(double scale, double glyphWidth, double labelWidth, bool showChevron);

protected:
    // The fitting width (the minimum width stays free) and the 44 DIP height.
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    // On screen (target null, from OnPaint) or into *target (PaintTo).
    void Paint(wxDC* target);
    // hover when active or hovered, else sidebarBackground.
    wxColour FillColour() const;
    // The window font 2 points larger.
    wxFont GlyphFont() const;

    wxString glyph;
    wxString label;
    bool showChevron;
    PointerTracker pointer{this};
    bool active = false;
    std::function<void()> onClick;
};

} // namespace ui
