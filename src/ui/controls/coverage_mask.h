#pragma once

#include <cstddef>
#include <vector>

#include <wx/geometry.h>

class wxColour;
class wxGraphicsContext;

// Coverage of translucent layers of one colour, computed from distances in
// one pass: a chart line with its glow pens and the area under it, the glow
// around a card, the glow of the logo's main wave. Stroking and filling each
// layer through the graphics context costs many times more (wide
// anti-aliased strokes are the dearest thing a card or the logo paints); the
// picture is the same.
namespace ui {

// Opacity per pixel (0..255, row by row) of a rectangle of pixels whose
// top-left corner lies at (originX, originY) in logical units.
struct CoverageMask {
    double originX = 0.0;
    double originY = 0.0;
    int width = 0;
    int height = 0;
    // Pixels per logical unit.
    double scale = 1.0;
    std::vector<unsigned char> alpha;

    unsigned char at(int x, int y) const { return alpha[static_cast<std::size_t>(y) * width + x]; }
    bool empty() const { return width <= 0 || height <= 0; }
};

// One pen of a stroke: its width (logical units) and opacity (0..1).
struct StrokePen {
    double width = 1.0;
    double alpha = 1.0;
};

// The area between the lines and a bottom edge, at an opacity (0..1).
struct AreaFill {
    double bottom = 0.0;
    double alpha = 0.0;
};

// Polylines (runs of at least two points; shorter ones draw nothing), each
// drawn by every pen over the others with round caps and joins, over the
// area under them when `fill` is given (the runs then must run left to
// right, as chart samples do). Opacity of a pixel: 1 - the product over the
// layers of (1 - alpha x coverage), the coverage anti-aliased.
CoverageMask renderLineMask(const std::vector<std::vector<wxPoint2DDouble>>& runs,
                            const std::vector<StrokePen>& pens, const AreaFill* fill, double scale);

// One layer of a glow: the shape grown by `grow` (corner radius too), at an
// opacity (0..1).
struct GlowLayer {
    double grow = 0.0;
    double alpha = 0.0;
};

// The layers around a rounded rectangle, outside it only (the shape itself is
// painted opaque over the glow).
CoverageMask renderGlowMask(const wxRect2DDouble& shape, double radius, const std::vector<GlowLayer>& layers,
                            double scale);

// Composites `colour` through the mask's opacity onto the context.
void paintCoverage(wxGraphicsContext& gc, const CoverageMask& mask, const wxColour& colour);

} // namespace ui
