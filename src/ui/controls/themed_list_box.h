#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/panel.h>
#include <wx/string.h>

#include "ui/controls/pointer_tracker.h"
#include "ui/controls/scroll_model.h"

namespace ui {

// Single-selection list of the dialogs and popups: each row shows a main
// text at the left and an optional muted detail at the right. It scrolls by
// itself (a thin thumb at the right edge that can be dragged, the track
// beside it pages, the wheel scrolls). A click on another row sends
// wxEVT_LISTBOX with the row's index, like a native list box. No keyboard.
class ThemedListBox : public wxPanel {
public:
    struct Row {
        wxString text;
        wxString detail;
    };

    ThemedListBox(wxWindow* parent, int visibleRows);
    ~ThemedListBox() override;

    void Clear();
    void Append(const wxString& text, const wxString& detail = wxString());
    // Removes the row; the selection keeps its index, limited to the rows
    // that are left (so removing the selected row selects the one after it).
    void Remove(std::size_t index);
    // Silent: no event, no scrolling into view. Out-of-range means none.
    void SetSelection(int index);
    std::size_t GetCount() const { return rows.size(); }
    int Selection() const { return selectedRow; }
    void ApplyTheme();

    bool IsScrollable() const { return MaxScroll() > 0; }

protected:
    int RowHeight() const;
    std::int64_t ContentHeight() const;
    int MaxScroll() const;
    int ScrollbarWidth() const;
    wxRect TrackRect() const;
    wxRect ThumbRect() const;
    ScrollModel Model() const;
    int RowAt(const wxPoint& point) const;
    void ScrollTo(std::int64_t offset);
    void NotifySelection();

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    std::vector<Row> rows;
    int selectedRow = -1;
    int hoveredRow = -1;
    int scrollY = 0;
    // Hovered: the pointer is over the thumb; pressed: a thumb drag holds
    // the mouse capture.
    PointerTracker thumb{this, PointerTracker::Refresh::Never};
    int dragOffset = 0;
};

} // namespace ui
