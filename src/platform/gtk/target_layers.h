#pragma once

#include <functional>

#include <wx/gdicmn.h>

class wxColour;
class wxGraphicsContext;
struct _cairo_surface;

namespace platform {

// What tells surfaces of different kinds apart: the device (an X display),
// the type for plain memory, which has no device, and the device scale (the
// pixels to a unit), which a live change of the desktop's scale changes.
struct SurfaceKind {
    const void* device = nullptr;
    int type = -1;
    double scaleX = 1.0;
    double scaleY = 1.0;
    bool operator==(const SurfaceKind&) const = default;
};

// Pictures kept beside the surface a graphics context draws on, for painters
// that composite the same shapes every frame. Cairo contexts only: for any
// other context nothing is made, and the caller draws the shapes itself.

// An 8-bit coverage mask made like the context's own surface: under a
// window's context an X pixmap, so painting it again costs the X server one
// composite and the connection a request, not the picture; under an
// offscreen bitmap's context plain memory.
class TargetMask {
public:
    TargetMask() = default;
    ~TargetMask();
    TargetMask(TargetMask&& other) noexcept;
    TargetMask& operator=(TargetMask&& other) noexcept;
    TargetMask(const TargetMask&) = delete;
    TargetMask& operator=(const TargetMask&) = delete;

    // Makes a mask of width x height logical units for `gc`'s surface and
    // runs `draw` on a context over it, which paints coverage in any opaque
    // colour. False, keeping nothing, when `gc` is no cairo context or the
    // surface cannot be made.
    bool Make(wxGraphicsContext& gc, int width, int height, const std::function<void(wxGraphicsContext&)>& draw);
    bool IsOk() const { return surface_ != nullptr; }
    // Whether it was made for a surface of the same kind as `gc`'s (an X
    // pixmap of the same display, or memory, with as many pixels to a unit),
    // so painting it stays cheap and sharp.
    bool Suits(wxGraphicsContext& gc) const;
    // Paints `colour`, its alpha included, through the mask placed with its
    // top-left corner at (x, y).
    void Paint(wxGraphicsContext& gc, double x, double y, const wxColour& colour) const;

private:
    _cairo_surface* surface_ = nullptr;
    SurfaceKind kind_;
};

// An opaque picture drawn in the program's memory and then copied onto the
// context's surface in one piece: through memory shared with the X server
// where the server offers it, so a frame of many anti-aliased strokes costs
// the server a copy instead of rasterising each.
class StagingPicture {
public:
    StagingPicture() = default;
    ~StagingPicture();
    StagingPicture(const StagingPicture&) = delete;
    StagingPicture& operator=(const StagingPicture&) = delete;

    // Fills a picture of `area` (logical units of `gc`) with `background`,
    // runs `draw` on a context over it in `gc`'s own coordinates (what falls
    // outside the area is lost), then copies the picture onto `gc` there.
    // The memory is kept for the next frame of the same size and kind.
    // False, drawing nothing, when `gc` is no cairo context or the picture
    // cannot be made.
    bool Paint(wxGraphicsContext& gc, const wxRect& area, const wxColour& background,
               const std::function<void(wxGraphicsContext&)>& draw);

private:
    _cairo_surface* surface_ = nullptr;
    wxSize pixels_;
    SurfaceKind kind_;
};

} // namespace platform
