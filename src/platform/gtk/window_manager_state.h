#pragma once

#include <functional>
#include <memory>
#include <optional>

class wxWindow;

namespace platform {

// Whether the window manager itself holds the top-level window `topLevel`
// minimised: by the EWMH hidden state where the manager keeps that state,
// else by the ICCCM iconic state. Under a manager without the hidden state
// GTK takes every unmap of a shown window for a minimise, also the unmap of
// a window on a workspace left by the user; the manager's own state tells
// the two apart. Nullopt when no manager says (none runs, the window is not
// managed, or the display is no X display).
std::optional<bool> windowManagerMinimised(wxWindow* topLevel);

// Runs `changed` each time the window manager rewrites the state it keeps
// on `topLevel`'s window (_NET_WM_STATE or WM_STATE): a manager may mark a
// window minimised only after the toolkit reported the unmap. The top-level
// must outlive the watch (its own member does).
class WindowManagerStateWatch {
public:
    WindowManagerStateWatch(wxWindow* topLevel, std::function<void()> changed);
    ~WindowManagerStateWatch();
    WindowManagerStateWatch(const WindowManagerStateWatch&) = delete;
    WindowManagerStateWatch& operator=(const WindowManagerStateWatch&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
