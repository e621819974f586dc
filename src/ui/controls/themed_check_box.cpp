#include "ui/controls/themed_check_box.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scaled_accent.h"
#include "ui/controls/toggle_painting.h"

namespace ui {

ThemedCheckBox::ThemedCheckBox(wxWindow* parent, const wxString& label)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel")
    , label_(label)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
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
    if (const appearance::Theme* theme = appearance::currentTheme())
        SetBackgroundColour(theme->surface());
    Refresh();
}

void ThemedCheckBox::OnLeftDown(wxMouseEvent&)
{
    checked_ = !checked_;
    Refresh();
    wxCommandEvent event(wxEVT_CHECKBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(checked_ ? 1 : 0);
    ProcessWindowEvent(event);
}

void ThemedCheckBox::OnPaint(wxPaintEvent&)
{
    const appearance::Theme* theme = appearance::currentTheme();
    PaintScope paint(this, theme ? theme->surface() : GetBackgroundColour());
    Draw(paint);
}

void ThemedCheckBox::PaintTo(wxDC& dc)
{
    const appearance::Theme* theme = appearance::currentTheme();
    PaintScope paint(dc, theme ? theme->surface() : GetBackgroundColour());
    Draw(paint);
}

void ThemedCheckBox::Draw(PaintScope& paint)
{
    const appearance::Theme* theme = appearance::currentTheme();
    wxGraphicsContext* gc = paint.Graphics();
    if (!theme || !gc)
        return;

    const wxColour accent = scaledAccent(*theme);
    const double height = paint.Size().y;
    const double m = toggleMarkSide(*this);
    const double y0 = toggleMarkTop(*this, height);
    const double t = FromDIP(1);
    const double r = FromDIP(3);

    if (checked_) {
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(accent));
        gc->DrawRoundedRectangle(0.0, y0, m, m, r);
        gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(theme->surface())
                                     .Width(std::max(1, FromDIP(2)))
                                     .Cap(wxCAP_ROUND)
                                     .Join(wxJOIN_ROUND)));
        wxGraphicsPath tick = gc->CreatePath();
        tick.MoveToPoint(0.24 * m, y0 + 0.52 * m);
        tick.AddLineToPoint(0.42 * m, y0 + 0.70 * m);
        tick.AddLineToPoint(0.76 * m, y0 + 0.30 * m);
        gc->StrokePath(tick);
    } else {
        gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(pointer_.IsHovered() ? accent : theme->neutral())
                                     .Width(std::max(1.0, t))));
        gc->SetBrush(wxBrush(theme->surface()));
        gc->DrawRoundedRectangle(t / 2.0, y0 + t / 2.0, m - t, m - t, r);
    }

    drawToggleLabel(*gc, *this, *theme, label_, height);
}

} // namespace ui
