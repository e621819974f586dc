#pragma once

#include <functional>

class wxWindow;

namespace platform {

// Runs `callback` once, when the top-level window is first mapped: by then
// the window manager has placed it after its own policy, and a position
// asked for from now on is honoured. False, and never run, for a window
// that is no native top-level window or is mapped already.
bool callOnFirstMap(wxWindow* window, std::function<void()> callback);

} // namespace platform
