#include "ui/main/inner_loops.h"

#include <algorithm>
#include <utility>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include "platform/gtk/inner_loop_end.h"

namespace ui {
namespace {

constexpr int kRetryMs = 50;

} // namespace

class InnerLoops::DialogHook : public wxModalDialogHook {
public:
    explicit DialogHook(InnerLoops& owner) : owner(owner) {}

protected:
    int Enter(wxDialog* dialog) override
    {
        if (owner.RefusesNew())
            return wxID_CANCEL;
        owner.Entered(Loop{dialog, nullptr});
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override { owner.Returned(dialog); }

private:
    InnerLoops& owner;
};

InnerLoops& InnerLoops::Get()
{
    static InnerLoops loops;
    return loops;
}

InnerLoops::InnerLoops() = default;

InnerLoops::~InnerLoops() = default;

void InnerLoops::StartWatching()
{
    if (hook)
        return;
    hook = std::make_unique<DialogHook>(*this);
    hook->Register();
}

void InnerLoops::StopWatching()
{
    retry.reset();
    hook.reset();
    loops.clear();
    ending = false;
    refuseForGood = false;
    afterEnding = {};
}

void InnerLoops::EndAll(std::function<void()> then)
{
    afterEnding = std::move(then);
    ending = true;
    if (loops.empty()) {
        Finish();
        return;
    }
    // Without the hook (a window test's frame) the timer could outlive the
    // toolkit; the loops end without it there.
    if (!retry && hook) {
        retry = std::make_unique<wxTimer>();
        retry->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { EndInnermost(); });
    }
    if (retry)
        retry->Start(kRetryMs);
    EndInnermost();
}

void InnerLoops::RefuseFromNowOn()
{
    // Only the program watches; a window test's frame that closed leaves
    // nothing behind for the next test.
    if (hook)
        refuseForGood = true;
}

void InnerLoops::Entered(const Loop& loop)
{
    // A file chooser's ShowModal runs the dialog's own: one loop, entered
    // twice; the first return is the loop's.
    if (loop.dialog && std::any_of(loops.begin(), loops.end(), [&](const Loop& on) { return on.dialog == loop.dialog; }))
        return;
    loops.push_back(loop);
}

void InnerLoops::Returned(const void* owner)
{
    const auto found = std::find_if(loops.rbegin(), loops.rend(), [owner](const Loop& loop) {
        return loop.dialog == owner || loop.menu == owner;
    });
    if (found == loops.rend())
        return;
    loops.erase(std::next(found).base());
    if (!ending)
        return;
    if (loops.empty())
        Finish();
    else
        EndInnermost();
}

void InnerLoops::EndInnermost()
{
    if (loops.empty())
        return;
    const Loop& innermost = loops.back();
    if (innermost.menu) {
        platform::cancelPopupMenu(innermost.menu);
    } else if (dynamic_cast<wxFileDialog*>(innermost.dialog)) {
        platform::cancelFileChooser(innermost.dialog);
    } else if (innermost.dialog->IsModal()) {
        // Not modal any more: ended already, and its handler still runs.
        innermost.dialog->EndModal(wxID_CANCEL);
    }
}

void InnerLoops::Finish()
{
    ending = false;
    if (retry)
        retry->Stop();
    std::function<void()> then = std::exchange(afterEnding, {});
    // Queued, so that it runs once the handlers that ran the loops have
    // returned to the main loop.
    if (then && wxTheApp)
        wxTheApp->CallAfter([then] { then(); });
}

InnerLoops::MenuLoop::MenuLoop(wxMenu* menu) : menu(menu)
{
    InnerLoops::Get().Entered(Loop{nullptr, menu});
}

InnerLoops::MenuLoop::~MenuLoop()
{
    InnerLoops::Get().Returned(menu);
}

} // namespace ui
