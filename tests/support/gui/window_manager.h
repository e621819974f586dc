#pragma once

// A real window manager on the test's own display, for tests of what only
// a managed window does: frames, maximising, minimising, workspaces. Xvfb
// alone has none. openbox is the usual one; ctwm is one that tells a
// minimise only through the ICCCM's WM_STATE, not through the EWMH's hidden
// state.

#include <sys/types.h>

#include <string>

class wxWindow;

namespace testsupport {

// The full path of `program` on $PATH, empty when it is not there.
std::string findOnPath(const std::string& program);

// The window manager `program` (openbox, or ctwm when its name ends so) on
// this process's display for the object's lifetime; its settings and cache
// folders in `home` (a test's scratch folder).
class WindowManager {
public:
    WindowManager(const std::string& program, const std::string& home);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool IsRunning() const { return running; }

private:
    pid_t pid = -1;
    bool running = false;
};

// Asks the window manager to move the top-level window to workspace
// `index` (0 is the one shown); the manager unmaps a window it moves away.
void moveToWorkspace(wxWindow* topLevel, int index);

// What a window manager without the EWMH hidden state does to a window,
// played by the test on a display where none runs: the ICCCM state it keeps
// on the window (1 normal, 3 iconic; 0 removes it), and the unmap and map.
void setIcccmState(wxWindow* topLevel, long state);
void unmapAsWindowManager(wxWindow* topLevel);
void mapAsWindowManager(wxWindow* topLevel);

} // namespace testsupport
