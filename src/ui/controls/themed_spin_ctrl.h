#pragma once

#include <wx/containr.h>
#include <wx/control.h>
#include <wx/timer.h>

class wxGraphicsContext;
class wxTextCtrl;

namespace ui {

// Integer entry of the dialogs: a borderless text field for typing and, at
// its right, two painted arrows that step the value, repeating while held.
// The value always stays within [minimum, maximum]. Steps by the arrows, the
// arrow keys or the wheel send wxEVT_SPINCTRL (a wxSpinEvent, so a
// wxCommandEvent with the value as its int); typed text is taken over
// silently when the field loses the focus. The control itself never holds
// the focus: Tab enters and leaves the inner text field.
class ThemedSpinCtrl : public wxNavigationEnabled<wxControl> {
public:
    ThemedSpinCtrl(wxWindow* parent, int min, int max, int value);
    ~ThemedSpinCtrl() override;

    // The typed text when it is a whole number (clamped), else the stored value.
    int GetValue() const;
    // Silent: stores the clamped value and shows it.
    void SetValue(int newValue);
    // Steps from GetValue() by delta; sends the spin event when the value moved.
    void Step(int delta);
    // Takes over valid typed text (clamped); reverts invalid text.
    void CommitText();
    void ApplyTheme();

    bool Enable(bool enable = true) override;
    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestSize() const override;

    int ArrowsLeft() const;
    // 0 none, 1 up arrow, 2 down arrow.
    int PartAt(const wxPoint& point) const;
    void LayoutText();
    void DrawArrowButton(wxGraphicsContext& gc, const wxRect& rect, int part, const wxColour& accent,
                         const wxColour& arrowColour, const wxColour& neutral) const;
    void DrawChevron(wxGraphicsContext& gc, const wxRect& rect, bool up, const wxColour& colour) const;
    void EndPress();

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnTextKeyDown(wxKeyEvent& event);
    void OnTextKillFocus(wxFocusEvent& event);

    static constexpr int kFirstRepeatMs = 400;
    static constexpr int kRepeatMs = 70;

    wxTextCtrl* textField = nullptr;
    int minimum;
    int maximum;
    int value;
    int hoverPart = 0;
    int pressedPart = 0;
    wxTimer repeatTimer;
};

} // namespace ui
