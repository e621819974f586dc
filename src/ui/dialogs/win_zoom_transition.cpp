#include "ui/dialogs/win_zoom_transition.h"

#include <algorithm>
#include <utility>

#include <wx/window.h>

#include "ui/dialogs/zoom_progress.h"

namespace ui {

WinZoomTransition::WinZoomTransition()
    : WinZoomTransition(platform::makeZoomOverlay(), &std::chrono::steady_clock::now)
{
}

WinZoomTransition::WinZoomTransition(std::unique_ptr<platform::ZoomOverlay> overlayWindow, Clock clockSource)
    : overlay(std::move(overlayWindow))
    , clock(std::move(clockSource))
{
    Bind(wxEVT_TIMER, &WinZoomTransition::OnTick, this, timer.GetId());
}

WinZoomTransition::~WinZoomTransition()
{
    alive.reset();
    timer.Stop();
    UnregisterThumbnail();
    // The overlay window goes with its object; the target is not uncloaked,
    // it dies with its owner.
}

void WinZoomTransition::Start(wxWindow* window, const wxRect& anchor, int newDirection,
                              std::function<void()> completion)
{
    const platform::ZoomWindowId handle = window && overlay ? overlay->NativeWindow(window) : 0;
    // A top-level window's position is in screen pixels already, and known
    // before the window is first shown (when it cannot be asked for its
    // screen position).
    wxRect windowRect;
    if (window)
        windowRect = window->IsTopLevel() ? window->GetRect() : window->GetScreenRect();

    if (target && target != handle)
        Finish();
    if (!handle || windowRect.IsEmpty() || anchor.IsEmpty()) {
        Finish();
        if (completion)
            completion();
        return;
    }

    target = handle;
    fromRect = anchor;
    toRect = windowRect;
    direction = newDirection;
    onFinished = std::move(completion);
    if (!timer.IsRunning())
        progress = direction == kZoomClosing ? 1.0 : 0.0;
    startProgress = progress;
    startTime = clock();

    if (overlay->CreateOverlay() && !thumbnail)
        thumbnail = overlay->RegisterThumbnail(target);
    if (!thumbnail) {
        CompleteWithoutAnimation();
        return;
    }
    SetCloaked(true);
    boundsRect = fromRect + toRect; // the union; wxRect::Union would change fromRect
    if (!UpdateThumbnail(easeOutCubic(progress))) {
        CompleteWithoutAnimation();
        return;
    }
    overlay->ShowOverlay(boundsRect);
    if (!timer.IsRunning())
        timer.Start(kZoomTickMs, wxTIMER_CONTINUOUS);
}

void WinZoomTransition::Finish()
{
    timer.Stop();
    onFinished = nullptr;
    SetCloaked(false);
    UnregisterThumbnail();
    if (overlay)
        overlay->HideOverlay();
    target = 0;
    // The flag belongs to the forgotten window: a failed uncloak must not
    // keep the next window from being cloaked.
    cloaked = false;
}

bool WinZoomTransition::IsClosing() const
{
    return timer.IsRunning() && direction == kZoomClosing;
}

void WinZoomTransition::OnTick(wxTimerEvent&)
{
    const double elapsed = std::max(0.0, std::chrono::duration<double, std::milli>(clock() - startTime).count());
    progress = zoomProgressAt(direction, startProgress, elapsed);
    if (!UpdateThumbnail(easeOutCubic(progress))) {
        CompleteWithoutAnimation();
        return;
    }
    if (!zoomReachedEnd(direction, progress))
        return;

    timer.Stop();
    std::function<void()> finished = std::move(onFinished);
    onFinished = nullptr;
    const std::weak_ptr<bool> stillAlive = alive;
    // Runs while the window is still cloaked and the overlay shows the last
    // frame, so a closing window is hidden before it is uncloaked.
    if (finished)
        finished();
    if (stillAlive.expired())
        return;
    Finish();
}

bool WinZoomTransition::UpdateThumbnail(double eased)
{
    if (!thumbnail)
        return true;
    const ZoomFrame frame = zoomFrameAt(fromRect, toRect, boundsRect, eased);
    return overlay->UpdateThumbnail(frame.destination, frame.opacity);
}

void WinZoomTransition::SetCloaked(bool on)
{
    if (!target || on == cloaked || !overlay)
        return;
    if (overlay->SetCloaked(target, on))
        cloaked = on;
}

void WinZoomTransition::UnregisterThumbnail()
{
    if (!thumbnail)
        return;
    overlay->UnregisterThumbnail();
    thumbnail = false;
}

void WinZoomTransition::CompleteWithoutAnimation()
{
    std::function<void()> finished = std::move(onFinished);
    onFinished = nullptr;
    Finish();
    if (finished)
        finished();
}

} // namespace ui
