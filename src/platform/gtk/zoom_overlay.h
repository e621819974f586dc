#pragma once

#include <memory>

#include <wx/gdicmn.h>

class wxWindow;

namespace platform {

// A native top-level window of the window system; 0 stands for none.
using ZoomWindowId = unsigned long;

// The window-system side of the popup zoom: an overlay window of its own
// that lets every click through to the windows below, a live image of the
// animated window drawn scaled and faded on it, and a way to keep the real
// window mapped but unseen ("cloaked") while its image is animated.
class ZoomOverlay {
public:
    virtual ~ZoomOverlay() = default;

    // The native window of a top-level window (created now when the window
    // has none yet, so it can be cloaked before it is first shown); 0 when
    // it has none the overlay can work with.
    virtual ZoomWindowId NativeWindow(wxWindow* window) = 0;

    // Creates the overlay window on first use. Whether it exists.
    virtual bool CreateOverlay() = 0;

    // Starts reading the source window's image. False: there is no image to
    // be had (no compositing, or the window's image cannot be read).
    virtual bool RegisterThumbnail(ZoomWindowId source) = 0;
    virtual void UnregisterThumbnail() = 0;

    // Cloaks or uncloaks the window. Whether the request succeeded.
    virtual bool SetCloaked(ZoomWindowId window, bool cloaked) = 0;

    // Draws the source's image at `destination` (overlay coordinates) with
    // `opacity` 0..255 over what lay beneath the overlay. False when the
    // image is lost (the source can no longer be read).
    virtual bool UpdateThumbnail(const wxRect& destination, int opacity) = 0;

    // Places the overlay over `bounds` (screen pixels) above every window
    // and shows it; hides it.
    virtual void ShowOverlay(const wxRect& bounds) = 0;
    virtual void HideOverlay() = 0;
};

// The overlay of the running display: the X11 one, or one that never has an
// image (so that nothing is animated) where the display is not X11 or lacks
// the extensions it needs.
std::unique_ptr<ZoomOverlay> makeZoomOverlay();

// The class name the overlay window carries, for the tools that list windows.
inline constexpr const char* kZoomOverlayClassName = "TallowbrookZoomStandIn";

} // namespace platform
