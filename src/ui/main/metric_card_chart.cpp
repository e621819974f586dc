/*
 * Draws a card's chart from back to front: grid, value labels, bands for missing samples, then the
 * series with their filled lines. DrawChart settles the value scale and the label column first,
 * because they fix the plot rectangle that the later steps share. Grid, gaps and lines all take
 * their horizontal positions from the same axisCurve, through AxisPosition or SampleX, and so stay
 * aligned. Without a current theme neither the chart nor the gaps are drawn.
 */
#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/headline_fonts.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/coverage_mask.h"
#include "ui/controls/scaled_accent.h"
#include "ui/main/card_geometry.h"
#include "ui/main/chart_scale.h"
#include "ui/main/metric_card.h"

namespace ui {

namespace {

// Keeps red, green and blue and replaces the alpha, which must lie in 0..255: the cast wraps, so
// 300 would become 44.
wxColour withAlpha(const wxColour& colour, int alpha)
{
    return wxColour(colour.Red(), colour.Green(), colour.Blue(), static_cast<unsigned char>(alpha));
}

} // namespace

std::vector<wxColour> MetricCard::SeriesColours() const
{
    const appearance::Theme* theme = appearance::currentTheme();
    return seriesColours(
        series, [](int kind) { return scaledAccent(kind); }, theme && theme->isDark());
}

double MetricCard::AxisPosition(double a) const
{
    return chartAxisPosition(a, axisCurve);
}

double MetricCard::SampleX(std::size_t index, std::size_t count, std::size_t window, double plotLeft,
                           double plotWidth) const
{
    return chartSampleX(index, count, window, plotLeft, plotWidth, axisCurve);
}

void MetricCard::DrawGaps(wxGraphicsContext& gc, const ChartSeries& line, double plotLeft, double plotWidth,
                          double y, double height, double s) const
{
    const std::size_t n = line.values.size();
    // An empty series has no sample positions to span, so it gets no band at all.
    if (n == 0)
        return;
    const appearance::Theme* theme = appearance::currentTheme();
    if (!theme)
        return;
    const wxBrush band(withAlpha(theme->error(), 52), wxBRUSHSTYLE_SOLID);
    const wxBrush strip(withAlpha(theme->error(), 235), wxBRUSHSTYLE_SOLID);
    const auto sampleX = [&](std::size_t i) { return SampleX(i, n, line.window, plotLeft, plotWidth); };
    gc.SetPen(*wxTRANSPARENT_PEN);
    for (const SampleRun& run : missingRuns(line.values)) {
        const BandSpan span = gapBandSpan(run, n, sampleX, plotLeft, plotWidth, 3 * s);
        if (span.x2 <= span.x1)
            continue;
        gc.SetBrush(band);
        gc.DrawRectangle(span.x1, y, span.x2 - span.x1, height);
        gc.SetBrush(strip);
        gc.DrawRectangle(span.x1, y + height - 3 * s, span.x2 - span.x1, 3 * s);
    }
}

void MetricCard::DrawChart(wxGraphicsContext* gc, double x, double y, double width, double height, double s,
                           bool bloom) const
{
    const appearance::Theme* theme = appearance::currentTheme();
    if (!gc || series.empty() || !theme)
        return;
    const std::vector<wxColour> colours = SeriesColours();
    const double top = chartValueTop(series);

    // Value labels, measured first: they decide where the plot starts.
    const std::vector<wxString> labels = chartValueLabels(top, valueFormatter);
    double labelWidth = 0;
    if (valueFormatter) {
        gc->SetFont(appearance::uiFont(7, 400), theme->mutedText());
        double widest = 0;
        for (const wxString& label : labels)
            if (!label.empty()) {
                wxDouble w = 0;
                wxDouble h = 0;
                gc->GetTextExtent(label, &w, &h);
                widest = std::max(widest, static_cast<double>(w));
            }
        // The widest label plus a gap of 6 * s. Labels are later placed back from plotLeft by the
        // same gap, so they share a right edge and the widest starts at x.
        labelWidth = widest + 6 * s;
    }
    const double plotLeft = x + labelWidth;
    // Labels wider than the area must not make the width negative: an area 30 wide with 40 of
    // labels still gives 1.
    const double plotWidth = std::max(1.0, width - labelWidth);

    // Grid: one path for all 30 lines.
    wxGraphicsPath grid = gc->CreatePath();
    for (int i = 0; i <= 4; ++i) {
        const double gy = y + i * height / 4;
        grid.MoveToPoint(plotLeft, gy);
        grid.AddLineToPoint(plotLeft + plotWidth, gy);
    }
    for (int i = 0; i <= 24; ++i) {
        // The age runs from 1 (oldest) at i = 0 to 0 (newest) at i = 24, so on a curved axis the
        // lines crowd together just as the samples do.
        const double gx = plotLeft + plotWidth * AxisPosition((24 - i) / 24.0);
        grid.MoveToPoint(gx, y);
        grid.AddLineToPoint(gx, y + height);
    }
    gc->SetPen(wxPen(theme->neutral(), penWidthPixels(s), wxPENSTYLE_SOLID));
    gc->StrokePath(grid);

    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].empty())
            continue;
        wxDouble lw = 0;
        wxDouble lh = 0;
        gc->GetTextExtent(labels[i], &lw, &lh);
        // Centres the label on its grid line but keeps it inside the plot: with y = 0, height 100
        // and lh 10, the tops for i = 0, 1 and 4 are 0, 20 and 90, not -5, 20 and 95.
        const double ly = std::max(y, std::min(y + i * height / 4 - lh / 2, y + height - lh));
        gc->DrawText(labels[i], plotLeft - 6 * s - lw, ly);
    }

    // Gaps go down before any series, so a band never covers a line.
    for (const ChartSeries& line : series)
        DrawGaps(*gc, line, plotLeft, plotWidth, y, height, s);

    const double lineWidth = std::max(1.0, 2 * s);
    // A lone series is filled at about 25 percent, several at about 13 percent each, which keeps
    // overlapping areas readable.
    const int fillAlpha = series.size() == 1 ? 64 : 32;
    for (std::size_t k = 0; k < series.size(); ++k) {
        const ChartSeries& line = series[k];
        const std::size_t n = line.values.size();
        // A series of one sample is left out altogether; the dots below are for isolated samples
        // in longer series.
        if (n < 2)
            continue;
        const wxColour& colour = colours[k];
        const auto point = [&](std::size_t i) {
            return wxPoint2DDouble(SampleX(i, n, line.window, plotLeft, plotWidth),
                                   chartValueY(line.values[i], top, y, height));
        };
        std::vector<std::vector<wxPoint2DDouble>> runs;
        std::vector<wxPoint2DDouble> singles;
        for (const SampleRun& run : presentRuns(line.values)) {
            // A single sample between gaps has no segment to stroke, so it is set aside and drawn
            // as a dot.
            if (run.first == run.last) {
                singles.push_back(point(run.first));
                continue;
            }
            std::vector<wxPoint2DDouble>& points = runs.emplace_back();
            points.reserve(run.last - run.first + 1);
            for (std::size_t i = run.first; i <= run.last; ++i)
                points.push_back(point(i));
        }
        // The area under the line, the glow layers (widest first) and the line
        // itself, with round caps and joins, composited at once.
        const AreaFill area{y + height, fillAlpha / 255.0};
        std::vector<StrokePen> pens;
        // With s = 1 the line is 2 wide and the glow layers are 14, 11, 8 and 5 wide before
        // penWidthPixels.
        if (bloom)
            for (int layer = 4; layer >= 1; --layer)
                pens.push_back({static_cast<double>(penWidthPixels(3 * s * layer + lineWidth)),
                                appearance::glowAlpha(theme, layer, 4) / 255.0});
        pens.push_back({static_cast<double>(penWidthPixels(lineWidth)), 1.0});
        paintCoverage(*gc, renderLineMask(runs, pens, &area, GetContentScaleFactor()), colour);

        if (!singles.empty()) {
            const double r = 1.1 * lineWidth;
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
            for (const wxPoint2DDouble& p : singles)
                gc->DrawEllipse(p.m_x - r, p.m_y - r, 2 * r, 2 * r);
        }
    }
}

} // namespace ui
