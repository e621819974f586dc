#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include "platform/gtk/zoom_overlay.h"

class wxWindow;

namespace ui {

// Animates a top-level window growing out of a small screen rectangle
// (opening) or shrinking back into it (closing). The window itself never
// moves: it is cloaked while a scaled, fading image of it is drawn on a
// click-through overlay covering both rectangles; at the end the overlay
// goes and the window is uncloaked where it stands.
class WinZoomTransition : public wxEvtHandler {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    WinZoomTransition();
    // Tests hand in their own overlay and clock.
    WinZoomTransition(std::unique_ptr<platform::ZoomOverlay> overlay, Clock clock);
    ~WinZoomTransition() override;
    WinZoomTransition(const WinZoomTransition&) = delete;
    WinZoomTransition& operator=(const WinZoomTransition&) = delete;

    // Starts (or, for the window already animated, turns around) a
    // transition of `window` from or to `anchor` (screen pixels) in
    // `direction` (kZoomOpening, kZoomClosing); `completion` runs once when
    // it completes. Without anything to animate the completion runs at once.
    void Start(wxWindow* window, const wxRect& anchor, int direction, std::function<void()> completion);
    // Ends the transition at once: the completion is dropped unrun, the
    // window uncloaked, the overlay hidden.
    void Finish();
    bool IsClosing() const;

protected:
    void OnTick(wxTimerEvent& event);
    // False when the window's image was lost.
    bool UpdateThumbnail(double eased);
    void SetCloaked(bool on);
    void UnregisterThumbnail();
    // The window is shown or hidden at once instead: the completion runs
    // after everything is put back.
    void CompleteWithoutAnimation();

    wxTimer timer{this};
    int direction = 0;
    std::function<void()> onFinished;
    double progress = 0.0;
    double startProgress = 0.0;
    std::chrono::steady_clock::time_point startTime;
    wxRect fromRect;
    wxRect toRect;
    wxRect boundsRect;
    platform::ZoomWindowId target = 0;
    std::unique_ptr<platform::ZoomOverlay> overlay;
    bool thumbnail = false;
    bool cloaked = false;
    Clock clock;
    // Expires with the transition: a completion may destroy the owner.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace ui
