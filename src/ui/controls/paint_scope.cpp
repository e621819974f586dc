/*
 * Prepares one paint: it picks the DC, clears it and makes a graphics context on first request.
 * The two shorter constructors delegate to the third, so choosing and clearing happen in one
 * place.
 */
#include "ui/controls/paint_scope.h"

#include <wx/brush.h>
#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/window.h>

namespace ui {
namespace {

void clearTo(wxDC& dc, const wxColour& background)
{
    dc.SetBackground(wxBrush(background, wxBRUSHSTYLE_SOLID));
    dc.Clear();
}

} // namespace

PaintScope::PaintScope(wxWindow* window, const wxColour& background)
    : PaintScope(window, nullptr, background)
{
}

PaintScope::PaintScope(wxDC& dc, const wxColour& background)
    : PaintScope(nullptr, &dc, background)
{
}

// Members are initialised in declaration order, so paintDc_ has to stay declared before dc_, which
// takes its pointer.
PaintScope::PaintScope(wxWindow* window, wxDC* target, const wxColour& background)
    : paintDc_(target ? nullptr : std::make_unique<wxAutoBufferedPaintDC>(window))
    , dc_(target ? target : paintDc_.get())
    , size_(target ? target->GetSize() : window->GetClientSize())
{
    clearTo(*dc_, background);
}

// The context goes first: it flushes into the DC it was made on.
PaintScope::~PaintScope()
{
    gc_.reset();
    paintDc_.reset();
}

wxGraphicsContext* PaintScope::Graphics()
{
    // The flag records the attempt, not its success: after a failed creation, later calls return
    // null without trying again.
    if (!gcTried_) {
        gcTried_ = true;
        wxGraphicsContext* gc = wxGraphicsContext::CreateFromUnknownDC(*dc_);
        if (gc)
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        gc_.reset(gc);
    }
    return gc_.get();
}

} // namespace ui
