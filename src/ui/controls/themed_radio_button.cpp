#include "ui/controls/themed_radio_button.h"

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

ThemedRadioButton::ThemedRadioButton(wxWindow* parent, const wxString& label, int group)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel")
    , label_(label)
    , group_(group)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(toggleMinSize(*this, label_));
    ApplyTheme();
    Bind(wxEVT_PAINT, &ThemedRadioButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &ThemedRadioButton::OnLeftDown, this);
    pointer_.BindHover();
}

ThemedRadioButton::~ThemedRadioButton() = default;

void ThemedRadioButton::SetChecked(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    if (checked_)
        ClearGroup();
    Refresh();
}

void ThemedRadioButton::ApplyTheme()
{
    if (const appearance::Theme* theme = appearance::currentTheme())
        SetBackgroundColour(theme->surface());
    Refresh();
}

void ThemedRadioButton::OnLeftDown(wxMouseEvent&)
{
    if (checked_)
        return;
    checked_ = true;
    ClearGroup();
    Refresh();
    wxCommandEvent event(wxEVT_RADIOBUTTON, GetId());
    event.SetEventObject(this);
    event.SetInt(1);
    ProcessWindowEvent(event);
}

void ThemedRadioButton::ClearGroup()
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    for (wxWindow* child : parent->GetChildren()) {
        auto* other = dynamic_cast<ThemedRadioButton*>(child);
        if (!other || other == this || other->group_ != group_ || !other->checked_)
            continue;
        other->checked_ = false;
        other->Refresh();
    }
}

void ThemedRadioButton::OnPaint(wxPaintEvent&)
{
    const appearance::Theme* theme = appearance::currentTheme();
    PaintScope paint(this, theme ? theme->surface() : GetBackgroundColour());
    Draw(paint);
}

void ThemedRadioButton::PaintTo(wxDC& dc)
{
    const appearance::Theme* theme = appearance::currentTheme();
    PaintScope paint(dc, theme ? theme->surface() : GetBackgroundColour());
    Draw(paint);
}

void ThemedRadioButton::Draw(PaintScope& paint)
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

    const bool accented = checked_ || pointer_.IsHovered();
    gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(accented ? accent : theme->neutral()).Width(std::max(1.0, t))));
    gc->SetBrush(wxBrush(theme->surface()));
    gc->DrawEllipse(t / 2.0, y0 + t / 2.0, m - t, m - t);

    if (checked_) {
        const double d = 0.46 * m;
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(accent));
        gc->DrawEllipse((m - d) / 2.0, y0 + (m - d) / 2.0, d, d);
    }

    drawToggleLabel(*gc, *this, *theme, label_, height);
}

} // namespace ui
