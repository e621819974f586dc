/*
 * Draws the icon with vector calls on a transparent image, then wraps the pixels as a bitmap or an
 * icon. paintAppIcon lays down the square, then the outline, then the status mark, so later shapes
 * cover earlier ones. Measurements are fractions of the size, with minimums that keep the details
 * visible in small icons.
 */
#include "appearance/app_icon.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

#include <wx/brush.h>
#include <wx/graphics.h>

namespace ui {
namespace {

const wxColour kOutageDot(255, 69, 58);
const wxColour kAnsweringDot(40, 205, 65);
const wxColour kNoResultsDash(255, 190, 40);
const wxColour kOutline(220, 234, 250);
const wxColour kSquareBottom(8, 22, 52);
const wxColour kSquareBorder(90, 150, 225);
const wxColour kSquareTop(30, 86, 160);

// Rounds halves away from zero.
double roundHalfAway(double v)
{
    return std::round(v);
}

void paintSquare(wxGraphicsContext& gc, double s)
{
    // The inset leaves room for the border, which straddles the edge: at size 32 the margin is
    // 1.28 and the outer half of the border takes 0.56.
    const double e = 0.04 * s;
    const double q = s - 2 * e;
    gc.SetBrush(gc.CreateLinearGradientBrush(0, e, 0, e + q, kSquareTop, kSquareBottom));
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kSquareBorder).Width(std::max(1.0, 0.035 * s))));
    gc.DrawRoundedRectangle(e, e, q, q, 0.2 * s);
}

void paintOutline(wxGraphicsContext& gc, double s)
{
    const double w = std::max(1.0, roundHalfAway(0.07 * s));
    // A stroke of odd width is sharp only when centred on the middle of a pixel. At size 16 the
    // width is 1 and 0.20 maps to 3.5; at size 32 the width is 2 and 0.20 maps to 6.
    const double h = (static_cast<long long>(w) % 2 == 1) ? 0.5 : 0.0;
    auto at = [s, h](double t) { return roundHalfAway(s * t) + h; };
    // Fractions of the size with y pointing down: a wide base with a narrower block on top.
    static const double kPoints[][2] = {{0.20, 0.80}, {0.20, 0.44}, {0.34, 0.44}, {0.34, 0.22},
                                        {0.66, 0.22}, {0.66, 0.44}, {0.80, 0.44}, {0.80, 0.80}};
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(at(kPoints[0][0]), at(kPoints[0][1]));
    for (std::size_t i = 1; i < std::size(kPoints); ++i)
        path.AddLineToPoint(at(kPoints[i][0]), at(kPoints[i][1]));
    path.CloseSubpath();
    gc.SetBrush(wxNullGraphicsBrush);
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kOutline).Width(w).Join(wxJOIN_MITER)));
    gc.StrokePath(path);
}

void paintDashes(wxGraphicsContext& gc, int s)
{
    const double y0 = roundHalfAway(0.56 * s);
    const double height = std::max(1.0, roundHalfAway(0.7 * s) - y0);
    const double x0 = roundHalfAway(0.3 * s);
    const double width = roundHalfAway(0.7 * s) - x0;
    // Small icons get fewer dashes. At size 32 the strip runs from 10 to 22, the pitch is 3 and
    // the gap 1, so four dashes, each 2 wide, start at 11, 14, 17 and 20.
    const int n = s >= 40 ? 8 : (s >= 24 ? 4 : 1);
    const double pitch = width / n;
    const double gap = n == 1 ? 0.0 : std::max(1.0, roundHalfAway(0.4 * pitch));
    gc.SetBrush(gc.CreateBrush(wxBrush(kNoResultsDash)));
    for (int i = 0; i < n; ++i) {
        const double left = roundHalfAway(x0 + i * pitch + gap / 2);
        const double right = roundHalfAway(x0 + (i + 1) * pitch - gap / 2);
        gc.DrawRectangle(left, y0, std::max(1.0, right - left), height);
    }
}

void paintDot(wxGraphicsContext& gc, int s, int status)
{
    const double d = std::max(4.0, roundHalfAway(2 * 0.105 * s));
    const double r = d / 2;
    // The corner is rounded and the centre derived from it, which keeps the glow and the dot
    // concentric. At size 16 the dot is 4 wide, its corner at (6, 8) and its centre at (8, 10).
    const double x = roundHalfAway(0.5 * s - r);
    const double y = roundHalfAway(0.63 * s - r);
    const double cx = x + r;
    const double cy = y + r;
    const wxColour colour = status == Outage ? kOutageDot : kAnsweringDot;

    const double glow = 2.2 * r;
    // The glow reaches 1.2 * r beyond the dot and is left out when that is under 2.5 pixels: a dot
    // 4 wide would get 2.4 and has none, one 5 wide gets 3.
    if (glow - r >= 2.5) {
        const wxColour inner(colour.Red(), colour.Green(), colour.Blue(), 150);
        const wxColour outer(colour.Red(), colour.Green(), colour.Blue(), 0);
        gc.SetBrush(gc.CreateRadialGradientBrush(cx, cy, cx, cy, glow, inner, outer));
        gc.DrawEllipse(cx - glow, cy - glow, 2 * glow, 2 * glow);
    }
    gc.SetBrush(gc.CreateBrush(wxBrush(colour)));
    if (d >= 6)
        gc.DrawEllipse(x, y, d, d);
    else
        gc.DrawRoundedRectangle(x, y, d, d, 1);
}

} // namespace

wxImage paintAppIcon(int size, int status)
{
    // A zero or negative size becomes 1, so the image has at least one pixel.
    const int s = std::max(1, size);
    wxImage image(s, s);
    image.SetAlpha();
    // SetAlpha without data leaves the new channel undefined; cleared, the area outside the square
    // stays transparent.
    std::memset(image.GetAlpha(), 0, static_cast<std::size_t>(s) * static_cast<std::size_t>(s));

    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        // Without a context the caller gets a fully transparent image of the right size.
        if (!gc)
            return image;
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        paintSquare(*gc, s);
        paintOutline(*gc, s);
        // The outline's pen is still set here and would draw an edge around the dashes or the dot.
        gc->SetPen(wxNullGraphicsPen);
        if (status == NoResults)
            paintDashes(*gc, s);
        else
            paintDot(*gc, s, status);
    } // the context writes its pixels back into the image when it goes
    return image;
}

wxBitmap appBitmap(int size, int status)
{
    const wxImage image = paintAppIcon(size, status);
    return wxBitmap(image, image.HasAlpha() ? 32 : 24, 1.0);
}

wxIcon appIcon(int size, int status)
{
    wxIcon icon;
    icon.CopyFromBitmap(appBitmap(size, status));
    return icon;
}

} // namespace ui
