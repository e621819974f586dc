#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/geometry.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "ui/controls/pointer_tracker.h"

class wxDC;
class wxGraphicsContext;
class wxGraphicsPath;

// The product monogram drawn by the pulse logo.
extern const wxString gMonogram;

namespace ui {

// The animated product mark: three waves run towards the monogram, a pulse
// head rides the main wave to the monogram and back, and the monogram glows
// when it arrives. About thirty frames a second while shown; a click opens
// the product web site.
class PulseLogo : public wxPanel {
public:
    // One animated wave.
    struct Wave {
        double frequency;  // sine cycles across the wave's length
        double amplitude;  // peak offset, DIP
        double phaseSpeed; // radians per second
        double width;      // stroke width, DIP
        std::uint8_t alpha;
    };

    struct PathPoint {
        double x = 0;
        double y = 0;
        std::uint8_t kind = 0; // 0 move, 1 line, 2 Bezier point
        bool closes = false;   // the figure is closed after this point
    };

    explicit PulseLogo(wxWindow* parent);
    ~PulseLogo() override;

    // Repaints at once (the next tick would pick a new theme up anyway).
    void ApplyTheme();

    // The product web site (tooltip, click, log line).
    static wxString WebsiteAddress();

    bool IsHovered() const { return pointer.IsHovered(); }
    bool IsAnimating() const { return timer.IsRunning(); }

    // Paints one frame at `seconds` after the animation start into `dc` (its
    // whole size), for offscreen checks.
    void PaintTo(wxDC& dc, double seconds);

    // The cached monogram outline (empty until the first paint that could
    // take it), its bounding box size and the scale it was made for.
    const std::vector<PathPoint>& MonogramPath() const { return monogramPath; }
    wxSize MonogramSize() const { return monogramSize; }

    // Points of wave k from x0 to x1 on the centre line cy: every 1.5 pixels
    // from x0 while x <= x1, then x1 itself; empty when x0 >= x1.
    static std::vector<wxPoint2DDouble> WavePoints(std::size_t k, double x0, double x1, double cy,
                                                   double seconds, double scale);

    // One step of drawing a monogram outline.
    struct OutlineStep {
        enum Kind { Move, Line, Curve, Close } kind;
        wxPoint2DDouble p[3];
    };
    // Walks a cached outline placed at (x, y) into drawing steps; a Bezier
    // point with fewer than three points left ends the walk.
    static std::vector<OutlineStep> OutlineSteps(const std::vector<PathPoint>& points, double x, double y);

    // Outline points relative to the top-left of their bounding box, and the
    // box's size (rounded to whole pixels).
    static std::vector<PathPoint> NormalisedOutline(const std::vector<PathPoint>& points, wxSize& boxSize);

private:
    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnShow(wxShowEvent& event);
    void OpenWebsite(wxMouseEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    // On screen (target null, from OnPaint) or into *target (PaintTo).
    void Paint(wxDC* target, double seconds);

    bool EnsureMonogramPath(wxDC& dc, double scale);
    wxGraphicsPath BuildWavePath(wxGraphicsContext& gc, std::size_t k, double x0, double x1, double cy,
                                 double seconds, double scale) const;
    wxGraphicsPath BuildMonogramPath(wxGraphicsContext& gc, double x, double y) const;
    void DrawGlow(wxGraphicsContext& gc, const wxGraphicsPath& path, const wxColour& colour, double baseWidth,
                  double scale, double strength, bool dark) const;
    void DrawPulseHead(wxGraphicsContext& gc, double x, double y, const wxColour& colour, double scale,
                       bool dark) const;
    double SecondsSinceStart() const;

    wxTimer timer;
    std::chrono::steady_clock::time_point start;
    std::vector<PathPoint> monogramPath;
    wxSize monogramSize{0, 0};
    double monogramScale = 0;
    PointerTracker pointer{this, PointerTracker::Refresh::Never};
};

// The three waves, the main one first.
inline constexpr PulseLogo::Wave kPulseWaves[3] = {
    {2.0, 10.0, 0.55, 2.0, 255},
    {3.0, 7.5, -0.37, 1.4, 105},
    {1.4, 14.0, 0.23, 1.2, 65},
};

// Pulse value at t seconds: 1 at t = 0, 0 at 1.7 s, period 3.4 s.
double pulseAt(double seconds);
// Offset in DIP of wave `k` at position u (0..1) along it at time t; both
// ends stay on the centre line.
double waveOffset(std::size_t k, double u, double seconds);
// How brightly the monogram glows for pulse value p: exp(-(1 - p)^2 / 0.42^2),
// at least 0.55 while hovered.
double glowStrength(double pulse, bool hovered);
// Alpha of glow layer `layer` (1..7) for strength c and base alpha `base`:
// round(c * base / (layer + 1)), halves away from zero.
int glowLayerAlpha(double strength, int base, int layer);
// Base alpha of the glow layers: 55 on a dark theme, 26 on a light one.
int GlowBaseAlpha(bool dark);

} // namespace ui
