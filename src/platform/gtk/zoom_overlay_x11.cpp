/*
 * Draws a scaled, faded live image of one window on an overlay, with Composite supplying the
 * image, Render the scaling and fading, and Shape the click-through. CreateOverlay() must succeed
 * before RegisterThumbnail() accepts a source; after that ShowOverlay() and UpdateThumbnail() both
 * end in Paint(). Paint() copies a snapshot of the screen into a back buffer, blends the image
 * over it and copies the result to the overlay. TakeSnapshot() renews the snapshot when the
 * overlay appears or its bounds change. On a display other than X11, makeZoomOverlay() gives an
 * overlay that declines every request.
 */
#include "platform/gtk/zoom_overlay_x11.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <wx/window.h>

#include "platform/gtk/x_error_trap.h"

// Xlib last: its macros (None, Status, Bool) clash with the toolkit's headers.
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/shape.h>
#endif

namespace platform {

namespace {

// Never has an image: every transition completes at once.
class StillOverlay final : public ZoomOverlay {
public:
    ZoomWindowId NativeWindow(wxWindow*) override { return 0; }
    bool CreateOverlay() override { return false; }
    bool RegisterThumbnail(ZoomWindowId) override { return false; }
    void UnregisterThumbnail() override {}
    bool SetCloaked(ZoomWindowId, bool) override { return false; }
    bool UpdateThumbnail(const wxRect&, int) override { return false; }
    void ShowOverlay(const wxRect&) override {}
    void HideOverlay() override {}
};

} // namespace

std::unique_ptr<ZoomOverlay> makeZoomOverlay()
{
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display))
        return std::make_unique<ZoomOverlayX11>(display);
#endif
    return std::make_unique<StillOverlay>();
}

#ifdef GDK_WINDOWING_X11

ZoomOverlayX11::ZoomOverlayX11(GdkDisplay* display)
    : gdkDisplay_(display)
    , display_(GDK_DISPLAY_XDISPLAY(display))
{
    root_ = DefaultRootWindow(display_);
    // GTK places windows in its own (scaled) pixels, X in device pixels.
    scale_ = std::max(1, gdk_window_get_scale_factor(gdk_get_default_root_window()));
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // Naming a window's pixmap needs Composite 0.2, an input shape Shape 1.1,
    // a solid fill picture (the fade) Render 0.10.
    if (XCompositeQueryExtension(display_, &event, &error)) {
        // The version wanted goes in and the version the server answers comes back in the same
        // variables: an answer of 0.3 passes, 0.1 does not.
        major = 0;
        minor = 4;
        composite_ = XCompositeQueryVersion(display_, &major, &minor) && (major > 0 || minor >= 2);
    }
    if (XRenderQueryExtension(display_, &event, &error)) {
        major = 0;
        minor = 11;
        render_ = XRenderQueryVersion(display_, &major, &minor) && (major > 0 || minor >= 10);
    }
    if (XShapeQueryExtension(display_, &event, &error)) {
        major = 0;
        minor = 0;
        shape_ = XShapeQueryVersion(display_, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
    }
}

ZoomOverlayX11::~ZoomOverlayX11()
{
    // Not popped here, so its destructor drops whatever errors the frees below cause.
    XErrorTrap trap(gdkDisplay_);
    FreePixmaps();
    if (gc_)
        XFreeGC(display_, gc_);
    if (window_)
        XDestroyWindow(display_, window_);
    XFlush(display_);
}

ZoomWindowId ZoomOverlayX11::NativeWindow(wxWindow* window)
{
    auto* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
    if (!widget || !GTK_IS_WINDOW(widget))
        return 0;
    // A window not yet shown has no X window: make it now, so that it can be
    // cloaked before it is mapped.
    if (!gtk_widget_get_realized(widget))
        gtk_widget_realize(widget);
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow))
        return 0;
    return gdk_x11_window_get_xid(gdkWindow);
}

bool ZoomOverlayX11::CreateOverlay()
{
    // The overlay is made once and lives until the destructor; hiding it only unmaps it.
    if (window_)
        return true;
    if (!shape_ || !render_)
        return false;

    XErrorTrap trap(gdkDisplay_);
    XSetWindowAttributes attributes{};
    // The window manager leaves such a window alone: it neither places nor decorates it.
    attributes.override_redirect = True;
    attributes.background_pixmap = None; // every frame is drawn whole: nothing to clear
    attributes.border_pixel = 0;
    attributes.save_under = False;
    // X refuses a window of zero size, so it starts at 1 by 1; ShowOverlay() gives it its real
    // bounds.
    const Window window = XCreateWindow(display_, root_, 0, 0, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWSaveUnder,
                                        &attributes);
    // No input region: the pointer falls through to the windows below.
    XShapeCombineRectangles(display_, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XClassHint hint;
    hint.res_name = const_cast<char*>(kZoomOverlayClassName);
    hint.res_class = const_cast<char*>(kZoomOverlayClassName);
    XSetClassHint(display_, window, &hint);
    XGCValues values{};
    values.subwindow_mode = IncludeInferiors; // the snapshot takes every window's pixels
    values.graphics_exposures = False;
    GC gc = XCreateGC(display_, window, GCSubwindowMode | GCGraphicsExposures, &values);
    // Xlib hands out an id before the server has judged the request, so a failed creation shows
    // only in Pop(). Freeing such an id can fail in turn, hence the second trap.
    if (trap.Pop() != 0 || !window || !gc) {
        XErrorTrap cleanup(gdkDisplay_);
        if (gc)
            XFreeGC(display_, gc);
        if (window)
            XDestroyWindow(display_, window);
        return false;
    }
    // Members are set only after everything succeeded, so a non-zero window_ means that gc_ is
    // usable too.
    window_ = window;
    gc_ = gc;
    return true;
}

// Gives the source's place on the root window in device pixels. When the source has gone or is not
// viewable it returns false and leaves `rect` as it was.
bool ZoomOverlayX11::SourceRect(wxRect& rect) const
{
    XErrorTrap trap(gdkDisplay_);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, source_, &attributes)) {
        trap.Pop();
        return false;
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes hold a position relative to the parent, which may be the window manager's
    // frame, so the corner is translated to the root.
    XTranslateCoordinates(display_, source_, root_, 0, 0, &x, &y, &child);
    if (trap.Pop() != 0 || attributes.map_state != IsViewable)
        return false;
    rect = wxRect(x, y, attributes.width, attributes.height);
    return true;
}

bool ZoomOverlayX11::RegisterThumbnail(ZoomWindowId source)
{
    if (!composite_ || !render_ || !window_ || !source)
        return false;
    source_ = source;
    // A source that is not yet mapped is accepted: false here only means that the snapshot needs
    // no patch where it stands.
    sourceWasShown_ = SourceRect(sourceRect_);
    // With an empty destination and zero opacity, Paint() shows only the background until the
    // first UpdateThumbnail().
    destination_ = wxRect();
    opacity_ = 0;
    return true;
}

void ZoomOverlayX11::UnregisterThumbnail()
{
    // Without a source Paint() returns early, so a shown overlay keeps its last frame until it is
    // hidden.
    source_ = 0;
    sourceWasShown_ = false;
}

bool ZoomOverlayX11::SetCloaked(ZoomWindowId window, bool cloaked)
{
    if (!composite_ || !window)
        return false;
    XErrorTrap trap(gdkDisplay_);
    // Manual redirection keeps the window mapped and its contents in off-screen storage, where
    // Paint() can still read them, while the server no longer draws it on the screen. The server
    // allows one client at a time to do this; if another already does, the request fails and Pop()
    // turns that into false.
    if (cloaked)
        XCompositeRedirectWindow(display_, window, CompositeRedirectManual);
    else
        XCompositeUnredirectWindow(display_, window, CompositeRedirectManual);
    return trap.Pop() == 0;
}

wxRect ZoomOverlayX11::ToDevice(const wxRect& rect) const
{
    // At scale 2, (10, 20, 300, 200) becomes (20, 40, 600, 400).
    return wxRect(rect.x * scale_, rect.y * scale_, rect.width * scale_, rect.height * scale_);
}

bool ZoomOverlayX11::UpdateThumbnail(const wxRect& destination, int opacity)
{
    // Kept even while the overlay is hidden, so the next ShowOverlay() paints with these values.
    destination_ = ToDevice(destination);
    opacity_ = std::clamp(opacity, 0, 255);
    // A source that is merely not viewable counts as success, since it may still be mapped later;
    // only a lost one ends the image.
    return Paint() != Source::Lost;
}

void ZoomOverlayX11::ShowOverlay(const wxRect& logicalBounds)
{
    const wxRect bounds = ToDevice(logicalBounds);
    if (!window_ || bounds.IsEmpty())
        return;
    // The same bounds keep the old snapshot: taking a new one would mean unmapping the overlay
    // first.
    if (shown_ && bounds == backgroundRect_) {
        Paint();
        return;
    }
    XErrorTrap trap(gdkDisplay_);
    if (shown_) {
        // The overlay must not photograph itself.
        XUnmapWindow(display_, window_);
        shown_ = false;
    }
    // The server handles requests of one connection in order, so the unmap above comes before this
    // copy of the root window.
    TakeSnapshot(bounds);
    XMoveResizeWindow(display_, window_, bounds.x, bounds.y, static_cast<unsigned>(bounds.width),
                      static_cast<unsigned>(bounds.height));
    XMapRaised(display_, window_);
    // Set before Paint(), which draws only on a shown overlay.
    shown_ = true;
    Paint();
}

void ZoomOverlayX11::HideOverlay()
{
    if (!shown_)
        return;
    XErrorTrap trap(gdkDisplay_);
    XUnmapWindow(display_, window_);
    XFlush(display_);
    shown_ = false;
}

// Replaces background_ with the screen's pixels under `bounds` and fits the back buffer to that
// size. The overlay must exist, for its gc_, and must be unmapped, or it would end up in its own
// background.
void ZoomOverlayX11::TakeSnapshot(const wxRect& bounds)
{
    XErrorTrap trap(gdkDisplay_);
    const int depth = DefaultDepth(display_, DefaultScreen(display_));
    const auto width = static_cast<unsigned>(bounds.width);
    const auto height = static_cast<unsigned>(bounds.height);
    const Pixmap snapshot = XCreatePixmap(display_, window_, width, height, static_cast<unsigned>(depth));
    // Parts off the screen stay black.
    XSetForeground(display_, gc_, BlackPixel(display_, DefaultScreen(display_)));
    XFillRectangle(display_, snapshot, gc_, 0, 0, width, height);
    XCopyArea(display_, root_, snapshot, gc_, bounds.x, bounds.y, width, height, 0, 0);
    // Where the source stood on screen the screen shows the source (or, just
    // after it was cloaked, what is left of it); the previous snapshot still
    // holds what lies beneath it there.
    if (background_ && sourceWasShown_) {
        // For a source at (100, 100, 200, 200), an old snapshot of (0, 0, 250, 250) and new bounds
        // of (50, 50, 400, 400), the patch is (100, 100, 150, 150): read at (100, 100) in the old
        // snapshot, written at (50, 50) in the new one.
        const wxRect patch = sourceRect_ * backgroundRect_ * bounds; // the intersection
        if (!patch.IsEmpty())
            XCopyArea(display_, background_, snapshot, gc_, patch.x - backgroundRect_.x, patch.y - backgroundRect_.y,
                      static_cast<unsigned>(patch.width), static_cast<unsigned>(patch.height), patch.x - bounds.x,
                      patch.y - bounds.y);
    }
    // Freed only now, because the patch above reads from it.
    if (background_)
        XFreePixmap(display_, background_);
    background_ = snapshot;
    // Changes together with background_: the patch offsets and the size of each painted frame rely
    // on the two matching.
    backgroundRect_ = bounds;

    // The back buffer is refilled for each frame, so a move without a change of size can reuse it.
    if (bufferSize_ != bounds.GetSize()) {
        if (backPicture_)
            XRenderFreePicture(display_, backPicture_);
        if (backBuffer_)
            XFreePixmap(display_, backBuffer_);
        backBuffer_ = XCreatePixmap(display_, window_, width, height, static_cast<unsigned>(depth));
        XRenderPictFormat* format = XRenderFindVisualFormat(display_, DefaultVisual(display_, DefaultScreen(display_)));
        XRenderPictureAttributes none{};
        // Without a format there is no picture, and Paint() then draws nothing.
        backPicture_ = format ? XRenderCreatePicture(display_, backBuffer_, format, 0, &none) : 0;
        bufferSize_ = bounds.GetSize();
    }
    // After an error some of the ids may name nothing on the server. Dropping them all makes
    // Paint() skip its drawing.
    if (trap.Pop() != 0) {
        XErrorTrap cleanup(gdkDisplay_);
        FreePixmaps();
    }
}

// Draws one frame if the overlay is ready for it. The result speaks of the source alone: Drawn
// means that its image could be read, even while the overlay is hidden.
ZoomOverlayX11::Source ZoomOverlayX11::Paint()
{
    if (!source_)
        return Source::Lost;

    XErrorTrap trap(gdkDisplay_);
    XWindowAttributes attributes{};
    const bool known = XGetWindowAttributes(display_, source_, &attributes) != 0;
    // The source can vanish between two frames. This query has a trap of its own, so that its
    // failure is told apart from errors in the drawing below, which are dropped.
    if (trap.Pop() != 0 || !known)
        return Source::Lost;

    Source state = Source::NotViewable;
    Pixmap image = 0;
    if (attributes.map_state == IsViewable) {
        // A window not yet mapped has no image: until it is, the overlay shows
        // only what lies beneath.
        XErrorTrap naming(gdkDisplay_);
        // Named anew for each frame: a resized or remapped window gets a new pixmap, and an old
        // name would go on showing the old contents. The server refuses the request for a window
        // that nobody has redirected.
        image = XCompositeNameWindowPixmap(display_, source_);
        if (naming.Pop() != 0 || !image)
            return Source::Lost;
        state = Source::Drawn;
    }

    const bool canDraw = shown_ && background_ && backBuffer_ && backPicture_;
    XErrorTrap drawing(gdkDisplay_);
    if (canDraw) {
        // Kept above every window, the one it animates too: that window is
        // mapped after the overlay, and may not be cloaked (a compositing
        // manager redirects windows itself and refuses a second redirection).
        XRaiseWindow(display_, window_);
        const auto width = static_cast<unsigned>(backgroundRect_.width);
        const auto height = static_cast<unsigned>(backgroundRect_.height);
        // The frame is built off the screen and copied over in one request, so the background
        // never shows without the image on top.
        XCopyArea(display_, background_, backBuffer_, gc_, 0, 0, width, height, 0, 0);
        XRenderPictFormat* format = XRenderFindVisualFormat(display_, attributes.visual);
        if (image && format && opacity_ > 0 && !destination_.IsEmpty() && attributes.width > 0
            && attributes.height > 0) {
            XRenderPictureAttributes none{};
            const Picture picture = XRenderCreatePicture(display_, image, format, 0, &none);
            // Destination pixel (x, y) samples the window at (x * sx, y * sy).
            const double sx = static_cast<double>(attributes.width) / destination_.width;
            const double sy = static_cast<double>(attributes.height) / destination_.height;
            // The transform leads from destination to source, the inverse of the visible zoom: a
            // window 400 wide drawn 200 wide has sx = 2, so column 50 reads window column 100.
            XTransform scale = {{{XDoubleToFixed(sx), 0, 0}, {0, XDoubleToFixed(sy), 0}, {0, 0, XDoubleToFixed(1.0)}}};
            XRenderSetPictureTransform(display_, picture, &scale);
            XRenderSetPictureFilter(display_, picture, FilterBilinear, nullptr, 0);
            // Render colours have 16 bits a channel; times 257 takes 255 to 65535 and 128 to
            // 32896. As a mask only the alpha matters, so the colour stays black.
            XRenderColor fade{0, 0, 0, static_cast<unsigned short>(opacity_ * 257)};
            const Picture mask = XRenderCreateSolidFill(display_, &fade);
            // The image is multiplied by the mask's alpha and laid over the background already in
            // the buffer; opacity 128 gives roughly an even mix.
            XRenderComposite(display_, PictOpOver, picture, mask, backPicture_, 0, 0, 0, 0, destination_.x,
                             destination_.y, static_cast<unsigned>(destination_.width),
                             static_cast<unsigned>(destination_.height));
            XRenderFreePicture(display_, mask);
            XRenderFreePicture(display_, picture);
        }
        XCopyArea(display_, backBuffer_, window_, gc_, 0, 0, width, height, 0, 0);
    }
    // Frees this frame's name for the pixmap; otherwise the server would hold one more with every
    // frame.
    if (image)
        XFreePixmap(display_, image);
    XFlush(display_);
    return state;
}

void ZoomOverlayX11::FreePixmaps()
{
    if (backPicture_)
        XRenderFreePicture(display_, backPicture_);
    if (backBuffer_)
        XFreePixmap(display_, backBuffer_);
    if (background_)
        XFreePixmap(display_, background_);
    // Zeroed so that a second call, such as the destructor's after a failed snapshot, frees
    // nothing twice.
    backPicture_ = 0;
    backBuffer_ = 0;
    background_ = 0;
    // No bounds that ShowOverlay() lets through have this empty size, so the next snapshot makes a
    // new back buffer.
    bufferSize_ = wxSize();
}

#endif // GDK_WINDOWING_X11

} // namespace platform
