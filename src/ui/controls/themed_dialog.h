#pragma once

#include <wx/dialog.h>

namespace appearance {
class Theme;
}

namespace ui {

class ThemedButton;

// What the dialog does with a key that reached its char hook.
enum class DialogKeyAction {
    Skip,               // let the toolkit process the key as usual
    ClickFocusedButton, // Enter on a focused themed button
    ClickDefaultButton, // Enter anywhere else
    Cancel,             // Esc: end the dialog with wxID_CANCEL
};

// Where the keyboard focus is when a key arrives.
struct DialogKeyFocus {
    bool inDialog = false;        // some window has the focus and its top-level window is the dialog
    bool onButton = false;        // that window is a ThemedButton
    bool focusedButtonUsable = false; // ... and it is enabled with all its parents
    bool defaultButtonUsable = false; // a default button was set and is enabled with all its parents
};

// The Enter/Esc rule of every dialog: Return (13) and keypad Enter (370)
// activate the focused themed button, else the default button, when that
// one is usable; Esc (27) cancels; everything else, and every key while the
// focus is outside the dialog, is skipped. Modifiers are not looked at.
DialogKeyAction dialogKeyAction(int keyCode, const DialogKeyFocus& focus);

// The base of every dialog: the current theme's colours (also for the title
// bar), Enter activating the focused or the default button, Esc cancelling.
// Subclasses build their controls, then call ApplyTheme and SetDefaultButton.
class ThemedDialog : public wxDialog {
public:
    // style: wxDEFAULT_DIALOG_STYLE, optionally | wxRESIZE_BORDER.
    ThemedDialog(wxWindow* parent, const wxString& title, long style = wxDEFAULT_DIALOG_STYLE);
    ~ThemedDialog() override;

    // Background dialogBackground, foreground text, title-bar colours, repaint.
    // Subclasses extend it for their own labels, panels and controls.
    virtual void ApplyTheme();

    // The current theme's accent, saturation-scaled; needs no dialog.
    static wxColour GetAccentColour();

    // Stores the button Enter activates when the focus is not on a push
    // button; when not null also makes it primary and gives it the focus
    // (again once pending events have run, so it wins over the focus the
    // toolkit sets while the dialog is first shown, though not over a click
    // or key of the user's that came in the meantime).
    void SetDefaultButton(ThemedButton* button);
    ThemedButton* GetDefaultButton() const { return defaultButton_; }

    // Dark flag, caption, text and border colour of the title bar.
    void ApplyTitleBarColours(const appearance::Theme& theme);

protected:
    void OnCharHook(wxKeyEvent& event);

private:
    ThemedButton* defaultButton_ = nullptr;
};

} // namespace ui
