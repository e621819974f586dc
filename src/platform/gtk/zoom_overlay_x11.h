#pragma once

#include <gdk/gdk.h>

#include "platform/gtk/zoom_overlay.h"

struct _XDisplay;
struct _XGC;

namespace platform {

// The zoom overlay on X11. The overlay is an override-redirect window of its
// own, click-through by an empty input shape (Shape). Cloaking redirects
// the window with Composite, so it stays mapped while the server draws it
// only into an off-screen pixmap; that pixmap, read at every frame, is
// scaled and faded with Render onto a picture of what lay beneath the
// overlay when it was shown. Every Composite, Shape and Render request runs
// inside an X error trap: a failing one is a failed step, never an abort.
class ZoomOverlayX11 final : public ZoomOverlay {
public:
    // The display must be an X11 one.
    explicit ZoomOverlayX11(GdkDisplay* display);
    ~ZoomOverlayX11() override;
    ZoomOverlayX11(const ZoomOverlayX11&) = delete;
    ZoomOverlayX11& operator=(const ZoomOverlayX11&) = delete;

    ZoomWindowId NativeWindow(wxWindow* window) override;
    bool CreateOverlay() override;
    bool RegisterThumbnail(ZoomWindowId source) override;
    void UnregisterThumbnail() override;
    bool SetCloaked(ZoomWindowId window, bool cloaked) override;
    bool UpdateThumbnail(const wxRect& destination, int opacity) override;
    void ShowOverlay(const wxRect& bounds) override;
    void HideOverlay() override;

private:
    enum class Source { Drawn, NotViewable, Lost };
    // Draws the current frame when the overlay is shown; otherwise only
    // checks that the source can be read.
    Source Paint();
    void TakeSnapshot(const wxRect& bounds);
    void FreePixmaps();
    bool SourceRect(wxRect& rect) const;
    wxRect ToDevice(const wxRect& rect) const;

    GdkDisplay* gdkDisplay_;
    _XDisplay* display_;
    unsigned long root_ = 0;
    int scale_ = 1;
    bool composite_ = false;
    bool render_ = false;
    bool shape_ = false;

    unsigned long window_ = 0;
    _XGC* gc_ = nullptr;
    bool shown_ = false;

    // What lay beneath the overlay when it was last shown, and its place.
    unsigned long background_ = 0;
    wxRect backgroundRect_;
    // The frame is composed here, then copied to the window in one go.
    unsigned long backBuffer_ = 0;
    unsigned long backPicture_ = 0;
    wxSize bufferSize_;

    unsigned long source_ = 0;
    // The source was on screen when its image was first asked for: its own
    // area of a new snapshot shows it, not what lies beneath it.
    bool sourceWasShown_ = false;
    wxRect sourceRect_;
    wxRect destination_;
    int opacity_ = 0;
};

} // namespace platform
