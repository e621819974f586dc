/*
 * Runs the clock of an animated logo and computes the curves it is drawn from. A timer only asks
 * for repaints; the pulse and the waves are functions of elapsed seconds, so a late or dropped
 * tick does not slow the motion. The timer should run only while the panel is shown and its
 * top-level window is on the screen, so OnShow and OnPresence each check the other's condition
 * before calling Animate. The static functions turn waves and glyph outlines into points and
 * drawing steps.
 */
#include "ui/controls/pulse_logo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gtk/top_level_presence.h"
#include "ui/controls/open_website.h"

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
// Used in pixels without the display scale, so a wave is sampled equally finely at every scale.
constexpr double kWaveStep = 1.5;

} // namespace

double pulseAt(double t)
{
    // The quarter-turn phase puts the peak at t = 0, which is why resetting the start time
    // restarts the pulse at full height. At t = 0.85 the value is 0.5.
    return 0.5 + 0.5 * std::sin(2.0 * kPi * t / kPulsePeriod + kPi / 2.0);
}

double waveOffset(std::size_t k, double u, double t)
{
    // An index above 2 falls back to the last wave instead of reading past the table.
    const PulseLogo::Wave& wave = kPulseWaves[std::min<std::size_t>(k, 2)];
    // The first sine is an envelope, 0 at both ends and 1 in the middle, which pins the ends to
    // the centre line. The clamp stops it from turning negative when u strays outside 0..1.
    return wave.amplitude * std::sin(kPi * std::clamp(u, 0.0, 1.0))
           * std::sin(2.0 * kPi * wave.frequency * u + wave.phaseSpeed * t);
}

double glowStrength(double pulse, bool hovered)
{
    // A pulse of 0.5 gives exp(-0.25 / 0.1764), about 0.24, so the glow fades quickly away from
    // the peak; hovering lifts that to 0.55.
    const double g = std::exp(-(1.0 - pulse) * (1.0 - pulse) / 0.1764);
    return hovered ? std::max(g, 0.55) : g;
}

int glowLayerAlpha(double strength, int base, int layer)
{
    // At full strength with base 55, layer 1 gets 27.5, rounded to 28, and layer 7 gets 6.875,
    // rounded to 7.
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
    // Buffered painting needs this style, and it keeps the system from erasing the background
    // between frames, which would flicker.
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
    // GTK tells a child nothing when its top-level window is minimised or
    // leaves the screen; the top-level's own reports do.
    presence = std::make_unique<platform::TopLevelPresence>(this, [this](bool onScreen) { OnPresence(onScreen); });
    // If the window is not on the screen yet, the timer stays idle until OnPresence or OnShow
    // starts it.
    if (presence->IsOnScreen())
        timer.Start(kFrameMs, wxTIMER_CONTINUOUS);
}

PulseLogo::~PulseLogo()
{
    // The presence object goes first because its callback can start the timer that the next step
    // stops.
    presence.reset();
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

void PulseLogo::Animate()
{
    // The start time is reset even when the timer is already running, so each call begins again at
    // the peak.
    start = std::chrono::steady_clock::now();
    if (!timer.IsRunning())
        timer.Start(kFrameMs, wxTIMER_CONTINUOUS);
}

void PulseLogo::OnShow(wxShowEvent& event)
{
    // Shown while the top-level is off the screen: its return starts it.
    if (!event.IsShown())
        timer.Stop();
    else if (presence->IsOnScreen())
        Animate();
    event.Skip();
}

void PulseLogo::OnPresence(bool onScreen)
{
    // A panel that is itself hidden stays still when its window returns; OnShow starts it later.
    if (!onScreen)
        timer.Stop();
    else if (IsShown())
        Animate();
}

void PulseLogo::OpenWebsite(wxMouseEvent& event)
{
    openWebsite(WebsiteAddress());
    event.Skip();
}

void PulseLogo::OnMouseEnter(wxMouseEvent& event)
{
    // The tracker is set never to repaint, so the change becomes visible with the next timer tick.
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
    // The steady clock does not jump when the system time is changed, so neither does the
    // animation.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<wxPoint2DDouble> PulseLogo::WavePoints(std::size_t k, double x0, double x1, double cy, double t,
                                                   double s)
{
    std::vector<wxPoint2DDouble> points;
    // The negated test also catches NaN, and it guards the division by length below.
    if (!(x0 < x1))
        return points;
    const double length = x1 - x0;
    // A length of 10 gives 6 + 2 = 8: seven points from 0 to 9, then the end point.
    points.reserve(static_cast<std::size_t>(length / kWaveStep) + 2);
    // Positions are counted, not summed, so no rounding drift adds up.
    for (std::size_t i = 0;; ++i) {
        const double x = x0 + kWaveStep * static_cast<double>(i);
        if (x > x1)
            break;
        // Screen y grows downwards, so subtracting makes a positive offset rise. The offset is in
        // DIP and s turns it into pixels.
        points.emplace_back(x, cy - waveOffset(k, (x - x0) / length, t) * s);
    }
    // The end is added explicitly because the steps seldom land on it; when they do, as with a
    // length of 9, the point appears twice.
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
            // A curve uses three points in a row, two controls and the end, so fewer than three
            // would read past the vector.
            if (points.size() - i < 3)
                break;
            steps.push_back({OutlineStep::Curve, {at(i), at(i + 1), at(i + 2)}});
            last = i + 2;
        }
        // The closing flag is read from the last point used, which for a curve is its end point.
        // Kinds 0, 2, 2, 2, 1 with the final point closing give Move, Curve, Line, Close.
        if (points[last].closes)
            steps.push_back({OutlineStep::Close, {}});
        i = last + 1;
    }
    return steps;
}

std::vector<PulseLogo::PathPoint> PulseLogo::NormalisedOutline(const std::vector<PathPoint>& points,
                                                               wxSize& boxSize)
{
    // Starting from opposite infinities lets the first point replace all four limits, whatever its
    // sign.
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    // Bezier control points count as well, so the box can be larger than the visible curve.
    for (const PathPoint& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    std::vector<PathPoint> out;
    // Without points the limits are still infinite and could not be rounded to a size.
    if (points.empty()) {
        boxSize = wxSize(0, 0);
        return out;
    }
    out.reserve(points.size());
    for (const PathPoint& p : points)
        out.push_back({p.x - minX, p.y - minY, p.kind, p.closes});
    // Only the box size is rounded; the points keep their fractions.
    boxSize = wxSize(static_cast<int>(std::lround(maxX - minX)), static_cast<int>(std::lround(maxY - minY)));
    return out;
}

} // namespace ui
