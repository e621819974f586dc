#pragma once

#include <memory>

#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxAutoBufferedPaintDC;
class wxDC;
class wxGraphicsContext;
class wxWindow;

namespace ui {

// One paint of a custom-drawn control, the way every control of ours paints:
// a buffered paint DC whose whole area is cleared to a solid background, then
// an anti-aliased graphics context on it.
//
//     void MyControl::OnPaint(wxPaintEvent&)
//     {
//         const appearance::Theme* theme = appearance::currentTheme();
//         ui::PaintScope paint(this, theme ? theme->surface() : GetBackgroundColour());
//         wxGraphicsContext* gc = paint.Graphics();
//         if (!theme || !gc)
//             return; // the cleared background is all that is drawn
//         ...
//     }
//
// The window must use wxBG_STYLE_PAINT. The graphics context is created on
// the first call of Graphics(), so a control may draw on Dc() first (as the
// list box does with its rows) and make the context only when it needs one.
// Drawing done through the context is flushed when the scope ends.
class PaintScope {
public:
    // Paints `window` from its paint handler (only valid inside wxEVT_PAINT).
    PaintScope(wxWindow* window, const wxColour& background);
    // Paints into a DC the caller owns, for instance a wxMemoryDC on an
    // offscreen bitmap, so tests can check the pixels the paint code makes.
    PaintScope(wxDC& dc, const wxColour& background);
    // Either of the two: into `*target` when it is given, else on screen as
    // from the paint handler (then `window` must be given; with a target it
    // is not used). Lets a control's paint handler and its
    // offscreen PaintTo(wxDC&) share one paint function:
    //
    //     void MyControl::OnPaint(wxPaintEvent&) { Paint(nullptr); }
    //     void MyControl::PaintTo(wxDC& dc) { Paint(&dc); }
    //     void MyControl::Paint(wxDC* target)
    //     {
    //         ui::PaintScope paint(this, target, background);
    //         ...
    //     }
    PaintScope(wxWindow* window, wxDC* target, const wxColour& background);
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    wxDC& Dc() { return *dc_; }
    // Anti-aliased (wxANTIALIAS_DEFAULT) graphics context on Dc(); null
    // when none can be created. Owned by the scope.
    wxGraphicsContext* Graphics();
    // The area being painted: the window's client size, or the DC's size.
    wxSize Size() const { return size_; }

private:
    std::unique_ptr<wxAutoBufferedPaintDC> paintDc_;
    wxDC* dc_ = nullptr;
    wxSize size_;
    std::unique_ptr<wxGraphicsContext> gc_;
    bool gcTried_ = false;
};

} // namespace ui
