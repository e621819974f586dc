/*
 * Keeps cairo surfaces that match the one a wx graphics context draws on: a coverage mask to be
 * painted in a chosen colour, and an opaque picture copied over in one piece. Both find the target
 * through cairoOf and targetOf, make a similar surface, and let the caller draw on it through
 * drawOn. The recorded SurfaceKind tells whether a kept surface still fits the target. A context
 * of another renderer yields false or no painting.
 */
#include "platform/gtk/target_layers.h"

#include <cmath>
#include <memory>
#include <utility>

#include <cairo.h>
#include <wx/colour.h>
#include <wx/graphics.h>

namespace platform {

namespace {

cairo_t* cairoOf(wxGraphicsContext& gc)
{
    // Another renderer's native context is not a cairo_t, so the cast below would be wrong for it.
    // The pointer is borrowed and must not be destroyed.
    if (gc.GetRenderer() != wxGraphicsRenderer::GetCairoRenderer())
        return nullptr;
    return static_cast<cairo_t*>(gc.GetNativeContext());
}

// The surface the context draws on now (inside a pushed group: the group's).
cairo_surface_t* targetOf(cairo_t* cr)
{
    cairo_surface_t* target = cr ? cairo_get_group_target(cr) : nullptr;
    // A surface in an error state counts as none. No reference is taken, so the result is good
    // while the context keeps its target.
    return target && cairo_surface_status(target) == CAIRO_STATUS_SUCCESS ? target : nullptr;
}

// The device serves as an identity to compare; no reference to it is held.
SurfaceKind kindOf(cairo_surface_t* target)
{
    SurfaceKind kind{cairo_surface_get_device(target), static_cast<int>(cairo_surface_get_type(target))};
    cairo_surface_get_device_scale(target, &kind.scaleX, &kind.scaleY);
    return kind;
}

// Runs `draw` on a wx context over a fresh cairo context on `surface`, set
// up by `prepare`.
bool drawOn(cairo_surface_t* surface, const std::function<void(cairo_t*)>& prepare,
            const std::function<void(wxGraphicsContext&)>& draw)
{
    cairo_t* cr = cairo_create(surface);
    // cairo_create reports failure through the status, not by null, and even a failed context has
    // to be destroyed.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return false;
    }
    // Runs before the wx context exists, so any fill or translation is in place when `draw`
    // starts.
    prepare(cr);
    {
        wxGraphicsRenderer* cairo = wxGraphicsRenderer::GetCairoRenderer();
        std::unique_ptr<wxGraphicsContext> gc(cairo->CreateContextFromNativeContext(cr));
        if (gc) {
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            draw(*gc);
        }
    }
    // By now the block above has destroyed the wx context, so errors from the whole drawing show
    // in this status.
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return ok;
}

} // namespace

TargetMask::~TargetMask()
{
    if (surface_)
        cairo_surface_destroy(surface_);
}

// The source is left with null, so just one of the two destroys the surface.
TargetMask::TargetMask(TargetMask&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr))
    , kind_(std::exchange(other.kind_, SurfaceKind{}))
{
}

TargetMask& TargetMask::operator=(TargetMask&& other) noexcept
{
    // Moving onto itself would otherwise destroy the surface that is to be kept.
    if (this != &other) {
        if (surface_)
            cairo_surface_destroy(surface_);
        surface_ = std::exchange(other.surface_, nullptr);
        kind_ = std::exchange(other.kind_, SurfaceKind{});
    }
    return *this;
}

bool TargetMask::Make(wxGraphicsContext& gc, int width, int height,
                      const std::function<void(wxGraphicsContext&)>& draw)
{
    *this = TargetMask();
    // The old mask has already been dropped, so after any failure below IsOk is false.
    cairo_surface_t* target = targetOf(cairoOf(gc));
    if (!target || width <= 0 || height <= 0)
        return false;
    // Made like the target, in logical units: the device scale is inherited.
    cairo_surface_t* surface = cairo_surface_create_similar(target, CAIRO_CONTENT_ALPHA, width, height);
    // A failed creation still returns a surface object, so both failures share the same clean-up.
    // A new similar surface starts fully transparent: what `draw` leaves untouched has no
    // coverage.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || !drawOn(surface, [](cairo_t*) {}, draw)) {
        cairo_surface_destroy(surface);
        return false;
    }
    surface_ = surface;
    // The target's kind, not the mask's own, because Suits compares it with the target of a later
    // context.
    kind_ = kindOf(target);
    return true;
}

bool TargetMask::Suits(wxGraphicsContext& gc) const
{
    cairo_surface_t* target = targetOf(cairoOf(gc));
    return surface_ && target && kindOf(target) == kind_;
}

void TargetMask::Paint(wxGraphicsContext& gc, double x, double y, const wxColour& colour) const
{
    cairo_t* cr = cairoOf(gc);
    if (!surface_ || !cr)
        return;
    // Saved and restored so that the caller's source colour survives.
    cairo_save(cr);
    cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    // Coverage multiplies the colour's alpha: alpha 0.5 where the mask covers half a pixel paints
    // at 0.25.
    cairo_mask_surface(cr, surface_, x, y);
    cairo_restore(cr);
}

StagingPicture::~StagingPicture()
{
    if (surface_)
        cairo_surface_destroy(surface_);
}

bool StagingPicture::Paint(wxGraphicsContext& gc, const wxRect& area, const wxColour& background,
                           const std::function<void(wxGraphicsContext&)>& draw)
{
    cairo_t* cr = cairoOf(gc);
    cairo_surface_t* target = targetOf(cr);
    if (!target || area.IsEmpty())
        return false;
    double scaleX = 1.0;
    double scaleY = 1.0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    // Rounded up so the picture covers the whole area: 101 units at scale 1.25 are 126.25 pixels,
    // hence 127.
    const wxSize pixels(static_cast<int>(std::ceil(area.width * scaleX)),
                        static_cast<int>(std::ceil(area.height * scaleY)));
    // The position is not compared: an area that merely moves reuses the memory.
    if (!surface_ || pixels != pixels_ || kindOf(target) != kind_) {
        if (surface_)
            cairo_surface_destroy(surface_);
        // An image the target can take cheaply: in memory shared with the X
        // server when the target is a window's and the server offers it.
        surface_ = cairo_surface_create_similar_image(target, CAIRO_FORMAT_RGB24, pixels.x, pixels.y);
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface_);
            // Cleared so that neither the next call nor the destructor takes the destroyed surface
            // for a live one.
            surface_ = nullptr;
            return false;
        }
        // Lets `draw` and the copy below work in logical units on a surface sized in pixels.
        cairo_surface_set_device_scale(surface_, scaleX, scaleY);
        pixels_ = pixels;
        kind_ = kindOf(target);
    }
    const auto prepare = [&](cairo_t* picture) {
        cairo_set_source_rgb(picture, background.Red() / 255.0, background.Green() / 255.0,
                             background.Blue() / 255.0);
        cairo_paint(picture);
        // Puts the area's corner at the picture's origin: for an area at (40, 30), a point drawn
        // at (45, 32) lands at (5, 2).
        cairo_translate(picture, -area.x, -area.y);
    };
    if (!drawOn(surface_, prepare, draw))
        return false;
    cairo_save(cr);
    cairo_set_source_surface(cr, surface_, area.x, area.y);
    // Limits the copy to the area itself, since rounding up may have made the picture slightly
    // larger.
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}

} // namespace platform
