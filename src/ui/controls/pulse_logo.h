#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/geometry.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "platform/gtk/target_layers.h"
#include "ui/controls/pointer_tracker.h"

class wxDC;
class wxGraphicsContext;
class wxGraphicsPath;

namespace platform {
class TopLevelPresence;
}

// The product monogram drawn by the pulse logo.
extern const wxString gMonogram;

namespace ui {

// The animated product mark: three waves run towards the monogram, a pulse
// head rides the main wave to the monogram and back, and the monogram glows
// when it arrives. About thirty frames a second while it is on the screen
// (not while it or its top-level window is hidden, minimised or on another
// workspace); a click opens the product web site.
//
// A frame draws the waves into a picture in the program's memory and copies
// it in one piece; the monogram's fill, outline and glow layers are masks
// kept beside the window's surface (made once per size and scale), only
// coloured anew each frame.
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
    // Seconds since the pulse last started at its peak.
    double SecondsSinceStart() const;

    // Paints one frame at `seconds` after the animation start into `dc` (its
    // whole size), for offscreen checks: the way frames are painted on the
    // screen, or with `direct` every shape stroked and filled anew, as when
    // nothing can be kept (the same picture; the main wave's glow, made from
    // distances on the screen, differs by a few levels).
    void PaintTo(wxDC& dc, double seconds, bool direct = false);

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
    // Layers of every glow the logo draws.
    static constexpr int kGlowLayers = 7;
    // Where one frame draws, and in which colours (pixels of the logo).
    struct Frame;
    // The memory of the waves' picture, and the monogram's masks made for
    // one logo size and scale beside the surface they were made for.
    struct Layers {
        platform::StagingPicture waves;
        wxSize size;
        double scale = 0;
        wxPoint origin;
        platform::TargetMask fill;
        platform::TargetMask outline;
        std::array<platform::TargetMask, kGlowLayers> glow; // layer 1 first
        bool made = false;
    };

    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnShow(wxShowEvent& event);
    void OpenWebsite(wxMouseEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    // The top-level window came onto the screen or left it.
    void OnPresence(bool onScreen);
    // Starts the pulse again at its peak and the timer unless it runs.
    void Animate();
    // On screen (target null, from OnPaint) or into *target (PaintTo).
    void Paint(wxDC* target, double seconds, bool direct);

    bool EnsureMonogramPath(wxDC& dc, double scale);
    wxGraphicsPath BuildWavePath(wxGraphicsContext& gc, std::size_t k, double x0, double x1, double cy,
                                 double seconds, double scale) const;
    wxGraphicsPath BuildMonogramPath(wxGraphicsContext& gc, double x, double y) const;
    void DrawGlow(wxGraphicsContext& gc, const wxGraphicsPath& path, const wxColour& colour, double baseWidth,
                  double scale, double strength, bool dark) const;
    void DrawPulseHead(wxGraphicsContext& gc, double x, double y, const wxColour& colour, double scale,
                       bool dark) const;
    // The waves and the head; the main wave's glow from a coverage mask
    // when `glowMask`, else stroked layer by layer.
    void DrawWaves(wxGraphicsContext& gc, const Frame& frame, bool glowMask) const;
    void DrawMonogram(wxGraphicsContext& gc, const Frame& frame) const;
    // The same from the kept picture and masks; false when they cannot be had.
    bool PaintKeptWaves(wxGraphicsContext& gc, const Frame& frame);
    bool PaintKeptMonogram(wxGraphicsContext& gc, const Frame& frame);

    wxTimer timer;
    std::chrono::steady_clock::time_point start;
    std::vector<PathPoint> monogramPath;
    wxSize monogramSize{0, 0};
    double monogramScale = 0;
    PointerTracker pointer{this, PointerTracker::Refresh::Never};
    Layers layers;
    std::unique_ptr<platform::TopLevelPresence> presence;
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
// Pen width of glow layer `layer` around a line `baseWidth` wide at pixel
// scale s: baseWidth + 2 * layer * 1.1 * s.
double glowLayerWidth(double baseWidth, int layer, double scale);

} // namespace ui
