/*
 * Draws a round button with a chevron and runs a stored callback when the left button goes down.
 * The hover flag lives in the pointer tracker, whose enter and leave handlers also repaint the
 * window; PaintFace then picks its colours from the enabled state and that flag. Pen widths and
 * chevron points come from static functions of plain numbers, so they can be worked out without a
 * window.
 */
#include "ui/controls/pager_arrow_button.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scaled_accent.h"

namespace ui {

PagerArrowButton::PagerArrowButton(wxWindow* parent, int arrowDirection)
    : RoundControl(parent)
    , direction(arrowDirection)
{
    SetMinSize(FromDIP(wxSize(44, 34)));
    SetCursor(wxCursor(wxCURSOR_HAND));
    Bind(wxEVT_LEFT_DOWN, &PagerArrowButton::OnLeftDown, this);
    pointer.BindHover();
}

void PagerArrowButton::SetOnClick(std::function<void()> callback)
{
    onClick = std::move(callback);
}

bool PagerArrowButton::Enable(bool enable)
{
    // Only an actual change of state repaints: clearing a hover that is not
    // there must not refresh a button that is already disabled.
    if (!enable && pointer.IsHovered())
        pointer.SetHovered(false);
    const bool changed = wxPanel::Enable(enable);
    if (changed)
        Refresh();
    return changed;
}

// The callback runs on the press, not the release, so no mouse capture or pressed state is needed.
void PagerArrowButton::OnLeftDown(wxMouseEvent& event)
{
    if (onClick)
        onClick();
    event.Skip();
}

int PagerArrowButton::OutlinePenWidth(double scale)
{
    // Scale 1 gives 1.5, rounded away from zero to 2; scale 0.25 rounds to 0 and is lifted to 1 so
    // that the ring stays visible.
    return std::max(1, static_cast<int>(std::lround(1.5 * scale)));
}

int PagerArrowButton::ChevronPenWidth(double scale)
{
    return std::max(1, static_cast<int>(std::lround(2.0 * scale)));
}

PagerArrowButton::Chevron PagerArrowButton::ChevronFor(int arrowDirection, double cx, double cy, double s)
{
    const bool left = arrowDirection == wxLEFT;
    // Tip and base lie 2.5 s on either side of cx, which keeps the chevron centred. For wxLEFT
    // around (22, 17) at scale 1 the tip is (19.5, 17) and the ends are (24.5, 9.5) and (24.5,
    // 24.5).
    const double tipX = left ? cx - 2.5 * s : cx + 2.5 * s;
    const double baseX = left ? tipX + 5.0 * s : tipX - 5.0 * s;
    return Chevron{{baseX, cy - 7.5 * s}, {tipX, cy}, {baseX, cy + 7.5 * s}};
}

void PagerArrowButton::PaintFace(PaintScope& paint, wxGraphicsContext& gc, const appearance::Theme& theme,
                                 double s)
{
    const wxSize size = paint.Size();
    const double cx = size.x / 2.0;
    const double cy = size.y / 2.0;
    const double d = 34.0 * s;

    wxColour fill = theme.surface();
    wxColour outline = theme.neutral();
    wxColour chevron = theme.text();
    // The disabled look is chosen before hover is considered. IsThisEnabled reads the button's own
    // flag, not the state of its parents.
    if (!IsThisEnabled()) {
        fill = appearance::mix(theme.background(), theme.surface(), 0.4);
        chevron = appearance::mix(theme.neutral(), theme.mutedText(), 0.35);
    } else if (pointer.IsHovered()) {
        const wxColour accent = scaledAccent(theme);
        fill = appearance::mix(theme.surface(), accent, 0.22);
        outline = accent;
    }

    gc.SetPen(wxPen(outline, OutlinePenWidth(s), wxPENSTYLE_SOLID));
    gc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    gc.DrawEllipse(cx - d / 2.0, cy - d / 2.0, d, d);

    // The arms are stroked as two separate lines, so it is the round caps that close the tip; flat
    // ends would leave a notch there.
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(chevron, ChevronPenWidth(s)).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND)));
    const Chevron c = ChevronFor(direction, cx, cy, s);
    gc.StrokeLine(c.from.m_x, c.from.m_y, c.tip.m_x, c.tip.m_y);
    gc.StrokeLine(c.tip.m_x, c.tip.m_y, c.to.m_x, c.to.m_y);
}

} // namespace ui
