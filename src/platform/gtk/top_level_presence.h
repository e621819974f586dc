#pragma once

#include <functional>
#include <memory>

class wxWindow;

namespace platform {

// Follows whether a window's top-level window is on the screen: mapped (a
// window manager unmaps the windows of other workspaces), not minimised and
// not wholly covered, as the X server and the window manager report it to
// GTK. The toolkit tells a child none of this: a child of a minimised frame
// is still "shown".
class TopLevelPresence {
public:
    // Watches `window`'s top-level window; `changed` runs with the new value
    // each time it changes. The top-level must outlive the watch (a child
    // window's member does).
    TopLevelPresence(wxWindow* window, std::function<void(bool onScreen)> changed);
    ~TopLevelPresence();
    TopLevelPresence(const TopLevelPresence&) = delete;
    TopLevelPresence& operator=(const TopLevelPresence&) = delete;

    bool IsOnScreen() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
