/*
 * Keeps the hovered and pressed flags of one window and repaints it by the chosen refresh rule.
 * Enter, leave and press handlers go through the setters, while Reset clears both flags directly
 * and so asks for one repaint at most.
 */
#include "ui/controls/pointer_tracker.h"

#include <wx/event.h>
#include <wx/window.h>

namespace ui {

PointerTracker::PointerTracker(wxWindow* window, Refresh refresh)
    : window_(window)
    , refresh_(refresh)
{
}

void PointerTracker::BindHover(bool skip)
{
    // The handlers hold this tracker's address, so it must stay in place for as long as the window
    // can send these events.
    window_->Bind(wxEVT_ENTER_WINDOW, [this, skip](wxMouseEvent& event) {
        SetHovered(true);
        event.Skip(skip);
    });
    window_->Bind(wxEVT_LEAVE_WINDOW, [this, skip](wxMouseEvent& event) {
        SetHovered(false);
        event.Skip(skip);
    });
}

bool PointerTracker::SetHovered(bool hovered)
{
    const bool changed = hovered_ != hovered;
    hovered_ = hovered;
    Repaint(changed);
    return changed;
}

bool PointerTracker::SetPressed(bool pressed)
{
    const bool changed = pressed_ != pressed;
    pressed_ = pressed;
    Repaint(changed);
    return changed;
}

void PointerTracker::BeginMousePress()
{
    // Captures are stacked, so a second one would need a second release.
    if (!window_->HasCapture())
        window_->CaptureMouse();
    SetPressed(true);
}

bool PointerTracker::EndMousePress()
{
    // The capture may already be lost, and releasing one that is not held is an error in
    // wxWidgets.
    if (window_->HasCapture())
        window_->ReleaseMouse();
    const bool wasPressed = pressed_;
    SetPressed(false);
    return wasPressed;
}

// Unlike Reset, this leaves the capture alone.
void PointerTracker::CancelPress()
{
    SetPressed(false);
}

void PointerTracker::Reset()
{
    if (window_->HasCapture())
        window_->ReleaseMouse();
    const bool changed = hovered_ || pressed_;
    hovered_ = false;
    pressed_ = false;
    Repaint(changed);
}

bool PointerTracker::IsInside(const wxMouseEvent& event) const
{
    // The right and bottom edges are outside: a width of 44 covers x from 0 to 43.
    return wxRect(window_->GetClientSize()).Contains(event.GetPosition());
}

void PointerTracker::Repaint(bool changed)
{
    if (refresh_ == Refresh::Always || (refresh_ == Refresh::OnChange && changed))
        window_->Refresh();
}

} // namespace ui
