#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/target.h"
#include "ui/main/host_list_layout.h"

namespace {

using ui::HostListLayout;
using ui::HostListRow;

Target target(const std::string& hostname, const std::string& group = std::string())
{
    Target t;
    t.hostname = hostname;
    t.ipAddress = "192.0.2.1";
    t.group = group;
    return t;
}

HostListRow header(const char* text)
{
    return HostListRow{true, wxString::FromUTF8(text), 0};
}

HostListRow row(std::size_t index)
{
    return HostListRow{false, wxString(), index};
}

std::string describe(const std::vector<HostListRow>& rows)
{
    std::string out;
    for (const HostListRow& r : rows)
        out += r.isHeader ? "[" + r.text.utf8_string() + "] " : std::to_string(r.targetIndex) + " ";
    return out;
}

TEST(HostListRows, GroupingAndOrder)
{
    struct Case {
        const char* name;
        std::vector<std::string> groups; // one target per entry, in target order
        std::vector<HostListRow> rows;
    };
    const Case cases[] = {
        {"empty list", {}, {}},
        {"no groups: no headers, targets in their own order", {"", "", ""}, {row(0), row(1), row(2)}},
        {"one group: the rest under the ungrouped header, last",
         {"", "lab", ""},
         {header("LAB"), row(1), header("NOT IN A GROUP"), row(0), row(2)}},
        {"bytes order: upper case first, equal captions stay separate groups",
         {"beta", "Alpha", "alpha"},
         {header("ALPHA"), row(1), header("ALPHA"), row(2), header("BETA"), row(0)}},
        {"members keep target order inside their group",
         {"b", "a", "b", "a"},
         {header("A"), row(1), row(3), header("B"), row(0), row(2)}},
        {"non-ASCII names sort after ASCII by their bytes",
         {"\xC3\xBC" "ber", "zed"},
         // Upper-casing beyond ASCII follows the C library's locale.
         {header("ZED"), row(1), HostListRow{true, wxString::FromUTF8("\xC3\xBC" "ber").Upper(), 0}, row(0)}},
        {"everything grouped: no ungrouped header", {"x", "x"}, {header("X"), row(0), row(1)}},
    };
    for (const Case& c : cases) {
        std::vector<Target> targets;
        for (std::size_t i = 0; i < c.groups.size(); ++i)
            targets.push_back(target("host" + std::to_string(i), c.groups[i]));
        const std::vector<HostListRow> rows = ui::buildHostListRows(targets, "not in a group");
        EXPECT_EQ(describe(rows), describe(c.rows)) << c.name;
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

// 3 headers and 9 target rows: content 3 * 30 + 9 * 40 = 450 at scale 1.
std::vector<HostListRow> mixedRows()
{
    std::vector<HostListRow> rows;
    std::size_t index = 0;
    for (int group = 0; group < 3; ++group) {
        rows.push_back(header("G"));
        for (int i = 0; i < 3; ++i)
            rows.push_back(row(index++));
    }
    return rows;
}

HostListLayout layoutOf(const std::vector<HostListRow>& rows, wxSize size, double scale = 1.0, double scroll = 0.0)
{
    HostListLayout layout;
    layout.SetRows(rows);
    layout.SetScale(scale);
    layout.SetSize(size);
    layout.SetScrollY(scroll);
    return layout;
}

TEST(HostListLayout, LimitsAtScalesOneAndTwo)
{
    struct Case {
        double scale;
        int height;
        bool scrollable;
        double topInset, viewport, maxScroll;
    };
    const Case cases[] = {
        {1.0, 600, false, 0, 600, 0},    // content 450 fits
        {1.0, 450, false, 0, 450, 0},    // exactly fits: not scrollable
        {1.0, 449, true, 22, 405, 45},   // one pixel short: both strips appear
        {1.0, 200, true, 22, 156, 294},
        {1.0, 30, true, 22, 0, 450},     // shorter than the strips: no viewport at all
        {2.0, 600, true, 44, 512, 388},  // content 900
        {2.0, 900, false, 0, 900, 0},
        {2.0, 80, true, 44, 0, 900},
    };
    for (const Case& c : cases) {
        const HostListLayout layout = layoutOf(mixedRows(), wxSize(240, c.height), c.scale);
        EXPECT_DOUBLE_EQ(layout.ContentHeight(), 450 * c.scale) << c.scale << " " << c.height;
        EXPECT_EQ(layout.IsScrollable(), c.scrollable) << c.scale << " " << c.height;
        EXPECT_DOUBLE_EQ(layout.TopInset(), c.topInset) << c.scale << " " << c.height;
        EXPECT_DOUBLE_EQ(layout.ViewportHeight(), c.viewport) << c.scale << " " << c.height;
        EXPECT_DOUBLE_EQ(layout.MaxScroll(), c.maxScroll) << c.scale << " " << c.height;
        EXPECT_DOUBLE_EQ(layout.ClampScroll(1e9), c.maxScroll);
        EXPECT_DOUBLE_EQ(layout.ClampScroll(-5), 0.0);
    }
}

TEST(HostListLayout, RowAtOverStripsRowsAndOutside)
{
    // Scrollable: 240 x 200, strips 0..21 and 178..199, viewport 22..177.
    struct Case {
        double scroll;
        int x, y;
        int row;
    };
    const Case cases[] = {
        {0, 100, 0, -1},     // up strip
        {0, 100, 21, -1},    // last pixel of the up strip
        {0, 100, 22, 0},     // first header pixel
        {0, 100, 51, 0},     // last header pixel
        {0, 100, 52, 1},     // first target row
        {0, 100, 91, 1},
        {0, 100, 92, 2},
        {0, 100, 177, 4},    // 177 - 22 = 155: second group's header spans 150..179
        {0, 100, 178, -1},   // down strip
        {0, 100, 199, -1},
        {0, -50, 60, 1},     // x is not tested
        {294, 100, 177, 11}, // scrolled to the end: the last row ends at the viewport's bottom
        {294, 100, 22, 7},   // d = 294 falls in row 7 (260..299)
        {30, 100, 22, 1},    // d = 30 is the first target row's top
        {29, 100, 22, 0},
        {0, 100, -3, -1},    // above the panel: in no strip, and d < 0
    };
    for (const Case& c : cases) {
        const HostListLayout layout = layoutOf(mixedRows(), wxSize(240, 200), 1.0, c.scroll);
        EXPECT_EQ(layout.RowAt(wxPoint(c.x, c.y)), c.row) << c.scroll << " @" << c.x << "," << c.y;
    }

    // Not scrollable: no strips, and the space below the last row holds none.
    const HostListLayout fitting = layoutOf(mixedRows(), wxSize(240, 600));
    EXPECT_EQ(fitting.RowAt(wxPoint(10, 0)), 0);
    EXPECT_EQ(fitting.RowAt(wxPoint(10, 449)), 11);
    EXPECT_EQ(fitting.RowAt(wxPoint(10, 450)), -1);
    EXPECT_EQ(fitting.RowAt(wxPoint(10, -1)), -1);
    EXPECT_EQ(fitting.ArrowAt(wxPoint(10, 0)), HostListLayout::kNoArrow);
    EXPECT_TRUE(fitting.ArrowRect(HostListLayout::kUp).IsEmpty());

    const HostListLayout empty = layoutOf({}, wxSize(240, 200));
    EXPECT_EQ(empty.RowAt(wxPoint(10, 10)), -1);
    EXPECT_DOUBLE_EQ(empty.MaxScroll(), 0.0);
}

TEST(HostListLayout, ArrowStripsAndWhenTheyAreEnabled)
{
    const HostListLayout top = layoutOf(mixedRows(), wxSize(240, 200), 1.0, 0);
    EXPECT_EQ(top.ArrowRect(HostListLayout::kUp), wxRect(0, 0, 240, 22));
    EXPECT_EQ(top.ArrowRect(HostListLayout::kDown), wxRect(0, 178, 240, 22));
    EXPECT_TRUE(top.ArrowRect(HostListLayout::kNoArrow).IsEmpty());
    EXPECT_EQ(top.ArrowAt(wxPoint(239, 0)), HostListLayout::kUp);
    EXPECT_EQ(top.ArrowAt(wxPoint(0, 199)), HostListLayout::kDown);
    EXPECT_EQ(top.ArrowAt(wxPoint(240, 5)), HostListLayout::kNoArrow);
    EXPECT_EQ(top.ArrowAt(wxPoint(10, 100)), HostListLayout::kNoArrow);

    struct Case {
        double scroll;
        bool up, down;
    };
    const Case cases[] = {{0, false, true}, {0.5, true, true}, {293.5, true, true}, {294, true, false}};
    for (const Case& c : cases) {
        const HostListLayout layout = layoutOf(mixedRows(), wxSize(240, 200), 1.0, c.scroll);
        EXPECT_EQ(layout.ArrowEnabled(HostListLayout::kUp), c.up) << c.scroll;
        EXPECT_EQ(layout.ArrowEnabled(HostListLayout::kDown), c.down) << c.scroll;
        EXPECT_FALSE(layout.ArrowEnabled(HostListLayout::kNoArrow));
        EXPECT_FALSE(layout.ArrowEnabled(3));
    }
    EXPECT_FALSE(layoutOf(mixedRows(), wxSize(240, 600)).ArrowEnabled(HostListLayout::kDown));

    const HostListLayout doubled = layoutOf(mixedRows(), wxSize(240, 400), 2.0);
    EXPECT_EQ(doubled.ArrowRect(HostListLayout::kDown), wxRect(0, 356, 240, 44));
}

TEST(HostListLayout, ScrollingARowIntoView)
{
    // Viewport 156 pixels.
    struct Case {
        double scroll;
        int row;
        double expected;
    };
    const Case cases[] = {
        {0, 1, 0},       // in view: none
        {0, 4, 24},      // second header 150..179: its bottom to the viewport's bottom (180 - 156)
        {0, 11, 294},    // the last row: down to the end
        {100, 1, 30},    // above: its top to the viewport's top
        {100, 0, 0},
        {100, 3, 100},   // 110..149 lies inside 100..255
        {100, 6, 104},   // 220..259 ends 4 pixels below: down by 4
        {100, -1, 100},  // outside the list: none
        {100, 12, 100},
    };
    for (const Case& c : cases) {
        const HostListLayout layout = layoutOf(mixedRows(), wxSize(240, 200), 1.0, c.scroll);
        EXPECT_DOUBLE_EQ(layout.ScrollForRow(c.row), c.expected) << c.scroll << " row " << c.row;
    }
}

TEST(HostListLayout, ActionIconBoundaries)
{
    // Width 240: delete at 240 - 14 - 15 = 211, edit at 211 - 15 - 9 = 187;
    // each is hit 4.5 pixels either side of its 15-pixel square.
    struct Case {
        int x;
        int row;
        int action;
    };
    const Case cases[] = {
        {182, 1, 0}, {183, 1, 1}, {187, 1, 1}, {206, 1, 1},
        {207, 1, 2},  // 206.5 .. 230.5 is delete's, tested first
        {230, 1, 2}, {231, 1, 0},
        {10, 1, 0},   // the name
        {190, 0, 0},  // a header has no icons
        {190, -1, 0}, // no row
        {190, 12, 0},
    };
    const HostListLayout layout = layoutOf(mixedRows(), wxSize(240, 600));
    EXPECT_DOUBLE_EQ(layout.ActionX(HostListLayout::kDelete), 211.0);
    EXPECT_DOUBLE_EQ(layout.ActionX(HostListLayout::kEdit), 187.0);
    for (const Case& c : cases)
        for (int y : {0, 39, 1000}) // only x is tested
            EXPECT_EQ(layout.ActionAt(wxPoint(c.x, y), c.row), c.action) << c.x << " row " << c.row;

    const HostListLayout doubled = layoutOf(mixedRows(), wxSize(240, 600), 2.0);
    EXPECT_DOUBLE_EQ(doubled.ActionX(HostListLayout::kDelete), 182.0);
    EXPECT_DOUBLE_EQ(doubled.ActionX(HostListLayout::kEdit), 134.0);
    EXPECT_EQ(doubled.ActionAt(wxPoint(173, 0), 1), 2); // 173 ends edit's span and starts delete's: delete is tested first
    EXPECT_EQ(doubled.ActionAt(wxPoint(172, 0), 1), 1);
    EXPECT_EQ(doubled.ActionAt(wxPoint(124, 0), 1), 0); // 134 - 9 = 125 is edit's first pixel
}

TEST(HostListLayout, VisibleRowsOverlapTheBand)
{
    struct Case {
        int height;
        double scroll;
        std::size_t first, end;
    };
    const Case cases[] = {
        {600, 0, 0, 12},
        {200, 0, 0, 5},     // band 0..156: row 4 (150..179) overlaps
        {200, 30, 1, 6},    // 30..186: row 0 ends at 30 exactly, row 5 starts at 180
        {200, 29, 0, 6},
        {200, 294, 7, 12},
        {30, 10, 0, 1},     // no viewport: only the row across the band's line is drawn
    };
    for (const Case& c : cases) {
        const HostListLayout layout = layoutOf(mixedRows(), wxSize(240, c.height), 1.0, c.scroll);
        EXPECT_EQ(layout.FirstVisibleRow(), c.first) << c.height << " " << c.scroll;
        EXPECT_EQ(layout.EndVisibleRow(), c.end) << c.height << " " << c.scroll;
    }
}

TEST(WheelNotches, WholeNotchesAndTheRemainder)
{
    struct Case {
        const char* name;
        std::vector<int> rotations;
        int delta;
        std::vector<int> notches;
    };
    const Case cases[] = {
        {"one notch of a wheel", {120, -120, -240}, 120, {1, -1, -2}},
        {"touchpad: parts of a notch add up", {40, 40, 40, 40}, 120, {0, 0, 1, 0}},
        {"a big turn keeps its remainder", {300, 60}, 120, {2, 1}},
        {"turning back starts afresh", {100, -30, -90}, 120, {0, 0, -1}},
        {"a delta of 0 carries nothing", {120, 120}, 0, {0, 0}},
        {"a negative delta carries nothing", {120}, -120, {0}},
    };
    for (const Case& c : cases) {
        ui::WheelNotches wheel;
        std::vector<int> got;
        for (int rotation : c.rotations)
            got.push_back(wheel.Add(rotation, c.delta));
        EXPECT_EQ(got, c.notches) << c.name;
    }
}

} // namespace
