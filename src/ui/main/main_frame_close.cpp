// The main frame's close: the one path of every close, whether the close
// box, the notification-area menu's Exit, a termination signal or the end
// of the session asked for it. A close that may be refused asks its question
// from the main loop only; one that may not ends every other loop first. The
// frame goes only once no inner loop is on the stack, since the windows of
// those loops live on the stacks of their handlers.
#include "ui/main/main_frame.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "core/app_config.h"
#include "platform/gtk/inner_loop_end.h"
#include "scan/scan_scheduler.h"
#include "ui/controls/message_dialog.h"
#include "ui/main/inner_loops.h"

void MainFrame::OnClose(wxCloseEvent& event)
{
    // Stopped and on its way out already: nothing is stopped or destroyed twice.
    if (closeWentAhead)
        return;
    ui::InnerLoops& loops = ui::InnerLoops::Get();
    if (!event.CanVeto()) {
        closeForced = true;
        loops.RefuseFromNowOn();
    }

    if (quitQuestionOpen) {
        // The question of the first request decides; one that cannot wait
        // ends that question (and whatever runs above it), and the first
        // request then goes ahead alone.
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
        closeForcedWhileAsking = true;
        loops.EndAll({});
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal() && dialog->GetParent() == this)
                dialog->EndModal(wxID_CANCEL);
        return;
    }

    if (loops.Running()) {
        // Neither asked nor done from inside another loop: those loops end
        // first, as their Cancel would, and the close comes again from the
        // main loop.
        if (event.CanVeto())
            event.Veto();
        wxWeakRef<MainFrame> frame(this);
        loops.EndAll([frame] {
            if (frame)
                frame->Close(frame->closeForced);
        });
        return;
    }

    if (event.CanVeto() && !closeForced) {
        quitQuestionOpen = true;
        const bool yes = ui::MessageDialog::AskQuestion(this, _("Quit Tallowbrook"),
                                                        _("Are you sure you want to quit Tallowbrook?"));
        quitQuestionOpen = false;
        if (!yes && !closeForcedWhileAsking) {
            event.Veto();
            return;
        }
    }
    closeWentAhead = true;
    loops.RefuseFromNowOn();

    if (config) {
        // GTK restores a maximized window only later, so the rectangle kept
        // while it was last normal is the one to store.
        config->setWindowGeometry(normalRect.GetPosition(), normalRect.GetSize(), IsMaximized());
    }
    // Off the screen before the stop below, which may wait for a probe's
    // time-out; the icon goes with the window.
    Hide();
    RemoveTrayIcon();
    platform::flushDisplay();
    // No scheduler thread may queue an event to the frame once it is gone.
    if (scheduler)
        scheduler->stop();
    // A hidden frame gets no events, and its deletion waits for an idle turn.
    Destroy();
    wxWakeUpIdle();
}
