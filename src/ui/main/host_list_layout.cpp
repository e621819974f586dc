/*
 * Turns targets into display rows and answers geometry questions about them: heights, scroll
 * limits, hit tests and the rows to paint. buildHostListRows makes the rows, SetRows and SetScale
 * turn them into prefix sums, and the queries work from these sums, the client size, the scale and
 * the scroll offset. Limits are computed afresh on each call, so a new size counts at once, but
 * the stored offset stays as it was until the caller clamps it again. WheelNotches stands apart
 * and only turns wheel rotations into whole notches.
 */
#include "ui/main/host_list_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "core/target.h"

namespace ui {

std::vector<HostListRow> buildHostListRows(const std::vector<Target>& targets, const wxString& ungroupedCaption)
{
    std::vector<HostListRow> rows;
    const bool hasGroups
        = std::any_of(targets.begin(), targets.end(), [](const Target& target) { return !target.group.empty(); });
    // std::string compares bytes as unsigned char: plain byte order, case-sensitive.
    std::map<std::string, std::vector<std::size_t>> groups;
    // Indexes are added in ascending order, so targets keep their given order within a group.
    for (std::size_t i = 0; i < targets.size(); ++i)
        groups[targets[i].group].push_back(i);
    rows.reserve(targets.size() + (hasGroups ? groups.size() : 0));

    auto emit = [&](const std::string& name, const std::vector<std::size_t>& indexes) {
        if (hasGroups) {
            const wxString caption = name.empty() ? ungroupedCaption : wxString::FromUTF8(name);
            rows.push_back(HostListRow{true, caption.Upper(), 0});
        }
        for (std::size_t index : indexes)
            rows.push_back(HostListRow{false, wxString(), index});
    };
    // The empty name sorts first in the map, so it is passed over here and emitted after the loop.
    for (const auto& [name, indexes] : groups)
        if (!name.empty())
            emit(name, indexes);
    if (const auto ungrouped = groups.find(std::string()); ungrouped != groups.end())
        emit(ungrouped->first, ungrouped->second);
    return rows;
}

void HostListLayout::SetRows(const std::vector<HostListRow>& rows)
{
    isHeader.assign(rows.size(), false);
    for (std::size_t i = 0; i < rows.size(); ++i)
        isHeader[i] = rows[i].isHeader;
    // Rebuilds the offsets from isHeader, so it has to come after the flags are filled.
    SetScale(scale);
}

void HostListLayout::SetScale(double pixelScale)
{
    scale = pixelScale;
    // One entry more than there are rows: a header and two targets at scale 1 give 0, 30, 70, 110.
    offsets.assign(isHeader.size() + 1, 0.0);
    for (std::size_t i = 0; i < isHeader.size(); ++i)
        offsets[i + 1] = offsets[i] + RowHeight(i);
}

double HostListLayout::RowHeight(std::size_t row) const
{
    return (isHeader[row] ? kHeaderHeight : kTargetHeight) * scale;
}

double HostListLayout::RowTop(std::size_t row) const
{
    // A row past the end gives the content height instead of reading beyond the offsets.
    return offsets[std::min(row, isHeader.size())];
}

double HostListLayout::ContentHeight() const
{
    return offsets.back();
}

bool HostListLayout::IsScrollable() const
{
    // Measured against the full client height, not the viewport: the strips take room only once
    // this is true, so the test must not depend on them.
    return ContentHeight() > size.y;
}

double HostListLayout::ArrowHeight() const
{
    return kArrowHeight * scale;
}

double HostListLayout::TopInset() const
{
    return IsScrollable() ? ArrowHeight() : 0.0;
}

double HostListLayout::ViewportHeight() const
{
    if (!IsScrollable())
        return size.y;
    // With 110 pixels of content in a client height of 100 at scale 1, two strips of 22 leave 56,
    // and MaxScroll is 54.
    return std::max(0.0, size.y - 2.0 * ArrowHeight());
}

double HostListLayout::MaxScroll() const
{
    return std::max(0.0, ContentHeight() - ViewportHeight());
}

double HostListLayout::ClampScroll(double offset) const
{
    return std::clamp(offset, 0.0, MaxScroll());
}

wxRect HostListLayout::ArrowRect(int arrow) const
{
    if (!IsScrollable() || (arrow != kUp && arrow != kDown))
        return wxRect();
    const int h = static_cast<int>(std::lround(ArrowHeight()));
    return wxRect(0, arrow == kUp ? 0 : size.y - h, size.x, h);
}

int HostListLayout::ArrowAt(const wxPoint& point) const
{
    if (!IsScrollable())
        return kNoArrow;
    if (ArrowRect(kUp).Contains(point))
        return kUp;
    if (ArrowRect(kDown).Contains(point))
        return kDown;
    return kNoArrow;
}

bool HostListLayout::ArrowEnabled(int arrow) const
{
    if (arrow == kUp)
        return scrollY > 0.0;
    if (arrow == kDown)
        return MaxScroll() > scrollY;
    return false;
}

double HostListLayout::ScrollForRow(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= RowCount())
        return scrollY;
    const double top = RowTop(row);
    const double height = RowHeight(row);
    // A row above the band is aligned to its top, one below to its bottom: in the example with
    // scroll 0, the row at 70..110 needs 110 - 56 = 54.
    if (top < scrollY)
        return ClampScroll(top);
    if (top + height > scrollY + ViewportHeight())
        return ClampScroll(top + height - ViewportHeight());
    return scrollY;
}

int HostListLayout::RowAt(const wxPoint& point) const
{
    if (ArrowAt(point) != kNoArrow)
        return -1;
    // From client to content coordinates: y = 30 with an inset of 22 and a scroll of 54 gives 62,
    // which lies in the row at 30..70.
    const double d = point.y - TopInset() + scrollY;
    // Excluding the content height itself keeps the search below from returning a row past the
    // last.
    if (d < 0.0 || d >= ContentHeight())
        return -1;
    // The last offset not above d starts the row that holds it.
    const auto next = std::upper_bound(offsets.begin(), offsets.end(), d);
    return static_cast<int>(next - offsets.begin()) - 1;
}

double HostListLayout::ActionX(int action) const
{
    // Icons are placed from the right edge: a width of 220 at scale 1 puts delete at 191 and edit
    // at 167.
    const double deleteX = size.x - kSideInset * scale - kIconSize * scale;
    if (action == kDelete)
        return deleteX;
    if (action == kEdit)
        return deleteX - kIconSize * scale - kIconGap * scale;
    return 0.0;
}

int HostListLayout::ActionAt(const wxPoint& point, int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= RowCount() || isHeader[row])
        return kNoAction;
    // Half of kIconGap on each side, so the two hit zones meet without a dead strip: in that
    // example both touch at 186.5, where delete wins because it is tested first.
    const double slack = 4.5 * scale;
    for (int action : {kDelete, kEdit}) {
        const double x = ActionX(action);
        if (x - slack <= point.x && point.x <= x + kIconSize * scale + slack)
            return action;
    }
    return kNoAction;
}

std::size_t HostListLayout::FirstVisibleRow() const
{
    // Rows end at offsets[i + 1]; the first whose end lies below the band's top.
    const double bandTop = scrollY;
    // upper_bound leaves out a row that ends exactly at the band's top, since no pixel of it
    // shows.
    const auto end = std::upper_bound(offsets.begin() + 1, offsets.end(), bandTop);
    return static_cast<std::size_t>(end - (offsets.begin() + 1));
}

std::size_t HostListLayout::EndVisibleRow() const
{
    // Rows start at offsets[i]; the first that starts at or below the band's bottom.
    const double bandBottom = scrollY + ViewportHeight();
    // The last offset is the content height, not a row start; leaving it out caps the result at
    // RowCount().
    const auto start = std::lower_bound(offsets.begin(), offsets.end() - 1, bandBottom);
    return static_cast<std::size_t>(start - offsets.begin());
}

int WheelNotches::Add(int rotation, int delta)
{
    if (delta <= 0)
        return 0;
    // A turn the other way starts afresh instead of paying back the remainder.
    if ((rotation > 0 && remainder < 0) || (rotation < 0 && remainder > 0))
        remainder = 0;
    const long long total = static_cast<long long>(remainder) + rotation;
    // Division truncates towards zero, so the remainder keeps the sign of the turn. With a delta
    // of 120, three rotations of 50 give 0, 0 and 1 notch and leave 30.
    const long long notches = total / delta;
    remainder = static_cast<int>(total - notches * delta);
    return static_cast<int>(std::clamp<long long>(notches, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

} // namespace ui
