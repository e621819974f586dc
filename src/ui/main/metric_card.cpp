#include "ui/main/metric_card.h"

#include <algorithm>
#include <utility>

#include <wx/brush.h>
#include <wx/cursor.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/pen.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/headline_fonts.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/coverage_mask.h"
#include "ui/controls/metrics.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scaled_accent.h"
#include "ui/main/card_geometry.h"

namespace ui {

namespace {

constexpr int kFlipIntervalMs = 16;

struct TextSize {
    double width = 0;
    double height = 0;
};

TextSize measure(wxGraphicsContext& gc, const wxString& text)
{
    wxDouble width = 0;
    wxDouble height = 0;
    gc.GetTextExtent(text, &width, &height);
    return {width, height};
}

} // namespace

wxFont fitValueFont(wxGraphicsContext& gc, const wxString& text, double maxWidth)
{
    const int size = fitValueFontSize(
        [&](int points) {
            gc.SetFont(appearance::headlineFont(points, 700), *wxBLACK);
            return measure(gc, text).width;
        },
        text.empty(), maxWidth);
    return appearance::headlineFont(size, 700);
}

MetricCard::MetricCard(wxWindow* parent, const wxString& cardTitle, int cardColourKind)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE,
              "panel")
    , title(cardTitle)
    , colourKind(cardColourKind)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(FromDIP(MinimumSize));
    Bind(wxEVT_PAINT, &MetricCard::OnPaint, this);
    animationTimer.SetOwner(this, wxID_ANY);
    Bind(wxEVT_TIMER, &MetricCard::OnTimer, this);
    Bind(wxEVT_LEFT_UP, &MetricCard::OnLeftUp, this);
}

// A card destroyed mid-turn must not be ticked again.
MetricCard::~MetricCard()
{
    animationTimer.Stop();
}

void MetricCard::SetTitle(const wxString& newTitle)
{
    if (newTitle == title)
        return;
    title = newTitle;
    Refresh();
}

void MetricCard::SetValue(const wxString& newValue, const wxString& newDetail, int newFailing)
{
    value = newValue;
    detail = newDetail;
    failing = newFailing;
    Refresh();
}

void MetricCard::SetUnavailable(const wxString& newDetail)
{
    SetValue(_("Unavailable"), newDetail, 0);
}

void MetricCard::SetSeries(std::vector<ChartSeries> newSeries)
{
    series = std::move(newSeries);
    Refresh();
}

void MetricCard::SetRows(std::vector<Row> newRows)
{
    rows = std::move(newRows);
    Refresh();
}

void MetricCard::SetValueFormatter(std::function<wxString(double)> formatter)
{
    valueFormatter = std::move(formatter);
    Refresh();
}

void MetricCard::SetProgress(double fraction, int orientation)
{
    progress = std::clamp(fraction, 0.0, 1.0);
    progressOrientation = orientation;
    progressVisible = true;
    Refresh();
}

void MetricCard::SetAxisMode(int mode)
{
    axisCurve = mode == 1 ? 0.0 : 10.0;
    Refresh();
}

void MetricCard::Highlight()
{
    StartTurn(1.0);
}

void MetricCard::Unhighlight()
{
    StartTurn(0.0);
}

void MetricCard::StartTurn(double target)
{
    flipTarget = target;
    if (!animationTimer.IsRunning())
        animationTimer.Start(kFlipIntervalMs, wxTIMER_CONTINUOUS);
}

void MetricCard::SetOnClick(std::function<void()> callback)
{
    onClick = std::move(callback);
    SetCursor(onClick ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
}

void MetricCard::OnTimer(wxTimerEvent&)
{
    flip = nextFlip(flip, flipTarget);
    if (flip == flipTarget)
        animationTimer.Stop();
    Refresh();
}

void MetricCard::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    if (animationTimer.IsRunning())
        return;
    if (onClick)
        onClick();
}

double MetricCard::Scale() const
{
    return pixelScale(this);
}

wxColour MetricCard::Accent() const
{
    return scaledAccent(colourKind);
}

void MetricCard::OnPaint(wxPaintEvent&)
{
    Paint(nullptr);
}

void MetricCard::PaintTo(wxDC& dc)
{
    Paint(&dc);
}

void MetricCard::Paint(wxDC* target)
{
    // The corners outside the rounded card show what the card sits on.
    const wxWindow* under = GetParent() ? GetParent() : this;
    PaintScope paint(this, target, under->GetBackgroundColour());
    wxGraphicsContext* gc = appearance::currentTheme() ? paint.Graphics() : nullptr;
    if (!gc)
        return;
    const double width = paint.Size().x;
    const double height = paint.Size().y;
    if (flip > 0.0) {
        gc->Translate(0, height / 2);
        gc->Scale(1, flipSqueeze(flip));
        gc->Translate(0, -height / 2);
        if (showsBackFace(flip)) {
            DrawBack(*gc, width, height);
            return;
        }
    }
    DrawFront(*gc, width, height);
}

void MetricCard::DrawFront(wxGraphicsContext& gc, double width, double height)
{
    const appearance::Theme& theme = *appearance::currentTheme();
    const double s = Scale();
    const bool bloom = appearance::bloomEnabled();
    const CardFrame f = cardFrame(width, height, s, appearance::boldBordersEnabled());
    const wxColour accent = Accent();

    const double bx = f.x0 + f.border / 2;
    const double by = f.y0 + f.border / 2;
    if (bloom) {
        std::vector<GlowLayer> layers;
        for (int i = 4; i >= 1; --i)
            layers.push_back({3 * s * i, appearance::glowAlpha(&theme, i, 4) / 255.0});
        paintCoverage(gc,
                      renderGlowMask(wxRect2DDouble(bx, by, f.w - f.border, f.h - f.border), f.radius, layers,
                                     GetContentScaleFactor()),
                      accent);
    }
    gc.SetPen(wxPen(accent, penWidthPixels(f.border), wxPENSTYLE_SOLID));
    gc.SetBrush(wxBrush(theme.surface(), wxBRUSHSTYLE_SOLID));
    // The outline already lies on pixel centres; the toolkit's half-pixel
    // shift of odd-width pens would blur a thin one over two pixels.
    const bool offset = gc.OffsetEnabled();
    gc.DisableOffset();
    gc.DrawRoundedRectangle(bx, by, f.w - f.border, f.h - f.border, f.radius);
    gc.EnableOffset(offset);

    const double textLeft = f.x0 + f.inner;
    const double textWidthMax = f.w - 2 * f.inner;
    gc.SetFont(appearance::headlineFont(8, 700), accent);
    const double titleHeight = measure(gc, title).height;
    // Drawn whole, but a title wider than the card must not run over the
    // card's border into its neighbour: it ends at the text area's edge.
    gc.Clip(textLeft, f.y0, textWidthMax, f.inner + titleHeight);
    gc.DrawText(title, textLeft, f.y0 + f.inner);
    gc.ResetClip();

    const double valueY = f.y0 + f.inner + titleHeight + 6 * s;
    const wxColour valueColour =
        failing == 1 ? theme.error() : accent.ChangeLightness(theme.isDark() ? 135 : 80);
    gc.SetFont(fitValueFont(gc, value, textWidthMax), valueColour);
    const double valueHeight = measure(gc, value).height;
    gc.DrawText(value, textLeft, valueY);

    const double detailY = valueY + valueHeight + 4 * s;
    gc.SetFont(appearance::uiFont(8, 400), theme.mutedText());
    const wxString shownDetail = fitText(gc, detail, textWidthMax);
    const double detailEnd = detailY + measure(gc, shownDetail).height;
    gc.DrawText(shownDetail, textLeft, detailY);

    const bool vertical = progressOrientation == wxVERTICAL;
    const double rowsEnd = DrawRows(gc, textLeft, detailEnd + 6 * s, f.x0 + f.w - f.inner,
                                    cardRowsLimit(f, s, progressVisible, vertical));
    DrawLegend(gc, f.x0 + f.w - f.inner, f.y0 + f.inner);

    const CardContentLayout layout = cardContentLayout(f, s, detailEnd, rowsEnd, progressVisible, vertical);
    if (layout.horizontalBar)
        DrawProgress(gc, layout.hbar.m_x, layout.hbar.m_y, layout.hbar.m_width, layout.hbar.m_height);
    if (layout.verticalBar)
        DrawProgress(gc, layout.vbar.m_x, layout.vbar.m_y, layout.vbar.m_width, layout.vbar.m_height);
    if (layout.chartUsed && !series.empty())
        DrawChart(&gc, layout.chart.m_x, layout.chart.m_y, layout.chart.m_width, layout.chart.m_height, s, bloom);
}

double MetricCard::DrawRows(wxGraphicsContext& gc, double left, double top, double right, double limit) const
{
    if (rows.empty())
        return top;
    const appearance::Theme& theme = *appearance::currentTheme();
    const double s = Scale();
    const wxFont font = appearance::uiFont(8, 400);
    gc.SetFont(font, theme.mutedText());
    double widestLabel = 0;
    std::vector<double> labelHeights;
    labelHeights.reserve(rows.size());
    for (const Row& row : rows) {
        const TextSize label = measure(gc, row.first);
        widestLabel = std::max(widestLabel, label.width);
        labelHeights.push_back(label.height);
    }
    const double labelWidth = widestLabel + 12 * s;
    const std::vector<double> tops = rowTops(labelHeights, top, limit, s);
    for (std::size_t i = 0; i < tops.size(); ++i) {
        gc.SetFont(font, theme.mutedText());
        gc.DrawText(rows[i].first, left, tops[i]);
        gc.SetFont(font, theme.text());
        gc.DrawText(fitText(gc, rows[i].second, right - (left + labelWidth)), left + labelWidth, tops[i]);
    }
    if (tops.empty())
        return top;
    return tops.back() + labelHeights[tops.size() - 1] + 6 * s;
}

void MetricCard::DrawLegend(wxGraphicsContext& gc, double right, double top) const
{
    std::vector<wxString> labels;
    labels.reserve(series.size());
    for (const ChartSeries& line : series)
        labels.push_back(line.label);
    const appearance::Theme& theme = *appearance::currentTheme();
    const double s = Scale();
    gc.SetFont(appearance::uiFont(8, 400), theme.mutedText());
    const std::vector<LegendEntry> entries =
        legendEntries(labels, [&](const wxString& label) { return measure(gc, label).width; }, right, s);
    if (entries.empty())
        return;
    const std::vector<wxColour> colours = SeriesColours();
    gc.SetPen(*wxTRANSPARENT_PEN);
    for (const LegendEntry& entry : entries) {
        const wxString& label = labels[entry.series];
        gc.DrawText(label, entry.labelX, top);
        gc.SetBrush(wxBrush(colours[entry.series], wxBRUSHSTYLE_SOLID));
        gc.DrawRoundedRectangle(entry.swatchX, top + (measure(gc, label).height - 9 * s) / 2, 9 * s, 9 * s, 3 * s);
    }
}

void MetricCard::DrawProgress(wxGraphicsContext& gc, double left, double top, double width, double height) const
{
    const double s = Scale();
    const std::vector<ProgressSegment> segments =
        progressSegments(left, top, width, height, progressOrientation == wxVERTICAL, progress, s);
    if (segments.empty())
        return;
    const appearance::Theme& theme = *appearance::currentTheme();
    const wxColour accent = Accent();
    const double radius = 1.5 * s;
    if (appearance::bloomEnabled())
        for (const ProgressSegment& seg : segments)
            if (seg.filled)
                DrawGlow(gc, seg.rect.m_x, seg.rect.m_y, seg.rect.m_width, seg.rect.m_height, radius, 2 * s,
                         accent);
    gc.SetPen(*wxTRANSPARENT_PEN);
    const wxBrush filled(accent, wxBRUSHSTYLE_SOLID);
    const wxBrush empty(theme.neutral(), wxBRUSHSTYLE_SOLID);
    for (const ProgressSegment& seg : segments) {
        gc.SetBrush(seg.filled ? filled : empty);
        gc.DrawRoundedRectangle(seg.rect.m_x, seg.rect.m_y, seg.rect.m_width, seg.rect.m_height, radius);
    }
}

void MetricCard::DrawGlow(wxGraphicsContext& gc, double x, double y, double width, double height, double radius,
                          double spread, const wxColour& colour)
{
    const appearance::Theme* theme = appearance::currentTheme();
    gc.SetPen(*wxTRANSPARENT_PEN);
    for (int i = 4; i >= 1; --i) {
        const double d = spread * i;
        const wxColour layer(colour.Red(), colour.Green(), colour.Blue(),
                             static_cast<unsigned char>(appearance::glowAlpha(theme, i, 4)));
        gc.SetBrush(wxBrush(layer, wxBRUSHSTYLE_SOLID));
        gc.DrawRoundedRectangle(x - d, y - d, width + 2 * d, height + 2 * d, radius + d);
    }
}

void MetricCard::DrawBack(wxGraphicsContext& gc, double width, double height) const
{
    const appearance::Theme& theme = *appearance::currentTheme();
    const double s = Scale();
    const double x = 12 * s;
    const double y = 12 * s;
    const double w = width - 24 * s;
    const double h = height - 24 * s;
    gc.SetBrush(wxBrush(theme.surface(), wxBRUSHSTYLE_SOLID));
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(theme.mutedText()).Width(1 * s)));
    gc.DrawRoundedRectangle(x, y, w, h, 10 * s);
    gc.SetFont(appearance::headlineFont(8, 700), theme.mutedText());
    const TextSize text = measure(gc, title);
    gc.DrawText(title, x + (w - text.width) / 2, y + (h - text.height) / 2);
}

} // namespace ui
