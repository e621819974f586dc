/*
 * Paints an animated logo: three waves with a bright head travelling along them, and a monogram to
 * their right. Paint computes one Frame of geometry and colours per repaint and passes it to the
 * waves first, then to the monogram. Each part has two routes: a kept one that reuses layers
 * between repaints, and a direct one that strokes paths straight into the context. The direct
 * route also takes over whenever the kept one returns false. EnsureMonogramPath has to run before
 * the layout, because the monogram's size decides where the waves end.
 */
#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/headline_fonts.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "platform/gtk/target_layers.h"
#include "platform/gtk/text_outline.h"
#include "ui/controls/coverage_mask.h"
#include "ui/controls/metrics.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/pulse_logo.h"
#include "ui/controls/scaled_accent.h"

namespace ui {

namespace {

// Used both for tracing the outline and for the plain text fallback, so the two show the same
// face.
wxFont monogramFont()
{
    return appearance::headlineFont(21, 700);
}

// Replaces the colour's own alpha instead of scaling it. Out-of-range values are clamped before
// the cast, so 300 becomes 255 and does not wrap to 44.
wxColour withAlpha(const wxColour& colour, int alpha)
{
    return wxColour(colour.Red(), colour.Green(), colour.Blue(),
                    static_cast<unsigned char>(std::clamp(alpha, 0, 255)));
}

wxGraphicsPenInfo roundPen(const wxColour& colour, double width)
{
    return wxGraphicsPenInfo(colour, width).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND);
}

wxGraphicsPenInfo outlinePen(const wxColour& colour, double width)
{
    return wxGraphicsPenInfo(colour, width).Join(wxJOIN_ROUND);
}

} // namespace

// The values of one repaint, filled once in Paint so that the kept and direct routes work from the
// same numbers. Lengths are in window pixels with the scale `s` already applied.
struct PulseLogo::Frame {
    wxSize size;
    double s = 1;
    double t = 0;
    bool dark = false;
    bool bloom = false;
    // False when no outline could be traced; the monogram is then drawn as text, and its size
    // comes from the text extent.
    bool outlineReady = false;
    wxColour bg;
    wxColour accent;
    wxColour waveColour;
    double p = 0; // pulse value
    double g = 0; // glow strength of the monogram
    wxSize mono;
    double monoLeft = 0;
    double monoTop = 0;
    double cy = 0;
    double x0 = 0;
    double x1 = 0;
    double outlineWidth = 0;
    wxColour fill;
    wxColour outline;
};

// Each layer adds 1.1 * s on both sides of the stroke. With a base width of 1.4 and s = 1, layer 1
// is 3.6 wide and layer 3 is 8.0.
double glowLayerWidth(double baseWidth, int layer, double s)
{
    return baseWidth + 2.0 * layer * 1.1 * s;
}

bool PulseLogo::EnsureMonogramPath(wxDC& dc, double s)
{
    // Tracing is repeated only when the scale moves by 0.01 or more, so ordinary animation frames
    // reuse the outline.
    if (!monogramPath.empty() && std::abs(monogramScale - s) < 0.01)
        return true;
    if (!dc.IsOk())
        return false;

    std::vector<platform::TextOutlinePoint> traced;
    // The font is traced at a whole pixel height: a scale of 1.3 gives 36.4, which becomes 36.
    const double pixelHeight = static_cast<double>(std::lround(28.0 * s));
    if (!platform::textOutline(monogramFont(), pixelHeight, gMonogram, traced))
        return false;

    std::vector<PathPoint> points;
    points.reserve(traced.size());
    for (const platform::TextOutlinePoint& p : traced)
        points.push_back({p.x, p.y, p.kind, p.closes});
    wxSize box;
    // The members change only after tracing has succeeded, and the scale is stored with the path
    // it belongs to. A failed attempt leaves the old scale in place, so the next paint at the new
    // scale tries again.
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

// Replays the stored outline at (x, y). Direct painting passes window coordinates, while the kept
// masks pass the position inside the mask.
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
    // The widest layer goes down first, and the narrower ones add to it, so the glow grows denser
    // towards the stroke.
    for (int layer = kGlowLayers; layer >= 1; --layer) {
        const int alpha = glowLayerAlpha(strength, base, layer);
        if (alpha <= 0)
            continue;
        gc.SetPen(gc.CreatePen(roundPen(withAlpha(colour, alpha), glowLayerWidth(baseWidth, layer, s))));
        gc.StrokePath(path);
    }
}

void PulseLogo::DrawPulseHead(wxGraphicsContext& gc, double x, double y, const wxColour& colour, double s,
                              bool dark) const
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    const double radius = 11.0 * s;
    // The halo fades from alpha 190 at the centre to 0 at the rim. At s = 1 the radius is 11, so
    // the stop at 0.35 lies 3.85 pixels out.
    wxGraphicsGradientStops stops(withAlpha(colour, 190), withAlpha(colour, 0));
    stops.Add(withAlpha(colour, 90), 0.35f);
    stops.Add(withAlpha(colour, 26), 0.65f);
    gc.SetBrush(gc.CreateRadialGradientBrush(x, y, x, y, radius, stops));
    gc.DrawEllipse(x - radius, y - radius, 2.0 * radius, 2.0 * radius);

    const double core = 2.6 * s;
    gc.SetBrush(wxBrush(colour.ChangeLightness(dark ? 165 : 100), wxBRUSHSTYLE_SOLID));
    gc.DrawEllipse(x - core, y - core, 2.0 * core, 2.0 * core);
}

void PulseLogo::DrawWaves(wxGraphicsContext& gc, const Frame& f, bool glowMask) const
{
    // Counting down leaves wave 0 on top of the others, with its glow directly beneath its own
    // stroke.
    for (int k = 2; k >= 0; --k) {
        const PulseLogo::Wave& wave = kPulseWaves[k];
        const wxGraphicsPath path = BuildWavePath(gc, static_cast<std::size_t>(k), f.x0, f.x1, f.cy, f.t, f.s);
        if (f.bloom && k == 0) {
            const double width = wave.width * f.s;
            if (glowMask) {
                // The same layers, all of one colour, composited in one go.
                std::vector<StrokePen> pens;
                const int base = GlowBaseAlpha(f.dark);
                // The mask takes opacity as a fraction, hence the division by 255. Widths and
                // alphas come from the same helpers as in DrawGlow and must stay in step with it.
                for (int layer = kGlowLayers; layer >= 1; --layer)
                    pens.push_back({glowLayerWidth(width, layer, f.s), glowLayerAlpha(1.0, base, layer) / 255.0});
                paintCoverage(gc,
                              renderLineMask({WavePoints(0, f.x0, f.x1, f.cy, f.t, f.s)}, pens, nullptr,
                                             GetContentScaleFactor()),
                              f.accent);
            } else {
                DrawGlow(gc, path, f.accent, width, f.s, 1.0, f.dark);
            }
        }
        gc.SetPen(gc.CreatePen(roundPen(withAlpha(f.waveColour, wave.alpha), wave.width * f.s)));
        gc.StrokePath(path);
    }
    // The head rides on wave 0: with x0 = 16, x1 = 116 and p = 0.25 it sits at x = 41. The offset
    // is subtracted because y grows downwards.
    DrawPulseHead(gc, f.x0 + f.p * (f.x1 - f.x0), f.cy - waveOffset(0, f.p, f.t) * f.s, f.accent, f.s, f.dark);
}

void PulseLogo::DrawMonogram(wxGraphicsContext& gc, const Frame& f) const
{
    if (f.outlineReady) {
        const wxGraphicsPath path = BuildMonogramPath(gc, f.monoLeft, f.monoTop);
        if (f.bloom)
            DrawGlow(gc, path, f.accent, f.outlineWidth, f.s, f.g, f.dark);
        gc.SetBrush(wxBrush(f.fill, wxBRUSHSTYLE_SOLID));
        gc.SetPen(gc.CreatePen(outlinePen(f.outline, f.outlineWidth)));
        gc.DrawPath(path, wxWINDING_RULE);
    } else {
        // The text fallback uses the outline colour alone, without fill or glow.
        gc.SetFont(monogramFont(), f.outline);
        gc.DrawText(gMonogram, f.monoLeft, f.monoTop);
    }
}

bool PulseLogo::PaintKeptWaves(wxGraphicsContext& gc, const Frame& f)
{
    // Everything the waves, their glow and the head can touch.
    const double reach = 21.0 * f.s + 2.0;
    // Covers the head's halo, whose radius is 11 * s, when the head stands at either end of the
    // waves, plus two pixels of slack.
    const double side = 11.0 * f.s + 2.0;
    const int left = std::max(0, static_cast<int>(std::floor(f.x0 - side)));
    const int right = std::min(f.size.x, static_cast<int>(std::ceil(f.x1 + side)));
    const int top = std::max(0, static_cast<int>(std::floor(f.cy - reach)));
    const int bottom = std::min(f.size.y, static_cast<int>(std::ceil(f.cy + reach)));
    // An empty area counts as painted, otherwise the caller would go on to draw the waves
    // directly.
    if (right <= left || bottom <= top)
        return true;
    return layers.waves.Paint(gc, wxRect(left, top, right - left, bottom - top), f.bg,
                               [&](wxGraphicsContext& picture) { DrawWaves(picture, f, true); });
}

bool PulseLogo::PaintKeptMonogram(wxGraphicsContext& gc, const Frame& f)
{
    if (!f.outlineReady)
        return false;
    Layers& kept = layers;
    // Only size, scale and the context decide whether the masks are still usable. Colours and glow
    // strength are left out because the masks are white and get tinted when painted, so the pulse
    // can animate without rebuilding them.
    if (!kept.made || kept.size != f.size || kept.scale != f.s || !kept.fill.Suits(gc)) {
        // Cleared before rebuilding, so a failure halfway is not mistaken for a complete set and
        // the next paint starts over.
        kept.made = false;
        // Whole pixels around the widest glow layer, so the masks keep the
        // monogram's fraction of a pixel and its edges come out as drawn.
        const double reach = glowLayerWidth(f.outlineWidth, kGlowLayers, f.s) / 2.0 + 2.0;
        // Rounding down keeps the origin on a whole pixel, and the remainder moves into the mask.
        // With monoLeft = 100.3 and a reach of 6, the origin is 94 and the monogram starts at 6.3
        // inside the mask.
        kept.origin = wxPoint(static_cast<int>(std::floor(f.monoLeft - reach)),
                              static_cast<int>(std::floor(f.monoTop - reach)));
        const int width = static_cast<int>(std::ceil(f.monoLeft + f.mono.x + reach)) - kept.origin.x;
        const int height = static_cast<int>(std::ceil(f.monoTop + f.mono.y + reach)) - kept.origin.y;
        const double x = f.monoLeft - kept.origin.x;
        const double y = f.monoTop - kept.origin.y;
        const auto strokedWith = [&](const wxGraphicsPenInfo& pen) {
            // The pen is copied into the returned callable, but x and y are held by reference, so
            // it must run before this block ends.
            return [&, pen](wxGraphicsContext& mask) {
                mask.SetPen(mask.CreatePen(pen));
                mask.StrokePath(BuildMonogramPath(mask, x, y));
            };
        };
        bool ok = kept.fill.Make(gc, width, height, [&](wxGraphicsContext& mask) {
            mask.SetBrush(*wxWHITE_BRUSH);
            mask.FillPath(BuildMonogramPath(mask, x, y), wxWINDING_RULE);
        });
        ok = ok && kept.outline.Make(gc, width, height, strokedWith(outlinePen(*wxWHITE, f.outlineWidth)));
        // Layers count from 1 and the array from 0. The loop stops at the first mask that cannot
        // be made.
        for (int layer = 1; ok && layer <= kGlowLayers; ++layer)
            ok = kept.glow[layer - 1].Make(gc, width, height,
                                           strokedWith(roundPen(*wxWHITE, glowLayerWidth(f.outlineWidth, layer, f.s))));
        if (!ok)
            return false;
        kept.size = f.size;
        kept.scale = f.s;
        kept.made = true;
    }
    const double x = kept.origin.x;
    const double y = kept.origin.y;
    if (f.bloom) {
        const int base = GlowBaseAlpha(f.dark);
        // Same stacking as in DrawMonogram: glow from widest to narrowest, then fill, then
        // outline.
        for (int layer = kGlowLayers; layer >= 1; --layer) {
            const int alpha = glowLayerAlpha(f.g, base, layer);
            if (alpha > 0)
                kept.glow[layer - 1].Paint(gc, x, y, withAlpha(f.accent, alpha));
        }
    }
    kept.fill.Paint(gc, x, y, f.fill);
    kept.outline.Paint(gc, x, y, f.outline);
    return true;
}

// On screen the time comes from the running clock; PaintTo lets the caller choose the moment and
// bypass the kept layers.
void PulseLogo::OnPaint(wxPaintEvent&)
{
    Paint(nullptr, SecondsSinceStart(), false);
}

void PulseLogo::PaintTo(wxDC& dc, double seconds, bool direct)
{
    Paint(&dc, seconds, direct);
}

void PulseLogo::Paint(wxDC* target, double t, bool direct)
{
    const wxWindow* parent = GetParent();
    // The parent's background is used so that the logo blends into its surroundings; fill and
    // outline are mixed from it as well.
    const wxColour bg = parent ? parent->GetBackgroundColour() : GetBackgroundColour();
    PaintScope paint(this, target, bg);
    const double s = pixelScale(this);
    const bool outlineReady = EnsureMonogramPath(paint.Dc(), s);
    const appearance::Theme* theme = appearance::currentTheme();
    wxGraphicsContext* gc = paint.Graphics();
    if (!theme || !gc)
        return;

    Frame f;
    f.size = paint.Size();
    f.s = s;
    f.t = t;
    f.dark = theme->isDark();
    f.bloom = appearance::bloomEnabled();
    f.outlineReady = outlineReady;
    f.bg = bg;
    f.accent = scaledAccent(*theme);
    f.waveColour = f.accent.ChangeLightness(f.dark ? 115 : 100);
    f.p = pulseAt(t);
    f.g = glowStrength(f.p, pointer.IsHovered());
    f.outlineWidth = 1.4 * s;

    f.mono = monogramSize;
    if (!outlineReady) {
        wxDouble tw = 0;
        wxDouble th = 0;
        gc->SetFont(monogramFont(), theme->text());
        gc->GetTextExtent(gMonogram, &tw, &th);
        f.mono = wxSize(static_cast<int>(tw), static_cast<int>(th));
    }
    // With a width of 200, s = 1 and a monogram 30 wide, monoLeft is 154 and the waves run from 16
    // to 142.
    const double m = 16.0 * s;
    f.monoLeft = f.size.x - m - f.mono.x;
    f.cy = f.size.y / 2.0;
    f.x0 = m;
    f.x1 = f.monoLeft - 12.0 * s;
    f.monoTop = f.cy - f.mono.y / 2.0;
    // In a dark theme the accent's weight is 0.16 at g = 0 and 0.58 at g = 1, so the fill
    // brightens with the pulse.
    f.fill = appearance::mix(bg, f.accent, f.dark ? 0.16 + 0.42 * f.g : 0.12 + 0.38 * f.g);
    const wxColour bright = f.accent.ChangeLightness(f.dark ? 150 : 100);
    f.outline = appearance::mix(appearance::mix(bg, f.accent, f.dark ? 0.55 : 0.45), bright, f.g);

    // A window too narrow for the waves shows only the monogram. With s = 1 and a monogram 30
    // wide, the waves need more than 74 pixels.
    if (f.x0 < f.x1 && (direct || !PaintKeptWaves(*gc, f)))
        DrawWaves(*gc, f, false);
    if (direct || !PaintKeptMonogram(*gc, f))
        DrawMonogram(*gc, f);
}

} // namespace ui
