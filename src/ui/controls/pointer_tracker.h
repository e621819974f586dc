#pragma once

class wxMouseEvent;
class wxWindow;

namespace ui {

// Hover and press state of a custom-drawn control, kept as a member:
//
//     ui::PointerTracker pointer_{this};                    // in the class
//     pointer_.BindHover();                                 // in the constructor
//     if (pointer_.IsHovered()) ...                         // in OnPaint
//
// BindHover() binds wxEVT_ENTER_WINDOW / wxEVT_LEAVE_WINDOW of the window to
// set and clear the hovered flag; a control that needs its own enter/leave
// handlers (named in its interface) calls SetHovered() from them instead.
// Presses: BeginMousePress() on left-down, EndMousePress() on left-up (it
// says whether a press was in progress), CancelPress() on capture loss.
// Every change repaints the window according to the refresh rule.
class PointerTracker {
public:
    enum class Refresh {
        Always,   // repaint on every enter/leave/press change call, changed or not
        OnChange, // repaint only when a flag actually changed
        Never,    // never repaint (the control repaints on its own, e.g. on a timer)
    };

    explicit PointerTracker(wxWindow* window, Refresh refresh = Refresh::Always);
    PointerTracker(const PointerTracker&) = delete;
    PointerTracker& operator=(const PointerTracker&) = delete;

    // Binds enter and leave of the window to SetHovered(true/false). With
    // `skip` the events are skipped afterwards (default processing goes on).
    void BindHover(bool skip = false);

    bool IsHovered() const { return hovered_; }
    bool IsPressed() const { return pressed_; }

    // Each returns whether the flag changed.
    bool SetHovered(bool hovered);
    bool SetPressed(bool pressed);

    // Left button down: captures the mouse unless the window already holds
    // the capture, then sets pressed.
    void BeginMousePress();
    // Left button up: releases the capture when the window holds it and
    // clears pressed. Returns whether a press was in progress.
    bool EndMousePress();
    // Capture lost, focus lost or disabled: clears pressed without a click.
    void CancelPress();
    // Disabling: clears hovered and pressed (releases a held capture).
    void Reset();

    // Whether the event's pointer position lies inside the client area.
    bool IsInside(const wxMouseEvent& event) const;

private:
    void Repaint(bool changed);

    wxWindow* window_;
    Refresh refresh_;
    bool hovered_ = false;
    bool pressed_ = false;
};

} // namespace ui
