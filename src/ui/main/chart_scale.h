#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <wx/colour.h>

#include "ui/main/chart_series.h"

// Whether a chart sample marks a gap (nothing was measured).
inline bool isMissingValue(double value) { return value < 0.0; }

// A round number at least x: m times the first of 1, 1.2, 1.5, 2, 2.5, 3, 4,
// 5, 6, 8 that reaches x / m, m a power of ten; 1 when x <= 0.
double niceCeiling(double x);

namespace ui {

// The value at the top of the chart: 4 x niceCeiling(max / 4) of the largest
// sample of all series (gaps never count), 1 when that is 0.
double chartValueTop(const std::vector<ChartSeries>& series);

// y of sample v in a plot from y (top) down to y + height, 0 at the bottom.
double chartValueY(double v, double top, double y, double height);

// Fraction of the plot width from the left of a sample `a` of the window old
// (clamped to 0..1), on a time axis with compression k (0 = linear).
double chartAxisPosition(double a, double k);

// x of sample i of n on a time axis spanning `window` slots: the newest at
// the right edge, one window - 1 steps older at the left.
double chartSampleX(std::size_t i, std::size_t n, std::size_t window, double plotLeft, double plotWidth, double k);

// A maximal run of samples [first, last], both indexes included.
struct SampleRun {
    std::size_t first = 0;
    std::size_t last = 0;
    bool operator==(const SampleRun&) const = default;
};
// The runs of missing samples, and of present ones, oldest first.
std::vector<SampleRun> missingRuns(const std::vector<double>& values);
std::vector<SampleRun> presentRuns(const std::vector<double>& values);

// The horizontal span [x1, x2] of the band over a run of missing samples of
// n: from the sample before the run to the one after it (the run's own end
// at either end of the series), at least `minWidth` wide about its middle,
// cut to the plot. x2 <= x1 when nothing of it lies in the plot.
struct BandSpan {
    double x1 = 0.0;
    double x2 = 0.0;
};
BandSpan gapBandSpan(const SampleRun& run, std::size_t n, const std::function<double(std::size_t)>& sampleX,
                     double plotLeft, double plotWidth, double minWidth);

// Line colours in series order: `accentOf`(kind) of each series, a repeated
// colour shaded once (lighter on dark themes, darker on light ones).
std::vector<wxColour> seriesColours(const std::vector<ChartSeries>& series,
                                    const std::function<wxColour(int)>& accentOf, bool dark);

// The value labels of the five grid rows, top to bottom: top, top / 2 and 0
// through the formatter, empty on the rows between.
std::vector<wxString> chartValueLabels(double top, const std::function<wxString(double)>& formatter);

// A value axis number: whole, or with one decimal below 10 where the whole
// number would repeat a neighbour or round a step away ("0.5" between "1"
// and "0", "1.6" under "3.2").
wxString chartAxisNumber(double value);

} // namespace ui
