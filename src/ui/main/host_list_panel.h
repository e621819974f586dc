#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <wx/panel.h>
#include <wx/timer.h>

#include "core/target.h"
#include "ui/controls/pointer_tracker.h"
#include "ui/main/host_list_layout.h"

class wxDC;
class wxFont;
class wxGraphicsContext;

namespace ui {

// The sidebar's list of watched targets, grouped under headers, with a
// selection bar, edit and delete icons on every row and arrow strips that
// scroll while held. Indexes handed out and taken in are indexes into the
// panel's targets (the target store's order), never display rows. Select
// and SetTargets never run a callback.
class HostListPanel : public wxPanel {
public:
    using Row = HostListRow;
    using Callback = std::function<void(std::size_t)>;

    // Id of the arrow repeat timer.
    static constexpr int kScrollTimerId = 6040;
    // First wait of a held arrow, then the pace of its repetition.
    static constexpr int kRepeatDelayMs = 400;
    static constexpr int kRepeatIntervalMs = 60;

    HostListPanel(wxWindow* parent, std::vector<Target> targets);
    ~HostListPanel() override;

    // Run when a click selects a target (at once).
    void SetOnSelect(Callback callback);
    // Run by a row's edit or delete icon, queued after the click.
    void SetOnEdit(Callback callback);
    void SetOnDelete(Callback callback);

    // Replaces the targets; the selection stays by index, limited to the list.
    void SetTargets(std::vector<Target> targets);
    // Selects the target and scrolls its row into view; an index beyond the
    // list, or the selected one, changes nothing.
    void Select(std::size_t index);
    // Writes the group headers again in the language now in effect.
    void Relabel();

    const std::vector<Target>& GetTargets() const { return targets; }
    const std::vector<Row>& GetRows() const { return rows; }
    std::size_t GetSelected() const { return selected; }
    double GetScrollY() const { return layout.ScrollY(); }
    int GetHoveredRow() const { return hoveredRow; }
    int GetHoveredAction() const { return hoveredAction; }
    int GetHoveredArrow() const { return hoveredArrow; }
    int GetPressedArrow() const { return pressedArrow; }
    bool IsRepeating() const { return scrollTimer.IsRunning(); }
    int RepeatInterval() const { return scrollTimer.GetInterval(); }
    // The geometry as it stands (client size and scale brought up to date).
    const HostListLayout& GetLayout() const;

    double MaxScroll() const { return GetLayout().MaxScroll(); }
    double ViewportHeight() const { return GetLayout().ViewportHeight(); }
    bool IsScrollable() const { return GetLayout().IsScrollable(); }
    int SelectedRow() const;
    void ScrollTo(double y);
    void ScrollRowIntoView(int row);

    // Paints the panel into `dc` (its whole size), for offscreen checks.
    void PaintTo(wxDC& dc);

    // Icon and text painters, relative to the icon square's top-left corner.
    static void DrawPencil(wxGraphicsContext& gc, double x, double y, double side);
    static void DrawTrash(wxGraphicsContext& gc, double x, double y, double side);
    static void DrawChevron(wxGraphicsContext& gc, double cx, double cy, double halfWidth, bool up);
    static void DrawGlowText(wxGraphicsContext& gc, const wxFont& font, const wxString& text, double x, double y,
                             const wxColour& colour, double spread);

private:
    void RebuildRows();
    // Clears the hover and the held arrow's repetition and capture.
    void StopRepeat();
    void StepArrow(int arrow);
    void UpdateCursor();

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnTimer(wxTimerEvent& event);
    // On screen (target null, from OnPaint) or into *target (PaintTo).
    void Paint(wxDC* target);

    std::vector<Target> targets;
    std::vector<Row> rows;
    std::size_t selected = 0;
    int hoveredRow = -1;
    int hoveredAction = 0;
    int hoveredArrow = 0;
    int pressedArrow = 0;
    wxTimer scrollTimer;
    Callback onSelect;
    Callback onEdit;
    Callback onDelete;
    // A target row's texts as cut to the room left of the icons: measuring
    // is the dearest part of a paint, so it is done once per target, width
    // and font, not at every paint.
    struct FittedText {
        bool ready = false;
        wxString name;
        wxString address;
        double nameHeight = 0;
    };
    // Forgets the cut texts when the room or a font changed.
    void KeepFittedTexts(const wxFont& nameFont, const wxFont& addressFont, double width);
    const FittedText& FittedFor(wxGraphicsContext& gc, std::size_t targetIndex, const wxFont& nameFont,
                                const wxFont& addressFont);
    std::vector<FittedText> fittedTexts;
    double fittedWidth = -1;
    wxString fittedNameFont;
    wxString fittedAddressFont;

    // Holds the scroll offset; size and scale follow the window.
    mutable HostListLayout layout;
    WheelNotches wheel;
    // Mouse capture of a held arrow.
    PointerTracker arrowPress{this, PointerTracker::Refresh::Never};
};

} // namespace ui
