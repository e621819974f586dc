/*
 * Turns line runs or a rounded rectangle into a grid of opacity bytes by measuring how far each
 * pixel centre lies from the geometry. Both renderers first scale logical units to pixels, then
 * size the grid through allocate, and from there work in coordinates relative to the grid's
 * corner. The pens or glow layers are multiplied together once per distance step into a table, so
 * a pixel costs a distance and a lookup however many layers there are. Input that yields nothing
 * to draw returns a mask with zero width and height, which empty() reports.
 */
#include "ui/controls/coverage_mask.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {

// Distances are looked up in steps of 1/16 px (squared distances in 1/16 px^2).
constexpr double kLookupSteps = 16.0;
// Beyond this a mask is surely a mistake of the caller (a card is far smaller).
constexpr long long kMaxPixels = 16LL * 1024 * 1024;

// Sizes `mask` to the pixels of [left, right) x [top, bottom) (pixels);
// false when that is empty or absurd.
bool allocate(CoverageMask& mask, double left, double top, double right, double bottom)
{
    // Rounds outward to whole pixels: left -1.3 and right 4.2 give x0 = -2 and a width of 5 - (-2)
    // = 7.
    const double x0 = std::floor(left);
    const double y0 = std::floor(top);
    const long long width = static_cast<long long>(std::ceil(right) - x0);
    const long long height = static_cast<long long>(std::ceil(bottom) - y0);
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)
        || width <= 0 || height <= 0 || width * height > kMaxPixels)
        return false;
    // The origin is kept in logical units; the renderers multiply it by scale again to get back to
    // this pixel corner. On a false return the size stays 0, so the mask still counts as empty.
    mask.originX = x0 / mask.scale;
    mask.originY = y0 / mask.scale;
    mask.width = static_cast<int>(width);
    mask.height = static_cast<int>(height);
    mask.alpha.assign(static_cast<std::size_t>(width * height), 0);
    return true;
}

// A ramp one pixel wide centred on the stroke's edge: with halfWidth 1 a distance of 0.5 gives 1,
// 1.0 gives 0.5, and 1.5 gives 0.
double coverage(double halfWidth, double distance)
{
    return std::clamp(halfWidth - distance + 0.5, 0.0, 1.0);
}

// Takes the part left clear, not the part covered: 0.25 clear gives 255 x 0.75 = 191.25, stored as
// 191.
unsigned char opacity(double clear)
{
    return static_cast<unsigned char>(std::lround(255.0 * (1.0 - clear)));
}

// Per pixel column, for the area under x-monotone runs: the y of the line
// over the column's centre, and how much of the column's width it spans.
struct AreaColumns {
    std::vector<float> top;
    std::vector<float> cover;
};

AreaColumns areaColumns(const std::vector<std::vector<wxPoint2DDouble>>& runs, double scale, double left,
                        double top, int width)
{
    AreaColumns columns;
    // Columns that no run crosses keep an infinitely low line, so the height below it clamps to 0
    // in the fill loop.
    columns.top.assign(static_cast<std::size_t>(width), std::numeric_limits<float>::infinity());
    columns.cover.assign(static_cast<std::size_t>(width), 0.0f);
    for (const auto& run : runs) {
        if (run.size() < 2)
            continue;
        const auto px = [&](std::size_t i) { return run[i].m_x * scale - left; };
        const auto py = [&](std::size_t i) { return run[i].m_y * scale - top; };
        const double xs = px(0);
        const double xe = px(run.size() - 1);
        if (!(xe > xs))
            continue;
        // The columns the run overlaps, cut to the mask: xs = 2.3 and xe = 5.0 give columns 2 to
        // 4, as a run ending exactly on a pixel border does not enter the next column.
        const int c0 = std::max(0, static_cast<int>(std::floor(xs)));
        const int c1 = std::min(width - 1, static_cast<int>(std::ceil(xe)) - 1);
        std::size_t segment = 0;
        for (int c = c0; c <= c1; ++c) {
            // In a partly spanned end column the centre may lie outside the run, so the line is
            // sampled at the run's own end instead of being extrapolated.
            const double xc = std::clamp(c + 0.5, xs, xe);
            // The segment index only moves forward, which works because xc grows with the column
            // and the points run left to right. It stops at the last segment, keeping segment + 1
            // valid.
            while (segment + 2 < run.size() && px(segment + 1) < xc)
                ++segment;
            const double ax = px(segment);
            const double bx = px(segment + 1);
            const double t = bx > ax ? std::clamp((xc - ax) / (bx - ax), 0.0, 1.0) : 0.0;
            const double y = py(segment) + t * (py(segment + 1) - py(segment));
            // A run starting at 2.7 covers 0.3 of column 2.
            const double cover = std::clamp(std::min(c + 1.0, xe) - std::max(static_cast<double>(c), xs), 0.0, 1.0);
            // Where runs share a column the highest line and the widest cover win; covers of 0.3
            // and 0.4 give 0.4, not 0.7.
            auto& top = columns.top[static_cast<std::size_t>(c)];
            top = std::min(top, static_cast<float>(y));
            auto& covered = columns.cover[static_cast<std::size_t>(c)];
            covered = std::max(covered, static_cast<float>(cover));
        }
    }
    return columns;
}

} // namespace

CoverageMask renderLineMask(const std::vector<std::vector<wxPoint2DDouble>>& runs,
                            const std::vector<StrokePen>& pens, const AreaFill* fill, double scale)
{
    CoverageMask mask;
    mask.scale = scale > 0.0 ? scale : 1.0;
    double widest = 0.0;
    for (const StrokePen& pen : pens)
        if (pen.alpha > 0.0)
            widest = std::max(widest, pen.width * mask.scale);
    // Inverted bounds: if no run has two points, maxX stays below minX and the test further down
    // returns the empty mask.
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const auto& run : runs) {
        if (run.size() < 2)
            continue;
        for (const wxPoint2DDouble& p : run) {
            // A single NaN or infinite coordinate in a drawable run gives up the whole mask,
            // before the bounds can be spoiled.
            if (!std::isfinite(p.m_x) || !std::isfinite(p.m_y))
                return mask;
            minX = std::min(minX, p.m_x * mask.scale);
            minY = std::min(minY, p.m_y * mask.scale);
            maxX = std::max(maxX, p.m_x * mask.scale);
            maxY = std::max(maxY, p.m_y * mask.scale);
        }
    }
    const bool filled = fill && fill->alpha > 0.0;
    if (!(maxX >= minX) || (widest <= 0.0 && !filled))
        return mask;
    // Pixels whose centre lies within `reach` of a line may be touched.
    const double reach = widest / 2.0 + 1.0;
    // The fill may reach below the lines, so the box grows to its bottom edge; a line dipping
    // under that edge still fits.
    const double bottom = filled ? std::max(maxY, fill->bottom * mask.scale) : maxY;
    if (!allocate(mask, minX - reach, minY - reach, maxX + reach, bottom + reach))
        return mask;
    const double left = mask.originX * mask.scale;
    const double top = mask.originY * mask.scale;

    // Squared reach stands for "no line near". Coverage ends half a pixel beyond the widest pen's
    // edge and reach lies a full pixel beyond it, so this start value looks up as fully clear.
    const float far = static_cast<float>(reach * reach);
    std::vector<float> nearest(mask.alpha.size(), far);
    // Keeps the smallest squared distance over the segments of every run. Taking the minimum
    // rather than adding up means that joins and crossings are not painted twice.
    for (const auto& run : runs) {
        if (run.size() < 2 || widest <= 0.0)
            continue;
        for (std::size_t i = 0; i + 1 < run.size(); ++i) {
            const float ax = static_cast<float>(run[i].m_x * mask.scale - left);
            const float ay = static_cast<float>(run[i].m_y * mask.scale - top);
            const float bx = static_cast<float>(run[i + 1].m_x * mask.scale - left);
            const float by = static_cast<float>(run[i + 1].m_y * mask.scale - top);
            const float dx = bx - ax;
            const float dy = by - ay;
            const float length2 = dx * dx + dy * dy;
            // A segment of two equal points gets 0 here instead of a division by zero; t is then 0
            // and the distance is that to the point, which draws a dot.
            const float inverse = length2 > 0.0f ? 1.0f / length2 : 0.0f;
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - reach)));
            const int x1 = std::min(mask.width - 1, static_cast<int>(std::ceil(std::max(ax, bx) + reach)));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - reach)));
            const int y1 = std::min(mask.height - 1, static_cast<int>(std::ceil(std::max(ay, by) + reach)));
            // Branch-free, so that the compiler can run the row in vector lanes.
            for (int y = y0; y <= y1; ++y) {
                const float py = static_cast<float>(y) + 0.5f - ay;
                float* row = nearest.data() + static_cast<std::size_t>(y) * mask.width;
                for (int x = x0; x <= x1; ++x) {
                    const float px = static_cast<float>(x) + 0.5f - ax;
                    // Position of the pixel's projection along the segment, held to 0..1 so that
                    // the distance beyond an end is measured to the end point, giving round caps.
                    // From (0,0) to (4,0), px = 5 gives t = 20/16, cut to 1, and ex = 1.
                    float t = (px * dx + py * dy) * inverse;
                    t = t < 0.0f ? 0.0f : t;
                    t = t > 1.0f ? 1.0f : t;
                    const float ex = px - t * dx;
                    const float ey = py - t * dy;
                    const float d2 = ex * ex + ey * ey;
                    const float current = row[x];
                    row[x] = d2 < current ? d2 : current;
                }
            }
        }
    }

    // What the pens leave clear, by squared distance, once per step.
    const auto steps = static_cast<std::size_t>(std::ceil(reach * reach * kLookupSteps)) + 2;
    std::vector<float> clearAt(steps);
    for (std::size_t q = 0; q < steps; ++q) {
        const double d = std::sqrt(static_cast<double>(q) / kLookupSteps);
        double clear = 1.0;
        // Each pen lets through its share of what the others left: two pens of alpha 0.5 at full
        // coverage leave 0.25 clear. The order of the pens therefore does not matter.
        for (const StrokePen& pen : pens)
            clear *= 1.0 - std::clamp(pen.alpha, 0.0, 1.0) * coverage(pen.width * mask.scale / 2.0, d);
        clearAt[q] = static_cast<float>(clear);
    }
    const auto strokeClear = [&](std::size_t i) {
        // Rounds to the nearest step: a squared distance of 2.25 gives index 36, whose entry was
        // computed for sqrt(36/16) = 1.5 px.
        const auto q = static_cast<std::size_t>(nearest[i] * static_cast<float>(kLookupSteps) + 0.5f);
        return q < steps ? clearAt[q] : 1.0f;
    };

    if (!filled) {
        for (std::size_t i = 0; i < mask.alpha.size(); ++i)
            mask.alpha[i] = opacity(strokeClear(i));
        return mask;
    }
    AreaColumns columns = areaColumns(runs, mask.scale, left, top, mask.width);
    const auto areaAlpha = static_cast<float>(std::clamp(fill->alpha, 0.0, 1.0));
    // Folds the fill's opacity into the column cover once, sparing a multiplication per pixel.
    for (float& cover : columns.cover)
        cover *= areaAlpha;
    const auto areaBottom = static_cast<float>(fill->bottom * mask.scale - top);
    for (int y = 0; y < mask.height; ++y) {
        const auto rowTop = static_cast<float>(y);
        // Rows beneath the fill's bottom get rowBottom above rowTop, so their height comes out
        // negative and is clamped to 0.
        const float rowBottom = std::min(rowTop + 1.0f, areaBottom);
        for (int x = 0; x < mask.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * mask.width + x;
            const float lineY = columns.top[x];
            // Part of the pixel's height between line and bottom: in row 4 with the line at 4.3
            // and the bottom at 10 it is 5 - 4.3 = 0.7.
            float below = rowBottom - (lineY > rowTop ? lineY : rowTop);
            below = below < 0.0f ? 0.0f : (below > 1.0f ? 1.0f : below);
            const float clear = (1.0f - columns.cover[x] * below) * strokeClear(i);
            mask.alpha[i] = static_cast<unsigned char>(255.0f * (1.0f - clear) + 0.5f);
        }
    }
    return mask;
}

CoverageMask renderGlowMask(const wxRect2DDouble& shape, double radius, const std::vector<GlowLayer>& layers,
                            double scale)
{
    CoverageMask mask;
    mask.scale = scale > 0.0 ? scale : 1.0;
    double outer = 0.0;
    for (const GlowLayer& layer : layers)
        if (layer.alpha > 0.0)
            outer = std::max(outer, layer.grow * mask.scale);
    // The negated comparisons also turn away NaN sizes. Layers that do not grow beyond the shape
    // leave outer at 0 and draw nothing.
    if (outer <= 0.0 || !(shape.m_width > 0.0) || !(shape.m_height > 0.0))
        return mask;
    const double sx = shape.m_x * mask.scale;
    const double sy = shape.m_y * mask.scale;
    const double sw = shape.m_width * mask.scale;
    const double sh = shape.m_height * mask.scale;
    const double reach = outer + 1.0;
    if (!allocate(mask, sx - reach, sy - reach, sx + sw + reach, sy + sh + reach))
        return mask;
    const double left = mask.originX * mask.scale;
    const double top = mask.originY * mask.scale;
    // The radius cannot exceed half the shorter side, which keeps hx and hy from going negative.
    const double r = std::isfinite(radius) ? std::clamp(radius * mask.scale, 0.0, std::min(sw, sh) / 2.0) : 0.0;
    const double cx = sx + sw / 2.0 - left;
    const double cy = sy + sh / 2.0 - top;
    // Half extents of the inner rectangle left after taking the radius off each side; the rounded
    // shape is the set of points within r of it.
    const double hx = sw / 2.0 - r;
    const double hy = sh / 2.0 - r;

    // Opacity by signed distance from the shape's edge (-1 .. reach), once per step.
    const auto steps = static_cast<std::size_t>(std::ceil((reach + 1.0) * kLookupSteps)) + 2;
    std::vector<unsigned char> lookup(steps);
    for (std::size_t q = 0; q < steps; ++q) {
        // The table starts one pixel inside the edge, so entry 0 is d = -1 and entry 16 is the
        // edge itself.
        const double d = static_cast<double>(q) / kLookupSteps - 1.0;
        double clear = 1.0;
        for (const GlowLayer& layer : layers)
            clear *= 1.0 - std::clamp(layer.alpha, 0.0, 1.0) * coverage(layer.grow * mask.scale, d);
        // Outside the shape only: its own edge fades the glow in.
        const double outside = std::clamp(d + 0.5, 0.0, 1.0);
        lookup[q] = opacity(1.0 - (1.0 - clear) * outside);
    }
    const auto at = [&](int x, int y) {
        const double qx = std::abs(x + 0.5 - cx) - hx;
        const double qy = std::abs(y + 0.5 - cy) - hy;
        const double ox = std::max(qx, 0.0);
        const double oy = std::max(qy, 0.0);
        // Signed distance to the rounded edge: the root applies outside the inner rectangle, the
        // min term inside it. With qx = 3, qy = 4 and r = 3 it is 5 - 3 = 2.
        const double d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
        // Besides skipping the far pixels, this keeps the index below within the table.
        if (d <= -1.0 || d >= reach)
            return static_cast<unsigned char>(0);
        return lookup[static_cast<std::size_t>((d + 1.0) * kLookupSteps + 0.5)];
    };
    // Rows along the straight sides are touched only near the left and right edges.
    const int sideLeft = static_cast<int>(std::ceil(sx - left)) + 1;
    const int sideRight = static_cast<int>(std::floor(sx + sw - left)) - 2;
    for (int y = 0; y < mask.height; ++y) {
        const double rowCentre = y + 0.5;
        const bool straight = std::abs(rowCentre - cy) < hy;
        unsigned char* row = mask.alpha.data() + static_cast<std::size_t>(y) * mask.width;
        // Rows through the corners or above and below the shape need every column, as do shapes
        // too narrow to have a middle to skip.
        if (!straight || sideRight <= sideLeft) {
            for (int x = 0; x < mask.width; ++x)
                row[x] = at(x, y);
            continue;
        }
        for (int x = 0; x < std::min(sideLeft, mask.width); ++x)
            row[x] = at(x, y);
        for (int x = std::max(0, sideRight); x < mask.width; ++x)
            row[x] = at(x, y);
    }
    return mask;
}

} // namespace ui
