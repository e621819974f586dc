#include "ui/controls/pulse_logo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/headline_fonts.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "platform/gtk/text_outline.h"
#include "ui/controls/metrics.h"
#include "ui/controls/open_website.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scaled_accent.h"

// The product web site; a build may set its own with -DTB_WEBSITE_URL="...".
#ifndef TB_WEBSITE_URL
#define TB_WEBSITE_URL "https://tallowbrook.example.com/"
#endif

const wxString gMonogram = "TB";

namespace ui {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFrameMs = 33;
constexpr double kPulsePeriod = 3.4;
constexpr double kWaveStep = 1.5;

wxFont monogramFont()
{
    return appearance::headlineFont(21, 700);
}

wxColour withAlpha(const wxColour& colour, int alpha)
{
    return wxColour(colour.Red(), colour.Green(), colour.Blue(),
                    static_cast<unsigned char>(std::clamp(alpha, 0, 255)));
}

} // namespace

double pulseAt(double t)
{
    return 0.5 + 0.5 * std::sin(2.0 * kPi * t / kPulsePeriod + kPi / 2.0);
}

double waveOffset(std::size_t k, double u, double t)
{
    const PulseLogo::Wave& wave = kPulseWaves[std::min<std::size_t>(k, 2)];
    return wave.amplitude * std::sin(kPi * std::clamp(u, 0.0, 1.0))
           * std::sin(2.0 * kPi * wave.frequency * u + wave.phaseSpeed * t);
}

double glowStrength(double pulse, bool hovered)
{
    const double g = std::exp(-(1.0 - pulse) * (1.0 - pulse) / 0.1764);
    return hovered ? std::max(g, 0.55) : g;
}

int glowLayerAlpha(double strength, int base, int layer)
{
    return static_cast<int>(std::lround(strength * base / (layer + 1)));
}

int GlowBaseAlpha(bool dark)
{
    return dark ? 55 : 26;
}

PulseLogo::PulseLogo(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
              wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, wxPanelNameStr)
    , timer(this, wxID_ANY)
    , start(std::chrono::steady_clock::now())
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(-1, FromDIP(74)));
    SetCursor(wxCursor(wxCURSOR_HAND));
    SetToolTip(WebsiteAddress());
    Bind(wxEVT_PAINT, &PulseLogo::OnPaint, this);
    Bind(wxEVT_TIMER, &PulseLogo::OnTimer, this);
    Bind(wxEVT_SHOW, &PulseLogo::OnShow, this);
    Bind(wxEVT_LEFT_DOWN, &PulseLogo::OpenWebsite, this);
    Bind(wxEVT_ENTER_WINDOW, &PulseLogo::OnMouseEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &PulseLogo::OnMouseLeave, this);
    timer.SetOwner(this);
    timer.Start(kFrameMs, wxTIMER_CONTINUOUS);
}

PulseLogo::~PulseLogo()
{
    timer.Stop();
    Unbind(wxEVT_PAINT, &PulseLogo::OnPaint, this);
    Unbind(wxEVT_TIMER, &PulseLogo::OnTimer, this);
    Unbind(wxEVT_SHOW, &PulseLogo::OnShow, this);
    Unbind(wxEVT_LEFT_DOWN, &PulseLogo::OpenWebsite, this);
    Unbind(wxEVT_ENTER_WINDOW, &PulseLogo::OnMouseEnter, this);
    Unbind(wxEVT_LEAVE_WINDOW, &PulseLogo::OnMouseLeave, this);
}

wxString PulseLogo::WebsiteAddress()
{
    return wxString::FromUTF8(TB_WEBSITE_URL);
}

void PulseLogo::ApplyTheme()
{
    Refresh();
}

void PulseLogo::OnTimer(wxTimerEvent&)
{
    Refresh(false);
}

void PulseLogo::OnShow(wxShowEvent& event)
{
    if (event.IsShown()) {
        start = std::chrono::steady_clock::now();
        if (!timer.IsRunning())
            timer.Start(kFrameMs, wxTIMER_CONTINUOUS);
    } else {
        timer.Stop();
    }
    event.Skip();
}

void PulseLogo::OpenWebsite(wxMouseEvent& event)
{
    openWebsite(WebsiteAddress());
    event.Skip();
}

void PulseLogo::OnMouseEnter(wxMouseEvent& event)
{
    pointer.SetHovered(true);
    event.Skip();
}

void PulseLogo::OnMouseLeave(wxMouseEvent& event)
{
    pointer.SetHovered(false);
    event.Skip();
}

double PulseLogo::SecondsSinceStart() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<wxPoint2DDouble> PulseLogo::WavePoints(std::size_t k, double x0, double x1, double cy, double t,
                                                   double s)
{
    std::vector<wxPoint2DDouble> points;
    if (!(x0 < x1))
        return points;
    const double length = x1 - x0;
    points.reserve(static_cast<std::size_t>(length / kWaveStep) + 2);
    // Positions are counted, not summed, so no rounding drift adds up.
    for (std::size_t i = 0;; ++i) {
        const double x = x0 + kWaveStep * static_cast<double>(i);
        if (x > x1)
            break;
        points.emplace_back(x, cy - waveOffset(k, (x - x0) / length, t) * s);
    }
    points.emplace_back(x1, cy - waveOffset(k, 1.0, t) * s);
    return points;
}

std::vector<PulseLogo::OutlineStep> PulseLogo::OutlineSteps(const std::vector<PathPoint>& points, double x,
                                                            double y)
{
    std::vector<OutlineStep> steps;
    auto at = [&](std::size_t i) { return wxPoint2DDouble(x + points[i].x, y + points[i].y); };
    std::size_t i = 0;
    while (i < points.size()) {
        const PathPoint& point = points[i];
        std::size_t last = i;
        if (point.kind == 0) {
            steps.push_back({OutlineStep::Move, {at(i), {}, {}}});
        } else if (point.kind == 1) {
            steps.push_back({OutlineStep::Line, {at(i), {}, {}}});
        } else {
            if (points.size() - i < 3)
                break;
            steps.push_back({OutlineStep::Curve, {at(i), at(i + 1), at(i + 2)}});
            last = i + 2;
        }
        if (points[last].closes)
            steps.push_back({OutlineStep::Close, {}});
        i = last + 1;
    }
    return steps;
}

std::vector<PulseLogo::PathPoint> PulseLogo::NormalisedOutline(const std::vector<PathPoint>& points,
                                                               wxSize& boxSize)
{
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const PathPoint& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    std::vector<PathPoint> out;
    if (points.empty()) {
        boxSize = wxSize(0, 0);
        return out;
    }
    out.reserve(points.size());
    for (const PathPoint& p : points)
        out.push_back({p.x - minX, p.y - minY, p.kind, p.closes});
    boxSize = wxSize(static_cast<int>(std::lround(maxX - minX)), static_cast<int>(std::lround(maxY - minY)));
    return out;
}

bool PulseLogo::EnsureMonogramPath(wxDC& dc, double s)
{
    if (!monogramPath.empty() && std::abs(monogramScale - s) < 0.01)
        return true;
    if (!dc.IsOk())
        return false;

    std::vector<platform::TextOutlinePoint> traced;
    const double pixelHeight = static_cast<double>(std::lround(28.0 * s));
    if (!platform::textOutline(monogramFont(), pixelHeight, gMonogram, traced))
        return false;

    std::vector<PathPoint> points;
    points.reserve(traced.size());
    for (const platform::TextOutlinePoint& p : traced)
        points.push_back({p.x, p.y, p.kind, p.closes});
    wxSize box;
    monogramPath = NormalisedOutline(points, box);
    monogramSize = box;
    monogramScale = s;
    return true;
}

wxGraphicsPath PulseLogo::BuildWavePath(wxGraphicsContext& gc, std::size_t k, double x0, double x1, double cy,
                                        double t, double s) const
{
    wxGraphicsPath path = gc.CreatePath();
    const std::vector<wxPoint2DDouble> points = WavePoints(k, x0, x1, cy, t, s);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            path.MoveToPoint(points[i]);
        else
            path.AddLineToPoint(points[i]);
    }
    return path;
}

wxGraphicsPath PulseLogo::BuildMonogramPath(wxGraphicsContext& gc, double x, double y) const
{
    wxGraphicsPath path = gc.CreatePath();
    for (const OutlineStep& step : OutlineSteps(monogramPath, x, y)) {
        switch (step.kind) {
        case OutlineStep::Move:
            path.MoveToPoint(step.p[0]);
            break;
        case OutlineStep::Line:
            path.AddLineToPoint(step.p[0]);
            break;
        case OutlineStep::Curve:
            path.AddCurveToPoint(step.p[0], step.p[1], step.p[2]);
            break;
        case OutlineStep::Close:
            path.CloseSubpath();
            break;
        }
    }
    return path;
}

void PulseLogo::DrawGlow(wxGraphicsContext& gc, const wxGraphicsPath& path, const wxColour& colour,
                         double baseWidth, double s, double strength, bool dark) const
{
    if (strength <= 0)
        return;
    const int base = GlowBaseAlpha(dark);
    for (int layer = 7; layer >= 1; --layer) {
        const int alpha = glowLayerAlpha(strength, base, layer);
        if (alpha <= 0)
            continue;
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(withAlpha(colour, alpha), baseWidth + 2.0 * layer * 1.1 * s)
                                   .Cap(wxCAP_ROUND)
                                   .Join(wxJOIN_ROUND)));
        gc.StrokePath(path);
    }
}

void PulseLogo::DrawPulseHead(wxGraphicsContext& gc, double x, double y, const wxColour& colour, double s,
                              bool dark) const
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    const double radius = 11.0 * s;
    wxGraphicsGradientStops stops(withAlpha(colour, 190), withAlpha(colour, 0));
    stops.Add(withAlpha(colour, 90), 0.35f);
    stops.Add(withAlpha(colour, 26), 0.65f);
    gc.SetBrush(gc.CreateRadialGradientBrush(x, y, x, y, radius, stops));
    gc.DrawEllipse(x - radius, y - radius, 2.0 * radius, 2.0 * radius);

    const double core = 2.6 * s;
    gc.SetBrush(wxBrush(colour.ChangeLightness(dark ? 165 : 100), wxBRUSHSTYLE_SOLID));
    gc.DrawEllipse(x - core, y - core, 2.0 * core, 2.0 * core);
}

void PulseLogo::OnPaint(wxPaintEvent&)
{
    Paint(nullptr, SecondsSinceStart());
}

void PulseLogo::PaintTo(wxDC& dc, double seconds)
{
    Paint(&dc, seconds);
}

void PulseLogo::Paint(wxDC* target, double t)
{
    const wxWindow* parent = GetParent();
    const wxColour bg = parent ? parent->GetBackgroundColour() : GetBackgroundColour();
    PaintScope paint(this, target, bg);
    const double s = pixelScale(this);
    const bool outlineReady = EnsureMonogramPath(paint.Dc(), s);
    const appearance::Theme* theme = appearance::currentTheme();
    wxGraphicsContext* gc = paint.Graphics();
    if (!theme || !gc)
        return;

    const wxSize size = paint.Size();
    const bool dark = theme->isDark();
    const double m = 16.0 * s;
    const double outlineWidth = 1.4 * s;
    const wxColour accent = scaledAccent(*theme);
    const bool bloom = appearance::bloomEnabled();
    const double p = pulseAt(t);

    wxSize mono = monogramSize;
    if (!outlineReady) {
        wxDouble tw = 0;
        wxDouble th = 0;
        gc->SetFont(monogramFont(), theme->text());
        gc->GetTextExtent(gMonogram, &tw, &th);
        mono = wxSize(static_cast<int>(tw), static_cast<int>(th));
    }

    const double monoLeft = size.x - m - mono.x;
    const double cy = size.y / 2.0;
    const double x0 = m;
    const double x1 = monoLeft - 12.0 * s;
    if (x0 < x1) {
        const wxColour waveColour = accent.ChangeLightness(dark ? 115 : 100);
        for (int k = 2; k >= 0; --k) {
            const PulseLogo::Wave& wave = kPulseWaves[k];
            const wxGraphicsPath path = BuildWavePath(*gc, static_cast<std::size_t>(k), x0, x1, cy, t, s);
            if (bloom && k == 0)
                DrawGlow(*gc, path, accent, wave.width * s, s, 1.0, dark);
            gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(withAlpha(waveColour, wave.alpha), wave.width * s)
                                         .Cap(wxCAP_ROUND)
                                         .Join(wxJOIN_ROUND)));
            gc->StrokePath(path);
        }
        DrawPulseHead(*gc, x0 + p * (x1 - x0), cy - waveOffset(0, p, t) * s, accent, s, dark);
    }

    const double g = glowStrength(p, pointer.IsHovered());
    const double monoTop = cy - mono.y / 2.0;
    const wxColour fill = appearance::mix(bg, accent, dark ? 0.16 + 0.42 * g : 0.12 + 0.38 * g);
    const wxColour bright = accent.ChangeLightness(dark ? 150 : 100);
    const wxColour outline = appearance::mix(appearance::mix(bg, accent, dark ? 0.55 : 0.45), bright, g);

    if (outlineReady) {
        const wxGraphicsPath path = BuildMonogramPath(*gc, monoLeft, monoTop);
        if (bloom)
            DrawGlow(*gc, path, accent, outlineWidth, s, g, dark);
        gc->SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
        gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(outline, outlineWidth).Join(wxJOIN_ROUND)));
        gc->DrawPath(path, wxWINDING_RULE);
    } else {
        gc->SetFont(monogramFont(), outline);
        gc->DrawText(gMonogram, monoLeft, monoTop);
    }
}

} // namespace ui
