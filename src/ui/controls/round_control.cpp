/*
 * Gives round controls one paint route: OnPaint and PaintTo both enter Paint, which opens the
 * paint scope and hands the face to the subclass's PaintFace. The target tells the two apart, and
 * only a null one checks the hover against the pointer.
 */
#include "ui/controls/round_control.h"

#include <utility>

#include <wx/utils.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/metrics.h"
#include "ui/controls/paint_scope.h"

namespace ui {

namespace {

std::function<bool(const wxWindow&)>& pointerProbe()
{
    // Created on first use and kept between calls; while it is empty, Paint asks the real pointer.
    static std::function<bool(const wxWindow&)> probe;
    return probe;
}

} // namespace

RoundControl::RoundControl(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE,
              wxPanelNameStr)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &RoundControl::OnPaint, this);
}

bool RoundControl::PointerIsOver(const wxWindow& window)
{
    return window.IsShownOnScreen() && window.GetScreenRect().Contains(wxGetMousePosition());
}

void RoundControl::SetPointerProbeForTesting(std::function<bool(const wxWindow&)> probe)
{
    pointerProbe() = std::move(probe);
}

void RoundControl::OnPaint(wxPaintEvent&)
{
    Paint(nullptr);
}

void RoundControl::PaintTo(wxDC& dc)
{
    Paint(&dc);
}

void RoundControl::Paint(wxDC* target)
{
    // This comes before any drawing, so the face painted below already shows the hover as gone.
    if (!target && ShowsHover()) {
        const auto& probe = pointerProbe();
        if (!(probe ? probe(*this) : PointerIsOver(*this)))
            ForgetHover();
    }
    const appearance::Theme* theme = appearance::currentTheme();
    PaintScope paint(this, target, theme ? theme->background() : GetBackgroundColour());
    wxGraphicsContext* gc = paint.Graphics();
    if (!theme || !gc)
        return;
    PaintFace(paint, *gc, *theme, pixelScale(this));
}

} // namespace ui
