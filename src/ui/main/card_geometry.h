#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <wx/geometry.h>
#include <wx/string.h>

// Layout and animation arithmetic of the metric card, free of any window.
namespace ui {

// A painted pen width in whole pixels: `width` rounded half away from zero,
// at least 1.
int penWidthPixels(double width);

// The flip animation: one 16 ms tick moves the progress 16/220 towards the
// target, never past it (14 ticks a turn).
double nextFlip(double flip, double target);
// The vertical squeeze of the card at flip progress `flip`: |cos(flip pi)|,
// at least 0.03.
double flipSqueeze(double flip);
// From past half a turn the back face shows.
bool showsBackFace(double flip);

// The card's rectangle and measures in a client area of width x height.
struct CardFrame {
    double pad = 0.0;    // outer margin, room for the glow
    double inner = 0.0;  // text inset
    double radius = 0.0; // corner radius
    double border = 0.0; // outline width
    double x0 = 0.0;
    double y0 = 0.0;
    double w = 0.0;
    double h = 0.0;
};
CardFrame cardFrame(double width, double height, double s, bool boldBorders);

// Where the rows may end, the horizontal bar, the vertical bar and the plot
// go, from the text block above them.
struct CardContentLayout {
    double rowsLimit = 0.0;   // lowest y a row may reach
    bool horizontalBar = false;
    wxRect2DDouble hbar;      // when horizontalBar
    bool chartUsed = false;   // the area is at least 28s tall
    bool verticalBar = false; // only when chartUsed
    wxRect2DDouble vbar;      // when verticalBar
    wxRect2DDouble chart;     // the plot area (when chartUsed)
};
// rowsEnd is where DrawRows stopped (detailEnd + 6s without rows).
CardContentLayout cardContentLayout(const CardFrame& frame, double s, double detailEnd, double rowsEnd,
                                    bool progressVisible, bool vertical);
// The lowest y a row may reach, for DrawRows (step before the rows are drawn).
double cardRowsLimit(const CardFrame& frame, double s, bool progressVisible, bool vertical);

// The segmented progress bar: 28 segments with 2s gaps.
constexpr int kProgressSegments = 28;
// How many segments a fraction fills: fraction x 28 rounded half away from zero.
int filledProgressSegments(double fraction);
struct ProgressSegment {
    wxRect2DDouble rect;
    bool filled = false;
};
// Empty when the bar is too short for its gaps (a segment would be 0 or less).
std::vector<ProgressSegment> progressSegments(double left, double top, double width, double height,
                                              bool vertical, double fraction, double s);

// The value font's size in points: 20 for an empty text or no room, else the
// first of 20, 19, ..., 11 at which `widthAt`(size) fits maxWidth, else 11.
int fitValueFontSize(const std::function<double(int)>& widthAt, bool emptyText, double maxWidth);

// The rows that fit: the top y of each row drawn, in order, for labels of
// the given heights; rows stop at the first that would end below `limit`.
std::vector<double> rowTops(const std::vector<double>& labelHeights, double top, double limit, double s);

// Legend entries, laid right to left from `right` for the series from last to
// first; series without a label get none.
struct LegendEntry {
    std::size_t series = 0;
    double labelX = 0.0;
    double swatchX = 0.0;
};
std::vector<LegendEntry> legendEntries(const std::vector<wxString>& labels,
                                       const std::function<double(const wxString&)>& labelWidth, double right,
                                       double s);

} // namespace ui
