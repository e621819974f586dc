/*
 * Paints a mask in one colour, first through the platform's painter and, when that reports false,
 * as an image drawn by the graphics context. Both ways take position from the mask's logical
 * origin and size from its pixels and scale.
 */
#include <algorithm>

#include <wx/colour.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include "platform/gtk/alpha_mask_painter.h"
#include "ui/controls/coverage_mask.h"

namespace ui {

void paintCoverage(wxGraphicsContext& gc, const CoverageMask& mask, const wxColour& colour)
{
    if (mask.empty())
        return;
    if (platform::paintAlphaMask(gc, mask.alpha.data(), mask.width, mask.height, mask.originX, mask.originY,
                                 mask.scale, colour))
        return;
    // Any other context: the colour as an image whose alpha is the mask.
    wxImage image(mask.width, mask.height, false);
    // The image was created without clearing, so the loop has to write every pixel.
    unsigned char* rgb = image.GetData();
    const unsigned char red = colour.Red();
    const unsigned char green = colour.Green();
    const unsigned char blue = colour.Blue();
    for (std::size_t i = 0; i < mask.alpha.size(); ++i) {
        rgb[3 * i] = red;
        rgb[3 * i + 1] = green;
        rgb[3 * i + 2] = blue;
    }
    // The alpha buffer must exist before GetAlpha can hand out a place to copy to.
    image.InitAlpha();
    std::copy(mask.alpha.begin(), mask.alpha.end(), image.GetAlpha());
    // Drawn in logical units: 300 pixels at scale 1.5 take 200 units.
    gc.DrawBitmap(gc.CreateBitmapFromImage(image), mask.originX, mask.originY, mask.width / mask.scale,
                  mask.height / mask.scale);
}

} // namespace ui
