#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/modalhook.h>
#include <wx/string.h>

class wxDialog;
class wxTimer;

namespace testsupport {

// One modal dialog that was opened while a test ran.
struct ShownDialog {
    wxString title;
    // The message: a themed message box's text (its "staticText" child), or
    // a toolkit message dialog's message. Line breaks are turned into spaces,
    // so wrapping at the box's width does not show; empty for other dialogs.
    wxString text;
    // Ids of the push buttons (themed or native) in window order.
    std::vector<int> buttons;
    // What ShowModal returned.
    int result = 0;
    // Whether the dialog was really shown (interact) or answered unseen.
    bool shown = false;
};

// The window tests' hook into every ShowModal (a wxModalDialogHook): records
// each modal dialog and answers it as the test scripted, in order. A dialog
// that nothing was scripted for is answered with `defaultAnswer`
// (wxID_CANCEL, which a question box counts as No) without being shown, so
// no dialog can block a headless run.
//
//     auto& dialogs = testsupport::modalDialogs();
//     dialogs.clear();
//     dialogs.answer(wxID_YES);                       // next box: Yes, unseen
//     dialogs.interact([](wxDialog& d) { ... });      // next box: shown for real
//     ... code that opens the boxes ...
//     ASSERT_EQ(dialogs.dialogs().size(), 2u);
//     EXPECT_EQ(dialogs.dialogs()[0].text, "The file could not be read.");
//
// interact: the dialog is shown modally and the action runs inside its modal
// loop once the dialog is up (send it keys and clicks there; it must end the
// dialog). A dialog still open `watchdogMs` later is ended with wxID_ABORT
// and the test fails.
class ModalDialogScript : public wxModalDialogHook {
public:
    using Action = std::function<void(wxDialog&)>;

    ModalDialogScript();
    ~ModalDialogScript() override;

    void answer(int id);
    void interact(Action action);

    const std::vector<ShownDialog>& dialogs() const { return dialogs_; }
    // Steps scripted but not used yet.
    std::size_t pending() const { return script_.size(); }
    // Forgets the record and any unused steps.
    void clear();

    int defaultAnswer;
    int watchdogMs = 10000;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    struct Step {
        int answer;    // wxID_NONE: show and run the action
        Action action;
    };
    struct Open {
        std::size_t record;
        std::unique_ptr<wxTimer> watchdog;
    };

    std::deque<Step> script_;
    std::vector<ShownDialog> dialogs_;
    std::map<wxDialog*, Open> open_;
};

// The hook every window test binary has registered (by the harness's main).
ModalDialogScript& modalDialogs();
// Registers it; called once by the harness before the first test.
void installModalDialogScript();

} // namespace testsupport
