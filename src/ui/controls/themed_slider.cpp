/*
 * Maps a whole number to a thumb position and a pointer position back to a number, using the same
 * track geometry for both. A press takes the mouse capture and sets the value at once; motion
 * keeps setting it for as long as the capture is held. Both go through SetValueFromX, which drops
 * unchanged values, then stores, repaints and sends the event.
 */
#include "ui/controls/themed_slider.h"

#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scaled_accent.h"

namespace ui {

// A maximum below 1 is raised to 1, because ThumbCentreX divides by it.
ThemedSlider::ThemedSlider(wxWindow* parent, int initialValue, int initialMaximum)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE,
              "panel")
    , value(initialValue)
    , maximum(std::max(1, initialMaximum))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(-1, FromDIP(20)));
    ApplyTheme();
    Bind(wxEVT_PAINT, &ThemedSlider::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &ThemedSlider::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ThemedSlider::OnLeftUp, this);
    Bind(wxEVT_MOTION, &ThemedSlider::OnMotion, this);
    // wxWidgets expects a window that captures the mouse to handle this event. There is nothing to
    // reset, since OnMotion asks HasCapture itself.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

ThemedSlider::~ThemedSlider()
{
    if (HasCapture())
        ReleaseMouse();
}

void ThemedSlider::ApplyTheme()
{
    if (const appearance::Theme* theme = appearance::currentTheme())
        SetBackgroundColour(theme->surface());
    Refresh();
}

double ThemedSlider::ThumbRadius() const
{
    return FromDIP(7);
}

// The centre travels from one radius inside the left edge to one inside the right, so the thumb is
// never cut off at the ends. With width 114 and radius 7 the travel is 100, and value 25 of 50
// lands at x 57.
double ThemedSlider::ThumbCentreX(double width) const
{
    const double r = ThumbRadius();
    const double u = std::max(1.0, width - 2 * r);
    const double fraction = std::clamp(static_cast<double>(value) / maximum, 0.0, 1.0);
    return r + fraction * u;
}

int ThemedSlider::ValueAtX(int x, double width) const
{
    const double r = ThumbRadius();
    // At least 1, so a client narrower than the thumb cannot cause a division by zero or a
    // negative travel.
    const double u = std::max(1.0, width - 2 * r);
    const double fraction = std::clamp((x - r) / u, 0.0, 1.0);
    // Rounds to the nearest value: with width 114, radius 7 and maximum 50, x 59 gives 0.52 * 50 =
    // 26, and any x up to 7 gives 0.
    return static_cast<int>(std::round(fraction * maximum));
}

void ThemedSlider::SetValueFromX(int x)
{
    const int newValue = ValueAtX(x, GetClientSize().x);
    if (newValue == value)
        return;
    value = newValue;
    Refresh();
    wxCommandEvent event(wxEVT_SLIDER, GetId());
    event.SetEventObject(this);
    event.SetInt(value);
    ProcessWindowEvent(event);
}

void ThemedSlider::OnPaint(wxPaintEvent&)
{
    const appearance::Theme* theme = appearance::currentTheme();
    PaintScope paint(this, theme ? theme->surface() : GetBackgroundColour());
    wxGraphicsContext* gc = theme ? paint.Graphics() : nullptr;
    if (!gc)
        return;
    const wxSize size = paint.Size();
    const double r = ThumbRadius();
    const double t = FromDIP(4);
    const double cy = size.y / 2.0;
    const double u = std::max(1.0, size.x - 2 * r);
    const double x = ThumbCentreX(size.x);
    const wxColour fill = scaledAccent(*theme);

    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(wxBrush(theme->neutral(), wxBRUSHSTYLE_SOLID));
    gc->DrawRoundedRectangle(r, cy - t / 2, u, t, t / 2);
    gc->SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    gc->DrawRoundedRectangle(r, cy - t / 2, x - r, t, t / 2);

    const double p = FromDIP(1);
    gc->SetPen(wxPen(theme->neutral(), static_cast<int>(p), wxPENSTYLE_SOLID));
    // Inset by half the pen so that the outline stays within the radius: radius 7 and pen 1 give
    // an ellipse 13 wide, 14 with its stroke.
    gc->DrawEllipse(x - r + p / 2, cy - r + p / 2, 2 * (r - p / 2), 2 * (r - p / 2));
}

void ThemedSlider::OnLeftDown(wxMouseEvent& event)
{
    pointer.BeginMousePress();
    SetValueFromX(event.GetX());
}

void ThemedSlider::OnMotion(wxMouseEvent& event)
{
    if (HasCapture() && event.Dragging())
        SetValueFromX(event.GetX());
}

void ThemedSlider::OnLeftUp(wxMouseEvent&)
{
    pointer.EndMousePress();
}

} // namespace ui
