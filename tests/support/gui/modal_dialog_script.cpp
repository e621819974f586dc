/*
 * Answers modal dialogs from a queue of scripted steps. Enter records the dialog and takes the
 * next step, then either returns its answer at once or lets the dialog open under a watchdog with
 * the action queued. Exit stops that watchdog and completes the record with the real return code.
 */
#include "support/gui/modal_dialog_script.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "ui/controls/themed_button.h"

namespace testsupport {
namespace {

wxString messageOf(wxDialog& dialog)
{
    wxString text;
    if (auto* native = dynamic_cast<wxMessageDialogBase*>(&dialog))
        text = native->GetMessage();
    else if (auto* label = dynamic_cast<wxStaticText*>(dialog.FindWindowByName("staticText", &dialog)))
        text = label->GetLabel();
    text.Replace("\n", " ");
    return text;
}

void collectButtons(wxWindow& window, std::vector<int>& ids)
{
    for (wxWindow* child : window.GetChildren()) {
        if (dynamic_cast<ui::ThemedButton*>(child) || dynamic_cast<wxButton*>(child))
            ids.push_back(child->GetId());
        // Buttons of a nested top-level window belong to that window, not to this dialog.
        if (!child->IsTopLevel())
            collectButtons(*child, ids);
    }
}

} // namespace

ModalDialogScript::ModalDialogScript()
    : defaultAnswer(wxID_CANCEL)
{
}

ModalDialogScript::~ModalDialogScript() = default;

void ModalDialogScript::answer(int id)
{
    script_.push_back({id, {}});
}

void ModalDialogScript::interact(Action action)
{
    // wxID_NONE marks a step that shows the dialog; the same value returned from Enter tells the
    // toolkit to go on and show it.
    script_.push_back({wxID_NONE, std::move(action)});
}

void ModalDialogScript::clear()
{
    script_.clear();
    dialogs_.clear();
}

int ModalDialogScript::Enter(wxDialog* dialog)
{
    ShownDialog record;
    record.title = dialog->GetTitle();
    record.text = messageOf(*dialog);
    collectButtons(*dialog, record.buttons);

    // With an empty queue the default answer applies. Setting that to wxID_NONE would show the
    // dialog with no action, leaving the watchdog to end it.
    Step step{defaultAnswer, {}};
    if (!script_.empty()) {
        step = std::move(script_.front());
        script_.pop_front();
    }
    if (step.answer != wxID_NONE) {
        record.result = step.answer;
        dialogs_.push_back(std::move(record));
        return step.answer;
    }

    record.shown = true;
    dialogs_.push_back(std::move(record));
    // Kept as an index because a dialog opened from inside this one appends to dialogs_, which can
    // move the records.
    Open open{dialogs_.size() - 1, std::make_unique<wxTimer>()};
    open.watchdog->Bind(wxEVT_TIMER, [dialog](wxTimerEvent&) {
        ADD_FAILURE() << "modal dialog \"" << dialog->GetTitle().utf8_string()
                      << "\" was still open when the watchdog ran out";
        dialog->EndModal(wxID_ABORT);
    });
    open.watchdog->StartOnce(watchdogMs);
    open_[dialog] = std::move(open);
    // Runs inside the dialog's own modal loop, once it is up.
    Action action = std::move(step.action);
    // The action is captured by value, since the step is gone by the time the queued call runs.
    dialog->CallAfter([dialog, action] {
        if (action)
            action(*dialog);
    });
    return wxID_NONE;
}

void ModalDialogScript::Exit(wxDialog* dialog)
{
    const auto found = open_.find(dialog);
    if (found == open_.end())
        return;
    found->second.watchdog->Stop();
    // The record may be gone if clear() ran while the dialog was open.
    if (found->second.record < dialogs_.size())
        dialogs_[found->second.record].result = dialog->GetReturnCode();
    open_.erase(found);
}

ModalDialogScript& modalDialogs()
{
    static ModalDialogScript script;
    return script;
}

void installModalDialogScript()
{
    modalDialogs().Register();
}

} // namespace testsupport
