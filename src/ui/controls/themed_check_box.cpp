/*
 * Shows a two-state mark with a label and flips it on a left press. The state lives in checked_:
 * both SetChecked and the mouse handler change it and ask for a repaint, but only the mouse
 * handler sends an event. Draw leaves the shared layout to paintToggle and supplies a callback
 * that paints just the mark.
 */
#include "ui/controls/themed_check_box.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/toggle_painting.h"

namespace ui {

ThemedCheckBox::ThemedCheckBox(wxWindow* parent, const wxString& label)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel")
    , label_(label)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Measured once from the label, which does not change after construction.
    SetMinSize(toggleMinSize(*this, label_));
    ApplyTheme();
    Bind(wxEVT_PAINT, &ThemedCheckBox::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &ThemedCheckBox::OnLeftDown, this);
    pointer_.BindHover();
}

ThemedCheckBox::~ThemedCheckBox() = default;

void ThemedCheckBox::SetChecked(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    Refresh();
}

void ThemedCheckBox::ApplyTheme()
{
    // Without a theme the panel keeps the background colour it has.
    if (const appearance::Theme* theme = appearance::currentTheme())
        SetBackgroundColour(theme->surface());
    Refresh();
}

void ThemedCheckBox::OnLeftDown(wxMouseEvent&)
{
    // The state is flipped before the event goes out, so a handler that calls IsChecked sees the
    // new value, the same as GetInt.
    checked_ = !checked_;
    Refresh();
    wxCommandEvent event(wxEVT_CHECKBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(checked_ ? 1 : 0);
    ProcessWindowEvent(event);
}

void ThemedCheckBox::OnPaint(wxPaintEvent&)
{
    Draw(nullptr);
}

void ThemedCheckBox::PaintTo(wxDC& dc)
{
    Draw(&dc);
}

void ThemedCheckBox::Draw(wxDC* target)
{
    paintToggle(*this, target, label_, [this](wxGraphicsContext& gc, const appearance::Theme& theme,
                                              const ToggleMark& mark) {
        const double m = mark.side;
        const double y0 = mark.top;
        const double t = mark.line;
        const double r = FromDIP(3);

        if (checked_) {
            gc.SetPen(*wxTRANSPARENT_PEN);
            gc.SetBrush(wxBrush(mark.accent));
            // Filled without a pen, so the box covers the full side m from 0 to m.
            gc.DrawRoundedRectangle(0.0, y0, m, m, r);
            gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(theme.surface())
                                       .Width(std::max(1, FromDIP(2)))
                                       .Cap(wxCAP_ROUND)
                                       .Join(wxJOIN_ROUND)));
            wxGraphicsPath tick = gc.CreatePath();
            // The tick's points are fractions of the side, so it scales with the mark. For m = 15
            // it runs from (3.6, 7.8) down to (6.3, 10.5) and up to (11.4, 4.5), with y counted
            // from y0.
            tick.MoveToPoint(0.24 * m, y0 + 0.52 * m);
            tick.AddLineToPoint(0.42 * m, y0 + 0.70 * m);
            tick.AddLineToPoint(0.76 * m, y0 + 0.30 * m);
            gc.StrokePath(tick);
        } else {
            gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(pointer_.IsHovered() ? mark.accent : theme.neutral())
                                       .Width(std::max(1.0, t))));
            gc.SetBrush(wxBrush(theme.surface()));
            // Inset by half the line so that the outer edge of the stroke meets the edge of the
            // checked box: with m = 15 and t = 1 the path runs from 0.5 to 14.5 and the stroke
            // from 0 to 15.
            gc.DrawRoundedRectangle(t / 2.0, y0 + t / 2.0, m - t, m - t, r);
        }
    });
}

} // namespace ui
