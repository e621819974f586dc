#pragma once

#include <wx/gdicmn.h>

namespace ui {

// The arithmetic of the zoom transition, free of any window: how far a
// transition has come after some time, how it eases, and where and how
// opaque the window's image is drawn at a given point of it.

// Direction of a transition.
constexpr int kZoomOpening = 0;
constexpr int kZoomClosing = 1;

// A full sweep from the anchor to the window (or back) takes this long.
constexpr double kZoomDurationMs = 220.0;
// Time between two frames of a running transition.
constexpr int kZoomTickMs = 16;

// 1 - (1 - x)^3: fast at the start, settling at the end.
double easeOutCubic(double x);

// The progress (0 = at the anchor, 1 = at the window) `elapsedMs` after a
// transition in `direction` began at `startProgress`. A reversed transition
// takes only the time needed to get back.
double zoomProgressAt(int direction, double startProgress, double elapsedMs);

// Whether a transition in `direction` has arrived at its end.
bool zoomReachedEnd(int direction, double progress);

// One frame of the window's image on the overlay.
struct ZoomFrame {
    wxRect destination; // in the overlay's coordinates (relative to `bounds`)
    int opacity = 0;    // 0 (transparent) .. 255
};

// The image for the eased progress `eased` of a window at `to` growing out of
// the anchor `from`, on an overlay covering `bounds` (all in screen pixels).
// The image keeps the window's aspect ratio, starts centred on the anchor no
// larger than it in either direction (yet at least 5 % of the window) and
// fully transparent, and ends on the window, opaque.
ZoomFrame zoomFrameAt(const wxRect& from, const wxRect& to, const wxRect& bounds, double eased);

} // namespace ui
