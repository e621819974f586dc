/*
 * Shows the targets as a grouped, scrollable list and turns mouse input into selection, edit and
 * delete callbacks. RebuildRows derives the rows and the layout from the targets, and since rows
 * hold indexes into the targets, both have to change together. Mouse presses and moves are
 * hit-tested against GetLayout, which brings size and scale up to date first. Arrows, wheel and
 * selection scroll through ScrollTo, which clamps the offset. A held arrow repeats through a
 * one-shot timer that OnTimer starts again.
 */
#include "ui/main/host_list_panel.h"

#include <utility>

#include <wx/intl.h>
#include <wx/utils.h>

#include "ui/controls/metrics.h"

namespace ui {

HostListPanel::HostListPanel(wxWindow* parent, std::vector<Target> initialTargets)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE,
              wxPanelNameStr)
    , targets(std::move(initialTargets))
{
    // With this style the system does not erase the background, so the paint handler has to cover
    // the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(FromDIP(wxSize(220, -1)));
    RebuildRows();
    // The id has to match the one bound to OnTimer below, or the ticks would not arrive there.
    scrollTimer.SetOwner(this, kScrollTimerId);
    Bind(wxEVT_PAINT, &HostListPanel::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &HostListPanel::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &HostListPanel::OnLeftUp, this);
    Bind(wxEVT_MOTION, &HostListPanel::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &HostListPanel::OnMouseLeave, this);
    Bind(wxEVT_MOUSEWHEEL, &HostListPanel::OnMouseWheel, this);
    Bind(wxEVT_SIZE, &HostListPanel::OnSize, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &HostListPanel::OnCaptureLost, this);
    Bind(wxEVT_TIMER, &HostListPanel::OnTimer, this, kScrollTimerId);
}

// A panel that goes while an arrow is held lets go of the timer and the
// mouse first, so neither outlives it.
HostListPanel::~HostListPanel()
{
    scrollTimer.Stop();
    if (HasCapture())
        ReleaseMouse();
}

void HostListPanel::SetOnSelect(Callback callback)
{
    onSelect = std::move(callback);
}

void HostListPanel::SetOnEdit(Callback callback)
{
    onEdit = std::move(callback);
}

void HostListPanel::SetOnDelete(Callback callback)
{
    onDelete = std::move(callback);
}

void HostListPanel::SetTargets(std::vector<Target> newTargets)
{
    targets = std::move(newTargets);
    fittedTexts.clear();
    // The selection is kept by index, not by host: index 5 in a new list of 3 becomes 2, and an
    // empty list resets it to 0.
    if (selected >= targets.size())
        selected = targets.empty() ? 0 : targets.size() - 1;
    // The rows come before the clamping below, because the scroll limit depends on their heights.
    RebuildRows();
    // The hover state described the old rows; the next mouse move sets it again.
    hoveredRow = -1;
    hoveredAction = 0;
    hoveredArrow = 0;
    layout.SetScrollY(GetLayout().ClampScroll(layout.ScrollY()));
    ScrollRowIntoView(SelectedRow());
    // Needed even though ScrollTo refreshes, because that happens only when the offset changes.
    Refresh();
}

void HostListPanel::Select(std::size_t index)
{
    // An index out of range is ignored. Selecting from code does not run onSelect; only a click
    // does.
    if (index >= targets.size() || index == selected)
        return;
    selected = index;
    ScrollRowIntoView(SelectedRow());
    Refresh();
}

void HostListPanel::Relabel()
{
    // The rows stay where they are; only the "Ungrouped" header changes.
    RebuildRows();
    Refresh();
}

const HostListLayout& HostListPanel::GetLayout() const
{
    // Size and scale are read on each request, so geometry should be asked for here and not taken
    // from the layout member before this has run. The scale is compared first because setting it
    // recomputes all row offsets.
    layout.SetSize(GetClientSize());
    const double s = pixelScale(this);
    if (s != layout.Scale())
        layout.SetScale(s);
    return layout;
}

void HostListPanel::RebuildRows()
{
    rows = buildHostListRows(targets, _("Ungrouped"));
    layout.SetRows(rows);
}

int HostListPanel::SelectedRow() const
{
    // Headers must be passed over: their targetIndex is 0 and would match a selected target 0.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].isHeader && rows[i].targetIndex == selected)
            return static_cast<int>(i);
    // Without targets there is no such row; ScrollForRow then returns the current offset and
    // nothing moves.
    return -1;
}

void HostListPanel::ScrollTo(double y)
{
    const double clamped = GetLayout().ClampScroll(y);
    if (clamped == layout.ScrollY())
        return;
    layout.SetScrollY(clamped);
    Refresh();
}

void HostListPanel::ScrollRowIntoView(int row)
{
    ScrollTo(GetLayout().ScrollForRow(row));
}

void HostListPanel::StepArrow(int arrow)
{
    const double step = GetLayout().ScrollStep();
    ScrollTo(layout.ScrollY() + (arrow == HostListLayout::kUp ? -step : step));
}

void HostListPanel::StopRepeat()
{
    // Clearing the arrow as well as stopping the timer makes a tick that is already queued do
    // nothing in OnTimer.
    pressedArrow = 0;
    scrollTimer.Stop();
}

void HostListPanel::UpdateCursor()
{
    const bool hand = hoveredAction != 0 || (hoveredArrow != 0 && GetLayout().ArrowEnabled(hoveredArrow));
    SetCursor(wxCursor(hand ? wxCURSOR_HAND : wxCURSOR_ARROW));
}

void HostListPanel::OnLeftDown(wxMouseEvent& event)
{
    const HostListLayout& geometry = GetLayout();
    const wxPoint point = event.GetPosition();
    if (const int arrow = geometry.ArrowAt(point); arrow != 0) {
        if (!geometry.ArrowEnabled(arrow)) {
            event.Skip();
            return;
        }
        // The first step comes with the press itself, the next after kRepeatDelayMs, and further
        // ones every kRepeatIntervalMs.
        StepArrow(arrow);
        pressedArrow = arrow;
        // The press begun here is closed in OnLeftUp or, when the capture is taken away, in
        // OnCaptureLost.
        arrowPress.BeginMousePress();
        scrollTimer.StartOnce(kRepeatDelayMs);
        Refresh();
        return;
    }

    const int row = geometry.RowAt(point);
    if (row < 0 || rows[row].isHeader) {
        event.Skip();
        return;
    }
    const std::size_t index = rows[row].targetIndex;
    // ActionAt tests only x, so the row found above supplies the vertical part of the hit. A click
    // on an icon leaves the selection as it is.
    if (const int action = geometry.ActionAt(point, row); action != 0) {
        // The copy taken now runs, whatever the callbacks are by then; on
        // nothing when the list changed meanwhile and the row is another host.
        Callback callback = action == HostListLayout::kEdit ? onEdit : onDelete;
        // CallAfter runs the callback once this handler has returned, so it can replace the
        // targets or open a dialog without the handler still working on the old rows.
        if (callback)
            CallAfter([this, callback = std::move(callback), index, host = targets[index].hostname] {
                if (index < targets.size() && targets[index].hostname == host)
                    callback(index);
            });
        return;
    }

    // A click on the selected row reports nothing. For another row the index is stored first, so a
    // callback that asks for the selection sees the new one.
    if (index != selected) {
        selected = index;
        Refresh();
        if (onSelect)
            onSelect(index);
    }
    event.Skip();
}

void HostListPanel::OnTimer(wxTimerEvent&)
{
    if (pressedArrow == 0)
        return;
    const HostListLayout& geometry = GetLayout();
    // A timer event carries no mouse position, so the pointer is asked for directly.
    const wxPoint pointer = ScreenToClient(wxGetMousePosition());
    if (geometry.ArrowRect(pressedArrow).Contains(pointer)) {
        if (!geometry.ArrowEnabled(pressedArrow)) {
            scrollTimer.Stop(); // the end is reached: the repetition stops
            return;
        }
        StepArrow(pressedArrow);
    }
    // Also while the pointer is off the strip, so that coming back resumes.
    scrollTimer.StartOnce(kRepeatIntervalMs);
}

void HostListPanel::OnLeftUp(wxMouseEvent& event)
{
    if (pressedArrow != 0) {
        StopRepeat();
        arrowPress.EndMousePress();
        Refresh();
    }
    event.Skip();
}

void HostListPanel::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // No button release may follow a lost capture, so the repetition has to end here too.
    StopRepeat();
    arrowPress.CancelPress();
    Refresh();
}

void HostListPanel::OnMotion(wxMouseEvent& event)
{
    const HostListLayout& geometry = GetLayout();
    const wxPoint point = event.GetPosition();
    const int arrow = geometry.ArrowAt(point);
    const int row = geometry.RowAt(point);
    const int action = geometry.ActionAt(point, row);
    // Motion events come in quick succession; repainting only on a change of hover keeps them
    // cheap.
    if (arrow != hoveredArrow || row != hoveredRow || action != hoveredAction) {
        hoveredArrow = arrow;
        hoveredRow = row;
        hoveredAction = action;
        // Reads the hover fields, so it has to follow their update.
        UpdateCursor();
        Refresh();
    }
    event.Skip();
}

void HostListPanel::OnMouseLeave(wxMouseEvent&)
{
    if (hoveredRow == -1 && hoveredAction == 0 && hoveredArrow == 0)
        return;
    hoveredRow = -1;
    hoveredAction = 0;
    hoveredArrow = 0;
    SetCursor(wxCursor(wxCURSOR_ARROW));
    Refresh();
}

void HostListPanel::OnMouseWheel(wxMouseEvent& event)
{
    // Horizontal swipes come as wheel events too, and a delta of 0 carries
    // no distance: neither is ours.
    if (GetLayout().MaxScroll() <= 0.0 || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL
        || event.GetWheelDelta() <= 0) {
        event.Skip();
        return;
    }
    // Small touchpad rotations add up in wheel until a notch is complete. A positive notch means
    // away from the user and is subtracted to scroll up: one notch of 3 lines at scale 1 moves 3 *
    // 40 = 120 pixels.
    const int notches = wheel.Add(event.GetWheelRotation(), event.GetWheelDelta());
    if (notches != 0)
        ScrollTo(layout.ScrollY() - static_cast<double>(notches) * event.GetLinesPerAction() * layout.ScrollStep());
}

void HostListPanel::OnSize(wxSizeEvent& event)
{
    // A taller window lowers the scroll limit; an unclamped offset would leave empty space below
    // the last row. The panel's full-repaint style redraws it, so no Refresh is needed.
    layout.SetScrollY(GetLayout().ClampScroll(layout.ScrollY()));
    event.Skip();
}

} // namespace ui
