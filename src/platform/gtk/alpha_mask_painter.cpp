/*
 * Draws on the Cairo context behind the wxGraphicsContext by copying the packed mask into rows of
 * Cairo's stride, wrapping the copy in an A8 surface and using it as the mask for a solid colour.
 * What can make it return false is checked before the first drawing call, so a false return leaves
 * the target as it was. The surface borrows the copy's memory, so it is destroyed before the copy
 * goes out of scope.
 */
#include "platform/gtk/alpha_mask_painter.h"

#include <cstring>
#include <vector>

#include <cairo.h>
#include <wx/colour.h>
#include <wx/graphics.h>

namespace platform {

bool paintAlphaMask(wxGraphicsContext& gc, const unsigned char* alpha, int width, int height, double x, double y,
                    double scale, const wxColour& colour)
{
    // An empty mask counts as painted, so the caller does not fall back to compositing nothing.
    if (!alpha || width <= 0 || height <= 0 || scale <= 0.0)
        return true;
    // The cast below is valid for the Cairo renderer alone.
    if (gc.GetRenderer() != wxGraphicsRenderer::GetCairoRenderer())
        return false;
    auto* cr = static_cast<cairo_t*>(gc.GetNativeContext());
    if (!cr)
        return false;
    // Cairo wants its own row stride; the copy is small beside the compositing.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    // Cairo answers -1 for a width it cannot represent.
    if (stride <= 0)
        return false;
    // Width 5 gives stride 8, so 3 rows take 24 bytes and the 3 padding bytes of each row stay
    // zero.
    std::vector<unsigned char> rows(static_cast<std::size_t>(stride) * height);
    for (int row = 0; row < height; ++row)
        std::memcpy(rows.data() + static_cast<std::size_t>(row) * stride,
                    alpha + static_cast<std::size_t>(row) * width, static_cast<std::size_t>(width));
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(rows.data(), CAIRO_FORMAT_A8, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // At scale 2, a mask 40 pixels wide covers 20 logical units.
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    cairo_mask_surface(cr, surface, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
    return true;
}

} // namespace platform
