/*
 * Draws a radio button and keeps its group exclusive without a shared group object: when a button
 * becomes checked, it searches its parent's children for the others. A click or SetChecked first
 * updates checked_, then clears the rest, then repaints; the click path goes on to send the event.
 * Both paint paths meet in Draw, which hands the ring and dot to paintToggle as a lambda.
 */
#include "ui/controls/themed_radio_button.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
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

// An unchanged state returns early, without a search or repaint. Passing false touches this button
// alone, so the group may end up with none checked.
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
    // Sent last, so a handler that asks any button of the group already sees the new choice.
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
    Draw(nullptr);
}

void ThemedRadioButton::PaintTo(wxDC& dc)
{
    Draw(&dc);
}

void ThemedRadioButton::Draw(wxDC* target)
{
    paintToggle(*this, target, label_, [this](wxGraphicsContext& gc, const appearance::Theme& theme,
                                              const ToggleMark& mark) {
        const double m = mark.side;
        const double y0 = mark.top;
        const double t = mark.line;

        const bool accented = checked_ || pointer_.IsHovered();
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(accented ? mark.accent : theme.neutral()).Width(std::max(1.0, t))));
        gc.SetBrush(wxBrush(theme.surface()));
        gc.DrawEllipse(t / 2.0, y0 + t / 2.0, m - t, m - t);

        if (checked_) {
            // With a side of 15 the dot is 6.9 wide and starts 4.05 in, which centres it in the
            // ring.
            const double d = 0.46 * m;
            gc.SetPen(*wxTRANSPARENT_PEN);
            gc.SetBrush(wxBrush(mark.accent));
            gc.DrawEllipse((m - d) / 2.0, y0 + (m - d) / 2.0, d, d);
        }
    });
}

} // namespace ui
