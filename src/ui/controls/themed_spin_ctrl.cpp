/*
 * Combines a borderless text field with two painted arrow buttons into one number box. Arrow
 * presses, the repeat timer, the wheel and the up and down keys all end in Step, which starts from
 * what the field shows, clamps, writes the result back and sends wxEVT_SPINCTRL if it changed.
 * hoverPart and pressedPart hold 0 for none, 1 for the upper arrow and 2 for the lower; mouse
 * handlers set them and painting reads them. While the control is disabled the field is hidden and
 * OnPaint draws the number in its place.
 */
#include "ui/controls/themed_spin_ctrl.h"

#include <algorithm>
#include <cstdint>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "platform/gtk/flat_text_entry.h"
#include "ui/controls/metrics.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scaled_accent.h"

namespace ui {
namespace {

wxString formatValue(int value)
{
    return wxString::Format("%d", value);
}

} // namespace

// Bounds given in the wrong order are swapped, so 10 and 0 mean 0 to 10; std::clamp needs the
// lower bound first, here and in every later call.
ThemedSpinCtrl::ThemedSpinCtrl(wxWindow* parent, int min, int max, int initialValue)
    : minimum(std::min(min, max))
    , maximum(std::max(min, max))
    , value(std::clamp(initialValue, std::min(min, max), std::max(min, max)))
    , repeatTimer(this, wxID_ANY)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "control");
    // Only the text field takes the focus; the container passes it on.
    m_container.DisableSelfFocus();

    textField = new wxTextCtrl(this, wxID_ANY, formatValue(value), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                               wxDefaultValidator, "text");
    textField->Bind(wxEVT_KEY_DOWN, &ThemedSpinCtrl::OnTextKeyDown, this);
    textField->Bind(wxEVT_KILL_FOCUS, &ThemedSpinCtrl::OnTextKillFocus, this);
    textField->Bind(wxEVT_MOUSEWHEEL, &ThemedSpinCtrl::OnMouseWheel, this);
    // A best size worked out before the field existed would be the fixed fallback of
    // DoGetBestSize, so the cached one is dropped.
    InvalidateBestSize();

    Bind(wxEVT_PAINT, &ThemedSpinCtrl::OnPaint, this);
    Bind(wxEVT_SIZE, &ThemedSpinCtrl::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &ThemedSpinCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ThemedSpinCtrl::OnLeftUp, this);
    Bind(wxEVT_MOTION, &ThemedSpinCtrl::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &ThemedSpinCtrl::OnMouseLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ThemedSpinCtrl::OnCaptureLost, this);
    Bind(wxEVT_MOUSEWHEEL, &ThemedSpinCtrl::OnMouseWheel, this);
    Bind(wxEVT_TIMER, &ThemedSpinCtrl::OnTimer, this, repeatTimer.GetId());
    Bind(wxEVT_SET_FOCUS, &ThemedSpinCtrl::OnSetFocus, this);
}

ThemedSpinCtrl::~ThemedSpinCtrl()
{
    repeatTimer.Stop();
    if (HasCapture())
        ReleaseMouse();
}

// Text that has been typed but not yet committed counts, limited to the bounds: with a maximum of
// 100, " 250 " reads as 100. Empty or non-numeric text, or a hidden field, gives the last stored
// value.
int ThemedSpinCtrl::GetValue() const
{
    if (textField && textField->IsShown()) {
        wxString text = textField->GetValue();
        text.Trim(true).Trim(false);
        // ToInt may leave a partial number behind on failure: read it only on success.
        int parsed = 0;
        if (text.ToInt(&parsed, 10))
            return std::clamp(parsed, minimum, maximum);
    }
    return value;
}

void ThemedSpinCtrl::SetValue(int newValue)
{
    value = std::clamp(newValue, minimum, maximum);
    if (textField)
        textField->ChangeValue(formatValue(value));
    Refresh();
}

void ThemedSpinCtrl::Step(int delta)
{
    if (!IsThisEnabled())
        return;
    // Starts from the typed text, not from the stored value: after typing 42, one step up gives 43
    // even though 42 was never committed.
    const int old = GetValue();
    // In 64 bits, so a step beyond the int range still lands on the bound.
    const std::int64_t target = std::int64_t{old} + delta;
    SetValue(static_cast<int>(std::clamp<std::int64_t>(target, minimum, maximum)));
    // At a bound nothing moves and no event is sent: 100 plus 1 with a maximum of 100 stays 100.
    // SetValue has still run, so typed text such as 250 is replaced by 100.
    if (value == old)
        return;
    wxSpinEvent event(wxEVT_SPINCTRL, GetId());
    event.SetEventObject(this);
    event.SetInt(value);
    ProcessWindowEvent(event);
}

void ThemedSpinCtrl::CommitText()
{
    // Looks like a no-op but normalises: GetValue parses and limits the text, and SetValue stores
    // the number and rewrites the field. Text that is not a number turns back into the last stored
    // value.
    SetValue(GetValue());
}

void ThemedSpinCtrl::ApplyTheme()
{
    if (const appearance::Theme* theme = appearance::currentTheme(); theme && textField) {
        textField->SetBackgroundColour(theme->neutral());
        textField->SetForegroundColour(theme->text());
        // The field and the control read as one box: no frame of the field's own.
        platform::styleFlatTextEntry(textField, theme->neutral(), theme->text());
    }
    Refresh();
}

// Disabling ends any press or hover first, because the repeat timer would otherwise keep running.
// The field is compared by its own visibility, not by the base class result, so the two cannot
// drift apart.
bool ThemedSpinCtrl::Enable(bool enable)
{
    if (!enable) {
        hoverPart = 0;
        pressedPart = 0;
        repeatTimer.Stop();
        // A press that was in progress must not keep the pointer grabbed.
        if (HasCapture())
            ReleaseMouse();
    }
    const bool changed = wxNavigationEnabled<wxControl>::Enable(enable);
    if (textField && textField->IsShown() != enable) {
        textField->Show(enable);
        if (enable)
            LayoutText();
    }
    if (changed)
        Refresh();
    return changed;
}

// Leaves room for one digit more than the maximum has: 100 is measured as four zeros, plus 6 DIP
// of padding on both sides and 20 DIP for the arrows. The fixed size serves as long as there is no
// field to measure with.
wxSize ThemedSpinCtrl::DoGetBestSize() const
{
    if (!textField)
        return FromDIP(wxSize(78, 26));
    const int digits = static_cast<int>(formatValue(maximum).length()) + 1;
    const int textWidth = textField->GetTextExtent(wxString('0', digits)).x;
    const int width = textWidth + 2 * FromDIP(6) + FromDIP(20);
    const int height = std::max(FromDIP(26), textField->GetBestSize().y);
    return wxSize(width, height);
}

int ThemedSpinCtrl::ArrowsLeft() const
{
    return GetClientSize().x - FromDIP(20);
}

// Returns 0 outside the arrow column, 1 in its upper half and 2 in its lower. With a client of 78
// by 26 and a scale of 1 the column starts at x 58, and y 12 is still part 1 while y 13 is part 2.
// OnPaint splits an odd height the same way, so the hit areas match the drawn ones.
int ThemedSpinCtrl::PartAt(const wxPoint& point) const
{
    const wxSize size = GetClientSize();
    if (point.x < ArrowsLeft() || point.x >= size.x || point.y < 0 || point.y >= size.y)
        return 0;
    return point.y < size.y / 2 ? 1 : 2;
}

// Fits the field between the left padding and the arrows and centres it vertically. At a width of
// 78 it starts at 6 and is 52 wide, ending at 58 where the arrows begin; a control too narrow for
// that gets a width of 0, not a negative one.
void ThemedSpinCtrl::LayoutText()
{
    if (!textField)
        return;
    const wxSize size = GetClientSize();
    const int padding = FromDIP(6);
    const int height = std::min(size.y, textField->GetBestSize().y);
    const int width = std::max(0, ArrowsLeft() - padding);
    textField->SetSize(padding, (size.y - height) / 2, width, height);
}

// Stops the repeat but leaves the mouse capture alone; OnLeftUp releases that itself.
void ThemedSpinCtrl::EndPress()
{
    repeatTimer.Stop();
    if (pressedPart != 0) {
        pressedPart = 0;
        Refresh();
    }
}

void ThemedSpinCtrl::OnLeftDown(wxMouseEvent& event)
{
    const int part = PartAt(event.GetPosition());
    if (part == 0) {
        if (textField && textField->IsShown())
            textField->SetFocus();
        event.Skip();
        return;
    }
    // A disabled control takes no press (and so grabs no pointer).
    if (!IsThisEnabled())
        return;
    // With the capture held, the button release arrives here even if the pointer has left the
    // control by then.
    if (!HasCapture())
        CaptureMouse();
    // Set before Step, whose event handler may disable the control and so clear it again.
    pressedPart = part;
    Refresh();
    Step(part == 1 ? 1 : -1);
    // One-shot, for the longer or shorter first wait; OnTimer then switches to the steady
    // interval.
    repeatTimer.StartOnce(kFirstRepeatMs);
}

void ThemedSpinCtrl::OnTimer(wxTimerEvent&)
{
    // The press can have ended between two ticks, or inside a handler that Step called, after
    // which the timer was started again. This check is what stops it then.
    if (pressedPart == 0) {
        repeatTimer.Stop();
        return;
    }
    Step(pressedPart == 1 ? 1 : -1);
    // Restarted only when it is not yet running at the repeat interval, so the first tick makes
    // the switch and later ticks leave the timer alone.
    if (!(repeatTimer.IsRunning() && repeatTimer.GetInterval() == kRepeatMs))
        repeatTimer.Start(kRepeatMs, wxTIMER_CONTINUOUS);
}

void ThemedSpinCtrl::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    EndPress();
    event.Skip();
}

void ThemedSpinCtrl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Does not call ReleaseMouse, since the capture has already been taken away.
    repeatTimer.Stop();
    pressedPart = 0;
    Refresh();
}

void ThemedSpinCtrl::OnMotion(wxMouseEvent& event)
{
    const int part = PartAt(event.GetPosition());
    // Sliding off the pressed arrow ends the repeat for good: moving back onto it only hovers, and
    // a new press is needed to step again. The capture stays until the button comes up.
    if (pressedPart != 0 && part != pressedPart)
        EndPress();
    if (part != hoverPart) {
        hoverPart = part;
        Refresh();
    }
    event.Skip();
}

void ThemedSpinCtrl::OnMouseLeave(wxMouseEvent& event)
{
    if (hoverPart != 0) {
        hoverPart = 0;
        Refresh();
    }
    event.Skip();
}

void ThemedSpinCtrl::OnMouseWheel(wxMouseEvent& event)
{
    // Horizontal swipes arrive as wheel events as well; they are not ours.
    if (event.GetWheelRotation() == 0 || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
        event.Skip();
        return;
    }
    // One step for each event, whatever the size of its rotation. The event is not skipped, so the
    // text field does not handle it as well.
    Step(event.GetWheelRotation() > 0 ? 1 : -1);
}

void ThemedSpinCtrl::OnTextKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        Step(1);
        // Returning without Skip keeps the key from the field, which would otherwise move its
        // caret.
        return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        Step(-1);
        return;
    default:
        // Must be skipped, or ordinary typing would never reach the field.
        event.Skip();
    }
}

void ThemedSpinCtrl::OnTextKillFocus(wxFocusEvent& event)
{
    CommitText();
    // The native field needs the focus event too, so it has to be passed on.
    event.Skip();
}

// Passes focus that lands on the container to the field; a hidden field cannot take it.
void ThemedSpinCtrl::OnSetFocus(wxFocusEvent& event)
{
    if (textField && textField->IsShown())
        textField->SetFocus();
    event.Skip();
}

void ThemedSpinCtrl::OnSize(wxSizeEvent& event)
{
    LayoutText();
    Refresh();
    event.Skip();
}

void ThemedSpinCtrl::OnPaint(wxPaintEvent&)
{
    const appearance::Theme* theme = appearance::currentTheme();
    PaintScope paint(this, theme ? theme->neutral() : GetBackgroundColour());
    // Without a theme nothing is drawn beyond what PaintScope does with the window's own
    // background colour.
    wxGraphicsContext* gc = theme ? paint.Graphics() : nullptr;
    if (!gc)
        return;
    const wxSize size = paint.Size();
    const int w = size.x;
    const int h = size.y;
    const bool enabled = IsThisEnabled();
    const wxColour accent = scaledAccent(*theme);
    wxColour arrowColour = appearance::mix(theme->neutral(), theme->text(), 0.75);
    if (!enabled)
        arrowColour = appearance::mix(arrowColour, theme->neutral(), 0.55);

    const int left = ArrowsLeft();
    DrawArrowButton(*gc, wxRect(left, 0, w - left, h / 2), 1, accent, arrowColour, theme->neutral());
    // The lower button takes h - h / 2, so an odd height leaves no gap: 27 splits into 13 and 14.
    DrawArrowButton(*gc, wxRect(left, h / 2, w - left, h - h / 2), 2, accent, arrowColour, theme->neutral());

    const double s = pixelScale(this);
    const wxColour separator = enabled ? appearance::mix(theme->neutral(), theme->mutedText(), 0.35) : theme->neutral();
    gc->SetPen(wxPen(separator, std::max(1, static_cast<int>(s)), wxPENSTYLE_SOLID));
    gc->StrokeLine(left, FromDIP(6) / 2, left, h - FromDIP(6) / 2);

    // Stands in for the hidden field, with the same left padding as LayoutText, so the number
    // keeps its place when the control is disabled.
    if (!enabled && textField) {
        const wxString text = formatValue(value);
        gc->SetFont(textField->GetFont(), appearance::mix(theme->text(), theme->neutral(), 0.55));
        double textWidth = 0;
        double textHeight = 0;
        gc->GetTextExtent(text, &textWidth, &textHeight);
        gc->DrawText(text, FromDIP(6), (h - textHeight) / 2);
    }
}

void ThemedSpinCtrl::DrawArrowButton(wxGraphicsContext& gc, const wxRect& rect, int part, const wxColour& accent,
                                     const wxColour& arrowColour, const wxColour& neutral) const
{
    const bool pressed = part == pressedPart;
    // A press anywhere suppresses the hover look, so at most one of the two buttons is highlighted
    // at a time.
    const bool hovered = pressedPart == 0 && part == hoverPart;
    if (IsThisEnabled() && (pressed || hovered)) {
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(appearance::mix(neutral, accent, pressed ? 0.38 : 0.22), wxBRUSHSTYLE_SOLID));
        gc.DrawRectangle(rect.x, rect.y, rect.width, rect.height);
        DrawChevron(gc, rect, part == 1, accent);
    } else {
        DrawChevron(gc, rect, part == 1, arrowColour);
    }
}

void ThemedSpinCtrl::DrawChevron(wxGraphicsContext& gc, const wxRect& rect, bool up, const wxColour& colour) const
{
    const double s = pixelScale(this);
    // The width is cut to whole pixels and is at least 1: a scale of 1 gives 1, a scale of 2 gives
    // 3.
    wxGraphicsPenInfo pen(colour, std::max(1.0, static_cast<double>(static_cast<int>(1.6 * s))));
    pen.Cap(wxCAP_ROUND).Join(wxJOIN_ROUND);
    gc.SetPen(gc.CreatePen(pen));
    const double cx = rect.x + rect.width / 2.0;
    const double cy = rect.y + rect.height / 2.0;
    // The tip and the ends lie 1.2 units on either side of the centre, so both directions look
    // equally centred. With cy 6.5 and a scale of 1 the upward chevron has its tip at 5.3 and its
    // ends at 7.7.
    const double apexY = up ? cy - 1.2 * s : cy + 1.2 * s;
    const double endY = up ? apexY + 2.4 * s : apexY - 2.4 * s;
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(cx - 4 * s, endY);
    path.AddLineToPoint(cx, apexY);
    path.AddLineToPoint(cx + 4 * s, endY);
    gc.StrokePath(path);
}

} // namespace ui
