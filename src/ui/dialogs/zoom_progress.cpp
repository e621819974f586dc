#include "ui/dialogs/zoom_progress.h"

#include <algorithm>
#include <cmath>

namespace ui {

double easeOutCubic(double x)
{
    const double rest = 1.0 - x;
    return 1.0 - rest * rest * rest;
}

double zoomProgressAt(int direction, double startProgress, double elapsedMs)
{
    const double travelled = elapsedMs / kZoomDurationMs;
    if (direction == kZoomClosing)
        return std::max(0.0, startProgress - travelled);
    return std::min(1.0, startProgress + travelled);
}

bool zoomReachedEnd(int direction, double progress)
{
    return direction == kZoomClosing ? progress <= 0.0 : progress >= 1.0;
}

ZoomFrame zoomFrameAt(const wxRect& from, const wxRect& to, const wxRect& bounds, double eased)
{
    // An empty window has nothing to scale against: show it at its own size.
    double startScale = 1.0;
    if (to.width > 0 && to.height > 0)
        startScale = std::min(static_cast<double>(from.width) / to.width,
                              static_cast<double>(from.height) / to.height);
    startScale = std::clamp(startScale, 0.05, 1.0);

    const double scale = startScale + (1.0 - startScale) * eased;
    const double width = to.width * scale;
    const double height = to.height * scale;
    const double fromX = from.x + from.width / 2.0;
    const double fromY = from.y + from.height / 2.0;
    const double centreX = fromX + (to.x + to.width / 2.0 - fromX) * eased;
    const double centreY = fromY + (to.y + to.height / 2.0 - fromY) * eased;

    // std::lround rounds halves away from zero.
    ZoomFrame frame;
    frame.destination.x = static_cast<int>(std::lround(centreX - width / 2.0)) - bounds.x;
    frame.destination.y = static_cast<int>(std::lround(centreY - height / 2.0)) - bounds.y;
    frame.destination.width = static_cast<int>(std::lround(width));
    frame.destination.height = static_cast<int>(std::lround(height));
    frame.opacity = std::clamp(static_cast<int>(std::lround(255.0 * eased)), 0, 255);
    return frame;
}

} // namespace ui
