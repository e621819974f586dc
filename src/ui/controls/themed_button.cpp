/*
 * Draws a push button by hand and turns a mouse click or a press of Space into a command event.
 * The mouse and key handlers record hover and press in the pointer tracker; Draw reads that state
 * together with the focus, the enabled flag and primary_ at each paint and gets its colours from
 * buttonColours. Both ways of pressing end the press first and then go through Click, which sends
 * wxEVT_BUTTON. A mouse press holds the capture, so the paths that cut it short, a dialog key or a
 * loss of focus, have to release it themselves.
 */
#include "ui/controls/themed_button.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/toplevel.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/metrics.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scaled_accent.h"

namespace ui {

// Works in layers: base colours, then the press or hover tint, then the disabled fade over the
// result, so a disabled primary button still fades from its accent fill. Pressed is tested before
// hovered because the pointer is normally still over a button that is being held.
ButtonColours buttonColours(const appearance::Theme& theme, const wxColour& accent, const wxColour& background,
                            bool primary, bool hovered, bool pressed, bool enabled)
{
    ButtonColours c;
    if (primary) {
        c.fill = accent;
        if (pressed)
            c.fill = appearance::mix(accent, background, 0.18);
        else if (hovered)
            c.fill = appearance::mix(accent, theme.text(), 0.16);
        // Copied after the tint, so the outline of a primary button has the same colour as its
        // fill in each state; the disabled fade below treats both alike.
        c.outline = c.fill;
        c.label = background;
    } else {
        c.fill = theme.hover();
        c.outline = appearance::mix(theme.neutral(), theme.mutedText(), 0.25);
        c.label = theme.text();
        if (pressed || hovered) {
            c.fill = appearance::mix(c.fill, accent, pressed ? 0.38 : 0.22);
            c.outline = accent;
        }
    }
    if (!enabled) {
        c.fill = appearance::mix(c.fill, background, 0.55);
        c.outline = appearance::mix(c.outline, background, 0.55);
        c.label = appearance::mix(c.label, background, 0.55);
    }
    return c;
}

ThemedButton::ThemedButton(wxWindow* parent, wxWindowID id, const wxString& label, int primary)
    : primary_(primary)
{
    // Create is called in the body rather than through the base initialiser, so virtual calls made
    // from it reach the overrides of this class. The tracker in pointer_ is constructed earlier,
    // when the window does not exist yet.
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "control");
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetLabel(label);
    // A best size cached during Create would not have counted the label, which is set only
    // afterwards.
    InvalidateBestSize();

    Bind(wxEVT_PAINT, &ThemedButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &ThemedButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ThemedButton::OnLeftUp, this);
    Bind(wxEVT_ENTER_WINDOW, &ThemedButton::OnMouseEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &ThemedButton::OnMouseLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ThemedButton::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &ThemedButton::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &ThemedButton::OnKeyUp, this);
    Bind(wxEVT_SET_FOCUS, &ThemedButton::OnFocusChanged, this);
    Bind(wxEVT_KILL_FOCUS, &ThemedButton::OnFocusChanged, this);
}

ThemedButton::~ThemedButton() = default;

void ThemedButton::SetPrimary(int primary)
{
    if (primary == primary_)
        return;
    primary_ = primary;
    Refresh();
}

// The handlers run inside ProcessWindowEvent and may close the dialog that owns the button, so
// Click and its callers here touch no member once the event has been sent.
void ThemedButton::Click()
{
    if (!IsEnabled())
        return;
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

bool ThemedButton::Enable(bool enable)
{
    // The base returns false when the flag already had this value; nothing then needs repainting.
    if (!wxControl::Enable(enable))
        return false;
    if (!enable)
        pointer_.SetHovered(false);
    Refresh();
    return true;
}

void ThemedButton::ApplyTheme()
{
    Refresh();
}

wxColour ThemedButton::GetParentBackgroundColour() const
{
    const wxWindow* parent = GetParent();
    if (parent && parent->GetBackgroundColour().IsOk())
        return parent->GetBackgroundColour();
    const appearance::Theme* theme = appearance::currentTheme();
    // White is the last resort, when neither the parent nor a theme supplies a colour.
    return theme ? theme->dialogBackground() : wxColour(255, 255, 255);
}

wxSize ThemedButton::DoGetBestSize() const
{
    int tw = 0;
    int th = 0;
    GetTextExtent(GetLabel(), &tw, &th);
    // Padding is added to the label, with a minimum for short ones. At scale 1 a label of 100 x 18
    // pixels gives max(84, 132) by max(30, 28), so 132 x 30.
    return wxSize(std::max(FromDIP(84), tw + 2 * FromDIP(16)), std::max(FromDIP(30), th + 2 * FromDIP(5)));
}

void ThemedButton::OnPaint(wxPaintEvent&)
{
    Draw(nullptr);
}

void ThemedButton::PaintTo(wxDC& dc)
{
    Draw(&dc);
}

void ThemedButton::Draw(wxDC* target)
{
    const wxColour background = GetParentBackgroundColour();
    PaintScope paint(this, target, background);
    const appearance::Theme* theme = appearance::currentTheme();
    wxGraphicsContext* gc = paint.Graphics();
    if (!theme || !gc)
        return;

    const ButtonColours c = buttonColours(*theme, scaledAccent(*theme), background, IsPrimary(),
                                          pointer_.IsHovered(), pointer_.IsPressed(), IsEnabled());
    const double s = pixelScale(this);
    const double w = paint.Size().x;
    const double h = paint.Size().y;
    // A stroke is centred on its path, so the rectangle is inset by p / 2 to keep the outline
    // inside the window. At s = 1, p is 1.2: the path starts at 0.6 and the pen is truncated to 1
    // pixel. At s = 2, p is 2.4 and the pen 2 pixels wide.
    const double p = std::max(1.0, 1.2 * s);
    const double r = 6.0 * s;

    gc->SetPen(wxPen(c.outline, static_cast<int>(p), wxPENSTYLE_SOLID));
    gc->SetBrush(wxBrush(c.fill, wxBRUSHSTYLE_SOLID));
    gc->DrawRoundedRectangle(p / 2.0, p / 2.0, w - p, h - p, r);

    if (HasFocus()) {
        const double i = 3.5 * s;
        gc->SetPen(wxPen(appearance::mix(c.fill, c.label, 0.6), static_cast<int>(std::max(1.0, s)), wxPENSTYLE_SOLID));
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        // Taking the inset off the radius keeps the corners of the focus ring concentric with the
        // outline: at s = 1 it is 6 - 3.5 = 2.5.
        gc->DrawRoundedRectangle(i, i, w - 2.0 * i, h - 2.0 * i, std::max(0.0, r - i));
    }

    gc->SetFont(GetFont(), c.label);
    double tw = 0.0;
    double th = 0.0;
    gc->GetTextExtent(GetLabel(), &tw, &th);
    gc->DrawText(GetLabel(), (w - tw) / 2.0, (h - th) / 2.0);
}

void ThemedButton::OnLeftDown(wxMouseEvent&)
{
    if (!IsEnabled())
        return;
    SetFocus();
    pointer_.BeginMousePress();
}

void ThemedButton::OnLeftUp(wxMouseEvent& event)
{
    // The press ends wherever the button is released, but only a release inside clicks, so
    // dragging off the button abandons the click.
    const bool wasPressed = pointer_.EndMousePress();
    if (wasPressed && pointer_.IsInside(event))
        Click();
}

void ThemedButton::OnMouseEnter(wxMouseEvent&)
{
    pointer_.SetHovered(true);
}

void ThemedButton::OnMouseLeave(wxMouseEvent&)
{
    pointer_.SetHovered(false);
}

void ThemedButton::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    pointer_.CancelPress();
}

// While the button holds the mouse, the toolkit hands keys to it alone and
// sends no char hook, so the dialog's Enter and Esc would never arrive: the
// button ends its mouse press (the key's action is then the only one) and
// passes the key on as the char hook it should have been.
bool ThemedButton::PassDialogKeyOn(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (!HasCapture() || (key != WXK_ESCAPE && key != WXK_RETURN && key != WXK_NUMPAD_ENTER))
        return false;
    wxWindow* top = wxGetTopLevelParent(this);
    if (!top || top == this)
        return false;
    // CancelPress also serves OnCaptureLost, where the capture is already gone, so the capture is
    // released separately, and before the hook runs: a handler may end the dialog.
    ReleaseMouse();
    pointer_.CancelPress();
    wxKeyEvent hook(wxEVT_CHAR_HOOK, event);
    hook.SetEventObject(this);
    hook.SetId(top->GetId());
    // When the dialog skips the key this is false and OnKeyDown carries on as usual, though the
    // mouse press has been cancelled by then.
    return top->GetEventHandler()->ProcessEvent(hook);
}

void ThemedButton::OnKeyDown(wxKeyEvent& event)
{
    if (PassDialogKeyOn(event))
        return;
    if (event.GetKeyCode() != WXK_SPACE) {
        event.Skip();
        return;
    }
    // A held Space repeats its key-down event; only the first one starts the press.
    if (!pointer_.IsPressed())
        pointer_.SetPressed(true);
}

void ThemedButton::OnKeyUp(wxKeyEvent& event)
{
    // A Space release without a press, for instance when the key went down in another control, is
    // not a click.
    if (event.GetKeyCode() != WXK_SPACE || !pointer_.IsPressed()) {
        event.Skip();
        return;
    }
    pointer_.SetPressed(false);
    Click();
}

// A press does not survive the focus leaving the button: a Space press
// followed by Tab would otherwise stay pressed (and click on a later Space
// release elsewhere). A mouse press in progress lets go of its capture.
void ThemedButton::OnFocusChanged(wxFocusEvent& event)
{
    if (event.GetEventType() == wxEVT_KILL_FOCUS && pointer_.IsPressed()) {
        if (HasCapture())
            ReleaseMouse();
        pointer_.CancelPress();
    }
    // Needed on gaining and on losing the focus, because Draw shows the ring only while HasFocus
    // is true.
    Refresh();
    event.Skip();
}

} // namespace ui
