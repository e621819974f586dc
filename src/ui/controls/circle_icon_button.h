#pragma once

#include <functional>

#include "ui/controls/pointer_tracker.h"
#include "ui/controls/round_control.h"

class wxDC;
class wxFont;

namespace ui {

// A small round button showing one symbol character inside a thin ring, with
// a tooltip naming its action. Hovering tints ring, glyph and the disc inside
// with the accent; a left click runs the callback. The glyph is centred by
// where its ink really falls, measured once per font and scale. A click
// opens the button's window, so it forgets the hover.
class CircleIconButton : public RoundControl {
public:
    CircleIconButton(wxWindow* parent, const wxString& glyph, const wxString& tooltip);

    void SetOnClick(std::function<void()> callback);

    bool IsHovered() const { return pointer.IsHovered(); }

    // Ring and disc of a w x h button at pixel scale s.
    struct Circle {
        double stroke = 0; // ring width before truncation: max(1, 1.4 s)
        double diameter = 0; // min(20 s, w - stroke, h - stroke); not positive: nothing to draw
        double x = 0;
        double y = 0;
    };
    static Circle CircleFor(int width, int height, double scale);

    // Where to draw the glyph's text so that the middle of its ink (relative
    // to the text origin) lands on (cx, cy); with an empty ink box the text
    // extent (tw x th) is centred instead. Halves round away from zero.
    static wxPoint GlyphOrigin(double cx, double cy, const wxRect& inkBox, int textWidth, int textHeight);

    // Ink bounds of `glyph` in `font` relative to the point where its text is
    // drawn, as rendered on a device context like `dc`; empty when nothing
    // is inked or no bitmap can be made.
    static wxRect MeasureInkBox(wxDC& dc, const wxString& glyph, const wxFont& font);

    // The glyph font for a window font of `pointSize` points: max(6, size - 1).
    static int GlyphPointSize(int windowPointSize);

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void PaintFace(PaintScope& paint, wxGraphicsContext& gc, const appearance::Theme& theme,
                   double scale) override;
    bool ShowsHover() const override { return pointer.IsHovered(); }
    void ForgetHover() override { pointer.SetHovered(false); }

    wxString glyph;
    PointerTracker pointer{this};
    std::function<void()> onClick;
    wxRect inkBox;
    wxString inkKey;
};

} // namespace ui
