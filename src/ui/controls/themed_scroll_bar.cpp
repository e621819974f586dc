/*
 * Turns an owner's position, thumb size and range into a drawn thumb, and mouse presses and drags
 * back into positions. Pixel arithmetic goes through a ScrollModel built afresh from the current
 * fields and client height, so no geometry is cached and a resize needs no update. User input ends
 * in SetPosition, which reports through the callback; SetScrollbar changes the same fields
 * silently, so an owner may call it from that callback without causing a loop.
 */
#include "ui/controls/themed_scroll_bar.h"

#include <algorithm>
#include <utility>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scroll_thumb_painting.h"

namespace ui {

ThemedScrollBar::ThemedScrollBar(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, "panel")
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(FromDIP(10), -1));
    Bind(wxEVT_PAINT, &ThemedScrollBar::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &ThemedScrollBar::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ThemedScrollBar::OnLeftUp, this);
    Bind(wxEVT_MOTION, &ThemedScrollBar::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &ThemedScrollBar::OnMouseLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ThemedScrollBar::OnCaptureLost, this);
}

ThemedScrollBar::~ThemedScrollBar()
{
    // A bar destroyed in the middle of a drag must not leave the pointer grabbed.
    if (HasCapture())
        ReleaseMouse();
}

void ThemedScrollBar::SetScrollbar(int newPosition, int newThumbSize, int newRange, int newPageSize)
{
    const int oldPosition = position, oldThumb = thumbSize, oldRange = range, oldPage = pageSize;
    thumbSize = std::max(0, newThumbSize);
    range = std::max(0, newRange);
    pageSize = std::max(1, newPageSize);
    // Clamped last, because MaxPosition reads the thumb size and range just stored; with the old
    // ones a shrinking range could leave the position out of bounds.
    position = std::clamp(newPosition, 0, MaxPosition());
    // Callers set the bar on every tick of their own; repaint only a change.
    if (position != oldPosition || thumbSize != oldThumb || range != oldRange || pageSize != oldPage)
        Refresh();
}

void ThemedScrollBar::SetOnScroll(std::function<void(int)> callback)
{
    onScroll = std::move(callback);
}

bool ThemedScrollBar::IsScrollable() const
{
    // Equal sizes mean that everything fits: a thumb of 100 in a range of 100 is not scrollable
    // and gets an empty ThumbRect, which in turn makes OnLeftDown ignore the press.
    return thumbSize > 0 && range > thumbSize;
}

void ThemedScrollBar::SetPosition(int newPosition)
{
    const int clamped = std::clamp(newPosition, 0, MaxPosition());
    if (clamped == position)
        return;
    // Stored before the callback runs, so ThumbRect already answers for the new position if the
    // owner asks.
    position = clamped;
    Refresh();
    if (onScroll)
        onScroll(position);
}

int ThemedScrollBar::MaxPosition() const
{
    return Model().maxPosition();
}

ScrollModel ThemedScrollBar::Model() const
{
    return ScrollModel(GetClientSize().y, thumbSize, range, FromDIP(24));
}

wxRect ThemedScrollBar::ThumbRect() const
{
    if (!IsScrollable())
        return wxRect(0, 0, 0, 0);
    const ScrollModel model = Model();
    return wxRect(0, model.thumbOffset(position), GetClientSize().x, model.thumbLength());
}

void ThemedScrollBar::ApplyTheme()
{
    Refresh();
}

void ThemedScrollBar::OnPaint(wxPaintEvent&)
{
    const appearance::Theme* theme = appearance::currentTheme();
    PaintScope paint(this, theme ? theme->neutral() : GetBackgroundColour());
    if (theme)
        paintScrollThumb(paint, *this, *theme, ThumbRect(), thumb.IsHovered() || thumb.IsPressed());
}

void ThemedScrollBar::OnLeftDown(wxMouseEvent& event)
{
    const wxRect thumbRect = ThumbRect();
    if (thumbRect.IsEmpty())
        return;
    const wxPoint p = event.GetPosition();
    if (thumbRect.Contains(p)) {
        // Remembers where the thumb was grabbed, so that it does not jump to the pointer: a thumb
        // top of 40 pressed at 46 gives 6, and moving to 60 then asks for a thumb top of 54.
        dragOffset = p.y - thumbRect.y;
        thumb.BeginMousePress();
        Refresh();
        return;
    }
    SetPosition(Model().pageFrom(position, pageSize, p.y < thumbRect.y));
}

void ThemedScrollBar::OnMotion(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    if (thumb.IsPressed()) {
        const ScrollModel model = Model();
        if (model.travel() > 0)
            SetPosition(model.positionAtThumbOffset(static_cast<double>(p.y) - dragOffset, position));
        // The hover state stays as it was during a drag, even when the pointer slips off the
        // thumb.
        return;
    }
    if (thumb.SetHovered(ThumbRect().Contains(p)))
        Refresh();
}

void ThemedScrollBar::OnLeftUp(wxMouseEvent&)
{
    if (!thumb.IsPressed())
        return;
    thumb.EndMousePress();
    Refresh();
}

void ThemedScrollBar::OnMouseLeave(wxMouseEvent&)
{
    if (!thumb.IsPressed() && thumb.IsHovered()) {
        thumb.SetHovered(false);
        Refresh();
    }
}

void ThemedScrollBar::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone at this point, so the press is cancelled instead of ended as on
    // a button release.
    thumb.CancelPress();
    Refresh();
}

} // namespace ui
