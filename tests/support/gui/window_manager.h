#pragma once

// A real window manager (openbox) on the test's own display, for tests of
// what only a managed window does: frames, maximising, minimising,
// workspaces. Xvfb alone has none.

#include <sys/types.h>

#include <string>

class wxWindow;

namespace testsupport {

// The full path of `program` on $PATH, empty when it is not there.
std::string findOnPath(const std::string& program);

// openbox on this process's display for the object's lifetime; its
// settings and cache folders in `home` (a test's scratch folder).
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

} // namespace testsupport
