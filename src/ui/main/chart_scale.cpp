/*
 * Does the arithmetic of a line chart: value scale, time axis, runs of gaps, line colours and axis
 * labels, with nothing kept between calls. chartValueY and chartValueLabels both take the top of
 * the scale as a parameter, so lines and labels agree only when they are given the same one.
 */
#include "ui/main/chart_scale.h"

#include <algorithm>
#include <array>
#include <cmath>

double niceCeiling(double x)
{
    // The negated test also catches NaN, which compares false with everything; log10 below needs a
    // positive, finite value.
    if (!(x > 0.0) || !std::isfinite(x))
        return 1.0;
    double m = std::pow(10.0, std::floor(std::log10(x)));
    // log10 may land a hair off at exact powers of ten.
    if (x / m >= 10.0)
        m *= 10.0;
    else if (x / m < 1.0)
        m /= 10.0;
    // f lies between 1 and 10 here: 37 gives m = 10 and f = 3.7, the first step to reach it is 4,
    // and the result is 40.
    const double f = x / m;
    static constexpr std::array<double, 10> kSteps{1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8};
    // A quotient that is a step but for rounding (0.6 / 0.1) counts as that step.
    constexpr double kSlack = 1e-9;
    for (double step : kSteps)
        if (step >= f - kSlack)
            return m * step;
    // Reached when f is above 8: 85 gives m = 10 and f = 8.5, so the result is 100.
    return m * 10.0;
}

namespace ui {

double chartValueTop(const std::vector<ChartSeries>& series)
{
    // Starting at 0 keeps the negative gap marks out of the maximum without a test for them.
    double maxV = 0.0;
    for (const ChartSeries& line : series)
        for (double v : line.values)
            if (std::isfinite(v))
                maxV = std::max(maxV, v);
    // Rounding a quarter of the maximum makes the distance between grid rows round, not just the
    // top: 37 gives 9.25, rounded to 10, so the top is 40 with rows at 10, 20 and 30.
    return maxV > 0.0 ? 4.0 * niceCeiling(maxV / 4.0) : 1.0;
}

double chartValueY(double v, double top, double y, double height)
{
    const double fraction = top > 0.0 ? std::clamp(v / top, 0.0, 1.0) : 0.0;
    return y + height * (1.0 - fraction);
}

double chartAxisPosition(double a, double k)
{
    const double t = std::clamp(a, 0.0, 1.0);
    // Age 0 maps to 1 and age 1 to 0 for k = 0 and above; a larger k gives recent samples more
    // room. With k = 1, a = 0.5 lands at 1 - 1 / 1.5, about 0.33, so the newer half takes two
    // thirds of the width.
    return 1.0 - (1.0 + k) * t / (1.0 + k * t);
}

double chartSampleX(std::size_t i, std::size_t n, std::size_t window, double plotLeft, double plotWidth, double k)
{
    // At least two slots keep the divisor slots - 1 above 0. A series longer than the window
    // widens the axis, so its oldest sample still falls on the left edge.
    const std::size_t slots = std::max({window, n, std::size_t{2}});
    // The test keeps the unsigned subtraction from wrapping; an index past the end counts as the
    // newest.
    const double age = n > i ? static_cast<double>(n - 1 - i) : 0.0;
    return plotLeft + plotWidth * chartAxisPosition(age / static_cast<double>(slots - 1), k);
}

namespace {

std::vector<SampleRun> runsWhere(const std::vector<double>& values, bool missing)
{
    std::vector<SampleRun> runs;
    for (std::size_t i = 0; i < values.size();) {
        if (isMissingValue(values[i]) != missing) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < values.size() && isMissingValue(values[j + 1]) == missing)
            ++j;
        runs.push_back({i, j});
        i = j + 1;
    }
    return runs;
}

} // namespace

std::vector<SampleRun> missingRuns(const std::vector<double>& values)
{
    return runsWhere(values, true);
}

std::vector<SampleRun> presentRuns(const std::vector<double>& values)
{
    return runsWhere(values, false);
}

BandSpan gapBandSpan(const SampleRun& run, std::size_t n, const std::function<double(std::size_t)>& sampleX,
                     double plotLeft, double plotWidth, double minWidth)
{
    // A run 3..5 of 10 samples spans samples 2 to 6, so the band reaches the points where the line
    // breaks off and resumes.
    const std::size_t leftIndex = run.first == 0 ? run.first : run.first - 1;
    const std::size_t rightIndex = run.last + 1 >= n ? run.last : run.last + 1;
    BandSpan span{sampleX(leftIndex), sampleX(rightIndex)};
    if (span.x2 - span.x1 < minWidth) {
        const double mid = (span.x1 + span.x2) / 2.0;
        span.x1 = mid - minWidth / 2.0;
        span.x2 = mid + minWidth / 2.0;
    }
    // The cut comes after the widening, so a band at the plot's edge can end up narrower than
    // minWidth.
    span.x1 = std::max(span.x1, plotLeft);
    span.x2 = std::min(span.x2, plotLeft + plotWidth);
    return span;
}

std::vector<wxColour> seriesColours(const std::vector<ChartSeries>& series,
                                    const std::function<wxColour(int)>& accentOf, bool dark)
{
    std::vector<wxColour> colours;
    colours.reserve(series.size());
    for (const ChartSeries& line : series) {
        wxColour c = accentOf(line.colourKind);
        if (std::find(colours.begin(), colours.end(), c) != colours.end())
            c = c.ChangeLightness(dark ? 155 : 65);
        colours.push_back(c);
    }
    return colours;
}

std::vector<wxString> chartValueLabels(double top, const std::function<wxString(double)>& formatter)
{
    std::vector<wxString> labels(5);
    if (!formatter)
        return labels;
    // Rows 0, 2 and 4 get top, top / 2 and 0; a top of 40 gives 40, 20 and 0.
    for (int i = 0; i <= 4; i += 2)
        labels[i] = formatter((4 - i) * top / 4.0);
    return labels;
}

wxString chartAxisNumber(double value)
{
    // The scale's steps below 10 fall on tenths or on whole numbers.
    constexpr double kWhole = 1e-9;
    if (std::fabs(value) < 10.0 && std::fabs(value - std::round(value)) > kWhole)
        return wxString::Format("%.1f", value);
    return wxString::Format("%.0f", value);
}

} // namespace ui
