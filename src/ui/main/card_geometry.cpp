#include "ui/main/card_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

int penWidthPixels(double width)
{
    return std::max(1, static_cast<int>(std::lround(width)));
}

double nextFlip(double flip, double target)
{
    constexpr double kStep = 16.0 / 220.0;
    if (target > flip)
        return std::min(flip + kStep, target);
    return std::max(flip - kStep, target);
}

double flipSqueeze(double flip)
{
    return std::max(std::abs(std::cos(flip * std::numbers::pi)), 0.03);
}

bool showsBackFace(double flip)
{
    return flip > 0.0 && std::cos(flip * std::numbers::pi) < 0.0;
}

CardFrame cardFrame(double width, double height, double s, bool boldBorders)
{
    CardFrame f;
    f.pad = 12 * s;
    f.inner = 14 * s;
    f.radius = 10 * s;
    f.border = (boldBorders ? 2 : 1) * s;
    f.x0 = f.pad;
    f.y0 = f.pad;
    f.w = width - 2 * f.pad;
    f.h = height - 2 * f.pad;
    return f;
}

double cardRowsLimit(const CardFrame& frame, double s, bool progressVisible, bool vertical)
{
    if (progressVisible && !vertical)
        return frame.y0 + frame.h - frame.inner - 22 * s;
    return frame.y0 + frame.h - frame.border;
}

CardContentLayout cardContentLayout(const CardFrame& frame, double s, double detailEnd, double rowsEnd,
                                    bool progressVisible, bool vertical)
{
    CardContentLayout layout;
    layout.rowsLimit = cardRowsLimit(frame, s, progressVisible, vertical);
    double left = frame.x0 + frame.inner;
    double width = frame.w - 2 * frame.inner;
    double bottom = frame.y0 + frame.h - frame.inner;
    const double top = std::max(detailEnd, rowsEnd) + 12 * s;
    if (progressVisible && !vertical) {
        layout.horizontalBar = true;
        layout.hbar = wxRect2DDouble(left, bottom - 14 * s, width, 14 * s);
        bottom -= 22 * s;
    }
    const double available = bottom - top;
    layout.chartUsed = available >= 28 * s;
    if (layout.chartUsed && progressVisible && vertical) {
        layout.verticalBar = true;
        layout.vbar = wxRect2DDouble(left, top, 14 * s, available);
        left += 22 * s;
        width -= 22 * s;
    }
    layout.chart = wxRect2DDouble(left, top, width, available);
    return layout;
}

int filledProgressSegments(double fraction)
{
    if (!(fraction > 0.0))
        return 0;
    return static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kProgressSegments));
}

std::vector<ProgressSegment> progressSegments(double left, double top, double width, double height,
                                              bool vertical, double fraction, double s)
{
    const double gap = 2 * s;
    const double length = vertical ? height : width;
    const double thickness = vertical ? width : height;
    const double segment = (length - (kProgressSegments - 1) * gap) / kProgressSegments;
    std::vector<ProgressSegment> segments;
    if (!(segment > 0.0) || !(thickness > 0.0))
        return segments;
    const int filled = filledProgressSegments(fraction);
    segments.reserve(kProgressSegments);
    for (int j = 0; j < kProgressSegments; ++j) {
        const double offset = j * (segment + gap);
        ProgressSegment seg;
        seg.rect = vertical ? wxRect2DDouble(left, top + length - segment - offset, thickness, segment)
                            : wxRect2DDouble(left + offset, top, segment, thickness);
        seg.filled = j < filled;
        segments.push_back(seg);
    }
    return segments;
}

int fitValueFontSize(const std::function<double(int)>& widthAt, bool emptyText, double maxWidth)
{
    constexpr int kLargest = 20;
    constexpr int kSmallest = 11;
    if (emptyText || maxWidth <= 0)
        return kLargest;
    for (int size = kLargest; size >= kSmallest; --size)
        if (widthAt(size) <= maxWidth)
            return size;
    return kSmallest;
}

std::vector<double> rowTops(const std::vector<double>& labelHeights, double top, double limit, double s)
{
    std::vector<double> tops;
    double y = top;
    for (double height : labelHeights) {
        if (y + height > limit)
            break;
        tops.push_back(y);
        y += height + 6 * s;
    }
    return tops;
}

std::vector<LegendEntry> legendEntries(const std::vector<wxString>& labels,
                                       const std::function<double(const wxString&)>& labelWidth, double right,
                                       double s)
{
    std::vector<LegendEntry> entries;
    double x = right;
    for (std::size_t i = labels.size(); i-- > 0;) {
        if (labels[i].empty())
            continue;
        LegendEntry entry;
        entry.series = i;
        x -= labelWidth(labels[i]);
        entry.labelX = x;
        x -= 5 * s + 9 * s;
        entry.swatchX = x;
        x -= 14 * s;
        entries.push_back(entry);
    }
    return entries;
}

} // namespace ui
