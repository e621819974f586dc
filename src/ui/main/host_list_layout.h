#pragma once

#include <cstddef>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

struct Target;

namespace ui {

// One display row of the host list: a group header or a target.
struct HostListRow {
    bool isHeader = false;
    wxString text;              // a header's caption; empty for a target row
    std::size_t targetIndex = 0; // a target row's index into the targets; 0 for a header

    bool operator==(const HostListRow&) const = default;
};

// The display rows for `targets`: groups ordered by their UTF-8 bytes, the
// empty group last, each under an upper-cased header (the empty group under
// `ungroupedCaption`) — but no headers at all when no target has a group.
std::vector<HostListRow> buildHostListRows(const std::vector<Target>& targets, const wxString& ungroupedCaption);

// Geometry of the host list, without a window: rows, client size, pixel
// scale and scroll offset in; row spans, strips, hit tests and limits out.
// Row offsets are kept as prefix sums, so a hit test is a binary search.
class HostListLayout {
public:
    // Action icons of a target row.
    enum Action { kNoAction = 0, kEdit = 1, kDelete = 2 };
    // Scroll arrow strips.
    enum Arrow { kNoArrow = 0, kUp = 1, kDown = 2 };

    // Measures in device-independent pixels, multiplied by the scale.
    static constexpr double kHeaderHeight = 30;
    static constexpr double kTargetHeight = 40;
    static constexpr double kArrowHeight = 22;
    static constexpr double kSideInset = 14;
    static constexpr double kScrollStep = 40;
    static constexpr double kIconSize = 15;
    static constexpr double kIconGap = 9;

    void SetRows(const std::vector<HostListRow>& rows);
    void SetSize(const wxSize& clientSize) { size = clientSize; }
    void SetScale(double pixelScale);
    // Stored as given; callers clamp with ClampScroll.
    void SetScrollY(double offset) { scrollY = offset; }

    std::size_t RowCount() const { return isHeader.size(); }
    bool IsHeader(std::size_t row) const { return isHeader[row]; }
    wxSize Size() const { return size; }
    double Scale() const { return scale; }
    double ScrollY() const { return scrollY; }

    double RowHeight(std::size_t row) const;
    // Sum of the heights of the rows above `row` (row = RowCount(): the total).
    double RowTop(std::size_t row) const;
    double ContentHeight() const;
    bool IsScrollable() const;
    double ArrowHeight() const;
    double TopInset() const;
    double ViewportHeight() const;
    double MaxScroll() const;
    double ScrollStep() const { return kScrollStep * scale; }
    double ClampScroll(double offset) const;

    wxRect ArrowRect(int arrow) const;
    int ArrowAt(const wxPoint& point) const;
    bool ArrowEnabled(int arrow) const;

    // The scroll offset that brings `row` wholly into view with the least
    // movement; the current offset when it is in view or out of the list.
    double ScrollForRow(int row) const;
    // The display row under the point; -1 on an arrow strip, above the first
    // or below the last row.
    int RowAt(const wxPoint& point) const;
    // Left edge of an action icon.
    double ActionX(int action) const;
    // The icon hit at the point's x in `row` (only x is tested); 0 unless the
    // row is a target row.
    int ActionAt(const wxPoint& point, int row) const;

    // The rows a paint must draw: those overlapping the visible band,
    // [first, end).
    std::size_t FirstVisibleRow() const;
    std::size_t EndVisibleRow() const;
    // The row's top in client coordinates.
    double RowScreenY(std::size_t row) const { return TopInset() - scrollY + RowTop(row); }

private:
    std::vector<bool> isHeader;
    std::vector<double> offsets{0.0}; // offsets[i] = top of row i; back() = content height
    wxSize size;
    double scale = 1.0;
    double scrollY = 0.0;
};

// Whole wheel notches from wheel rotations, keeping what is left below a
// notch for the next event: GTK reports a touchpad's smooth scrolling as
// rotations smaller than one notch.
class WheelNotches {
public:
    // The whole notches that `rotation` completes (positive: away from the
    // user); 0 for a delta that is not positive.
    int Add(int rotation, int delta);
    void Reset() { remainder = 0; }
    int Remainder() const { return remainder; }

private:
    int remainder = 0;
};

} // namespace ui
