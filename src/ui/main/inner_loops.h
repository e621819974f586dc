#pragma once

#include <functional>
#include <memory>
#include <vector>

class wxDialog;
class wxMenu;
class wxModalDialogHook;
class wxTimer;

namespace ui {

// The event loops that run on top of the main loop on the GUI thread: every
// modal dialog, message box and file chooser (each runs through ShowModal)
// and the notification-area icon's popup menu. A window that such a loop
// belongs to lives on the stack of the handler that runs it, so the main
// window may go only once none of them is on the stack; a close ends them
// first. One for the process, used on the GUI thread only.
class InnerLoops {
public:
    static InnerLoops& Get();

    // Follows every ShowModal from now until StopWatching. The application
    // starts it first thing, so that a hook registered later (a test's) is
    // asked first and one that answers a dialog unshown is never counted.
    void StartWatching();
    void StopWatching();

    // An inner loop is on the stack now.
    bool Running() const { return !loops.empty(); }
    // A new inner loop is not to start now (see EndAll and RefuseFromNowOn).
    bool RefusesNew() const { return refuseForGood || ending; }

    // Ends every inner loop, innermost first, each as its own Cancel would,
    // and runs `then` from the main loop once the last has returned (queued
    // at once when none runs). Until then a new modal dialog is not shown: its
    // ShowModal gives wxID_CANCEL. A later call replaces `then`.
    void EndAll(std::function<void()> then);
    // From now on no modal dialog is shown at all and a popup menu ends as
    // soon as it opens: the program is on its way out.
    void RefuseFromNowOn();

    // Held on the stack around a popup menu's loop (shown only when
    // RefusesNew is false).
    class MenuLoop {
    public:
        explicit MenuLoop(wxMenu* menu);
        ~MenuLoop();
        MenuLoop(const MenuLoop&) = delete;
        MenuLoop& operator=(const MenuLoop&) = delete;

    private:
        wxMenu* menu;
    };

private:
    class DialogHook;
    struct Loop {
        wxDialog* dialog = nullptr;
        wxMenu* menu = nullptr;
    };

    InnerLoops();
    ~InnerLoops();

    // Enter and Exit of a loop, from the hook and from MenuLoop.
    void Entered(const Loop& loop);
    void Returned(const void* owner);
    // Asks the innermost loop to end; the next one is asked when it returned.
    void EndInnermost();
    void Finish();

    std::vector<Loop> loops;
    bool ending = false;
    bool refuseForGood = false;
    std::function<void()> afterEnding;
    std::unique_ptr<DialogHook> hook;
    // Asks again while loops remain: a loop can be busy when first asked
    // (a chooser's own confirmation) and miss it.
    std::unique_ptr<wxTimer> retry;
};

} // namespace ui
