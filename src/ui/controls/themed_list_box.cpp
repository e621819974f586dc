/*
 * Paints a scrollable list of text rows with an optional detail at the right, and handles its
 * selection, hover and scroll thumb. The rows and scrollY, a pixel offset from the top of the
 * content, are the base state; the scroll model, track and thumb are worked out from them and the
 * client size whenever they are needed. Painting and hit testing use the same row height and
 * offset, so both must change together. Code that shortens the content or resizes the window has
 * to bring scrollY back into range.
 */
#include "ui/controls/themed_list_box.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/control.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scroll_thumb_painting.h"

namespace ui {

ThemedListBox::ThemedListBox(wxWindow* parent, int visibleRows)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE,
              "panel")
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A width of -1 sets no minimum; the height fits the requested rows, for example 5 * 24 = 120
    // DIP.
    SetMinSize(wxSize(-1, FromDIP(visibleRows * 24)));
    ApplyTheme();

    Bind(wxEVT_PAINT, &ThemedListBox::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &ThemedListBox::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ThemedListBox::OnLeftUp, this);
    Bind(wxEVT_MOTION, &ThemedListBox::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &ThemedListBox::OnMouseLeave, this);
    Bind(wxEVT_MOUSEWHEEL, &ThemedListBox::OnMouseWheel, this);
    Bind(wxEVT_SIZE, &ThemedListBox::OnSize, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ThemedListBox::OnCaptureLost, this);
}

ThemedListBox::~ThemedListBox()
{
    // A list destroyed in the middle of a thumb drag must not leave the pointer grabbed.
    if (HasCapture())
        ReleaseMouse();
}

void ThemedListBox::Clear()
{
    rows.clear();
    selectedRow = -1;
    hoveredRow = -1;
    scrollY = 0;
    Refresh();
}

void ThemedListBox::Append(const wxString& text, const wxString& detail)
{
    rows.push_back(Row{text, detail});
    Refresh();
}

void ThemedListBox::Remove(std::size_t index)
{
    if (index >= rows.size())
        return;
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
    // Only a selection past the new end moves: with three rows and row 2 selected, removing row 2
    // selects row 1. Removing the sole row gives 0 - 1 = -1, which is no selection.
    if (selectedRow >= 0 && static_cast<std::size_t>(selectedRow) >= rows.size())
        selectedRow = static_cast<int>(rows.size()) - 1;
    // The rows have shifted under the pointer, so the hover is dropped until the next mouse move.
    hoveredRow = -1;
    scrollY = std::clamp(scrollY, 0, MaxScroll());
    Refresh();
}

void ThemedListBox::SetSelection(int index)
{
    // An index out of range clears the selection instead of being ignored. No event is sent from
    // here; NotifySelection is for clicks.
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size())
        index = -1;
    if (index != selectedRow) {
        selectedRow = index;
        Refresh();
    }
}

void ThemedListBox::ApplyTheme()
{
    if (const appearance::Theme* theme = appearance::currentTheme())
        SetBackgroundColour(theme->neutral());
    Refresh();
}

int ThemedListBox::RowHeight() const
{
    return FromDIP(24);
}

std::int64_t ThemedListBox::ContentHeight() const
{
    // Widened before multiplying: 100 million rows of 24 pixels make 2.4 billion, more than a
    // 32-bit int holds.
    return static_cast<std::int64_t>(rows.size()) * RowHeight();
}

// Built anew for each call, so it cannot go stale when rows are added or the window is resized.
ScrollModel ThemedListBox::Model() const
{
    const int h = GetClientSize().y;
    return ScrollModel(h, h, ContentHeight(), FromDIP(24));
}

int ThemedListBox::MaxScroll() const
{
    return Model().maxPosition();
}

int ThemedListBox::ScrollbarWidth() const
{
    return FromDIP(10);
}

wxRect ThemedListBox::TrackRect() const
{
    // An empty rectangle contains no point, so without a scroll bar RowAt accepts the full width
    // and ThumbRect is empty too.
    if (!IsScrollable())
        return wxRect();
    const wxSize size = GetClientSize();
    return wxRect(size.x - ScrollbarWidth(), 0, ScrollbarWidth(), size.y);
}

wxRect ThemedListBox::ThumbRect() const
{
    const wxRect track = TrackRect();
    if (track.IsEmpty())
        return wxRect();
    const ScrollModel model = Model();
    return wxRect(track.x, track.y + model.thumbOffset(scrollY), track.width, model.thumbLength());
}

int ThemedListBox::RowAt(const wxPoint& point) const
{
    const int rh = RowHeight();
    if (rh <= 0 || point.y < 0 || TrackRect().Contains(point))
        return -1;
    // Turns a window position into a content position first: with scrollY = 30 and rows of 24
    // pixels, y = 20 is content pixel 50, and 50 / 24 gives row 2. Points below the last row give
    // -1.
    const std::int64_t row = (static_cast<std::int64_t>(point.y) + scrollY) / rh;
    return row < static_cast<std::int64_t>(rows.size()) ? static_cast<int>(row) : -1;
}

void ThemedListBox::ScrollTo(std::int64_t offset)
{
    // Takes any 64-bit offset, so callers can pass targets beyond either end and leave the limits
    // to the model.
    const int clamped = Model().clampPosition(offset);
    if (clamped != scrollY) {
        scrollY = clamped;
        Refresh();
    }
}

void ThemedListBox::NotifySelection()
{
    wxCommandEvent event(wxEVT_LISTBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(selectedRow);
    ProcessWindowEvent(event);
}

void ThemedListBox::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    if (TrackRect().Contains(p)) {
        const wxRect thumbRect = ThumbRect();
        if (thumbRect.Contains(p)) {
            // Remembers where the thumb was gripped, so that it does not jump under the pointer:
            // grabbed 10 pixels below its top and dragged to y = 70, its top goes to 60.
            dragOffset = p.y - thumbRect.y;
            thumb.BeginMousePress();
        } else {
            // A press on the track beside the thumb moves by one client height, upwards when it is
            // above the thumb.
            ScrollTo(Model().pageFrom(scrollY, GetClientSize().y, p.y < thumbRect.y));
        }
        Refresh();
        return;
    }
    const int r = RowAt(p);
    // Clicking the selected row again sends no second event, and a click on empty space keeps the
    // selection.
    if (r >= 0 && r != selectedRow) {
        selectedRow = r;
        Refresh();
        NotifySelection();
    }
    event.Skip();
}

void ThemedListBox::OnMotion(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    // While the thumb is dragged, motion only scrolls; row hover is left as it was, and the
    // pointer may stray off the track without ending the drag.
    if (thumb.IsPressed()) {
        const ScrollModel model = Model();
        const double offset = static_cast<double>(p.y) - dragOffset - TrackRect().y;
        ScrollTo(model.positionAtThumbOffset(offset, scrollY));
        return;
    }
    const bool overThumb = ThumbRect().Contains(p);
    const int r = RowAt(p);
    // Motion events come in quick succession, so a repaint is requested only when the hovered part
    // changes.
    if (overThumb != thumb.IsHovered() || r != hoveredRow) {
        thumb.SetHovered(overThumb);
        hoveredRow = r;
        Refresh();
    }
    event.Skip();
}

void ThemedListBox::OnLeftUp(wxMouseEvent& event)
{
    if (thumb.IsPressed()) {
        thumb.EndMousePress();
        Refresh();
    }
    event.Skip();
}

void ThemedListBox::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The toolkit requires a window that captures the mouse to handle this event; the drag ends
    // and the list stays where it was scrolled to.
    thumb.CancelPress();
    Refresh();
}

void ThemedListBox::OnMouseLeave(wxMouseEvent&)
{
    if (hoveredRow != -1 || thumb.IsHovered()) {
        hoveredRow = -1;
        thumb.SetHovered(false);
        Refresh();
    }
}

void ThemedListBox::OnMouseWheel(wxMouseEvent& event)
{
    // Horizontal swipes arrive as wheel events too; they are not ours.
    if (!IsScrollable() || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() <= 0) {
        event.Skip();
        return;
    }
    const int notches = event.GetWheelRotation() / event.GetWheelDelta();
    const std::int64_t lines = event.GetLinesPerAction();
    // Positive rotation means away from the user, hence the minus sign. Two notches of three lines
    // with 24-pixel rows scroll up by 144 pixels.
    ScrollTo(static_cast<std::int64_t>(scrollY) - notches * lines * RowHeight());
}

void ThemedListBox::OnSize(wxSizeEvent& event)
{
    // A taller window lowers the largest valid offset, so the old one may lie past the end. No
    // Refresh is needed, as the panel is created with wxFULL_REPAINT_ON_RESIZE.
    scrollY = std::clamp(scrollY, 0, MaxScroll());
    event.Skip();
}

void ThemedListBox::OnPaint(wxPaintEvent&)
{
    const appearance::Theme* theme = appearance::currentTheme();
    PaintScope paint(this, theme ? theme->neutral() : GetBackgroundColour());
    if (!theme)
        return;
    wxDC& dc = paint.Dc();
    const wxSize size = paint.Size();
    const int h = size.y;
    const int rh = RowHeight();
    const int pad = FromDIP(8);
    const int rw = size.x - (IsScrollable() ? ScrollbarWidth() : 0);
    dc.SetFont(GetFont());
    dc.SetPen(*wxTRANSPARENT_PEN);

    // Starts at the first row that is at least partly visible: with scrollY = 30 and rows of 24
    // pixels that is row 1, drawn at top = -6. Stopping at the bottom edge keeps the cost tied to
    // the window's height, not to the number of rows.
    for (std::size_t i = static_cast<std::size_t>(scrollY / rh); i < rows.size(); ++i) {
        const std::int64_t top64 = static_cast<std::int64_t>(i) * rh - scrollY;
        if (top64 >= h)
            break;
        const int top = static_cast<int>(top64);
        const int index = static_cast<int>(i);
        wxColour fill = theme->neutral();
        // Selection is tested first, so a selected row does not change colour under the pointer.
        if (index == selectedRow)
            fill = theme->selection();
        else if (index == hoveredRow)
            fill = theme->hover();
        dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(0, top, rw, rh);

        const Row& row = rows[i];
        // A text too long for its row ends in an ellipsis a padding short of
        // the detail, rather than running under it.
        const int detailWidth = row.detail.empty() ? -pad : dc.GetTextExtent(row.detail).x;
        // An empty detail counts as -pad, which cancels the gap before it. With rw = 200 and pad =
        // 8 the text gets 184 pixels alone, or 136 beside a detail 40 wide: text from 8 to 144,
        // detail from 152 to 192.
        const int room = rw - 3 * pad - detailWidth;
        wxString text = row.text;
        if (dc.GetTextExtent(text).x > room)
            text = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, std::max(0, room));
        const wxSize textSize = dc.GetTextExtent(text);
        dc.SetTextForeground(theme->text());
        dc.DrawText(text, pad, top + (rh - textSize.y) / 2);
        if (!row.detail.empty()) {
            const wxSize detailSize = dc.GetTextExtent(row.detail);
            dc.SetTextForeground(theme->mutedText());
            dc.DrawText(row.detail, rw - pad - detailSize.x, top + (rh - detailSize.y) / 2);
        }
    }

    // The pressed state counts as well, so the thumb stays highlighted when the pointer leaves it
    // during a drag.
    paintScrollThumb(paint, *this, *theme, ThumbRect(), thumb.IsHovered() || thumb.IsPressed());
}

} // namespace ui
