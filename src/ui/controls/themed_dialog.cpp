/*
 * Gives dialogs themed colours and a shared rule for Enter and Esc. OnCharHook gathers the focus
 * state into a DialogKeyFocus, dialogKeyAction decides from that and the key code alone, and
 * OnCharHook then carries out the decision. SetDefaultButton provides the button that Enter falls
 * back on.
 */
#include "ui/controls/themed_dialog.h"

#include <cstdint>

#include <wx/toplevel.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "platform/gtk/title_bar_attributes.h"
#include "platform/gtk/user_input_time.h"
#include "ui/controls/scaled_accent.h"
#include "ui/controls/themed_button.h"

namespace ui {
namespace {

// These have to equal the toolkit's key codes, as OnCharHook passes GetKeyCode() on unchanged.
constexpr int kKeyReturn = 13;
constexpr int kKeyNumpadEnter = 370;
constexpr int kKeyEscape = 27;

} // namespace

DialogKeyAction dialogKeyAction(int keyCode, const DialogKeyFocus& focus)
{
    if (!focus.inDialog)
        return DialogKeyAction::Skip;
    if (keyCode == kKeyReturn || keyCode == kKeyNumpadEnter) {
        // A focused button that is disabled does not hand Enter to the default button: the key is
        // skipped even when the default one is usable.
        if (focus.onButton)
            return focus.focusedButtonUsable ? DialogKeyAction::ClickFocusedButton : DialogKeyAction::Skip;
        return focus.defaultButtonUsable ? DialogKeyAction::ClickDefaultButton : DialogKeyAction::Skip;
    }
    if (keyCode == kKeyEscape)
        return DialogKeyAction::Cancel;
    return DialogKeyAction::Skip;
}

ThemedDialog::ThemedDialog(wxWindow* parent, const wxString& title, long style)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style, "dialog")
{
    Bind(wxEVT_CHAR_HOOK, &ThemedDialog::OnCharHook, this);
}

ThemedDialog::~ThemedDialog() = default;

void ThemedDialog::ApplyTheme()
{
    const appearance::Theme* theme = appearance::currentTheme();
    if (!theme)
        return;
    SetBackgroundColour(theme->dialogBackground());
    SetForegroundColour(theme->text());
    ApplyTitleBarColours(*theme);
    Refresh();
}

wxColour ThemedDialog::GetAccentColour()
{
    return scaledAccent();
}

void ThemedDialog::SetDefaultButton(ThemedButton* button)
{
    // Stored before the null check, so passing null clears the default button and leaves the focus
    // alone.
    defaultButton_ = button;
    if (!button)
        return;
    button->SetPrimary(1);
    button->SetFocus();
    // The toolkit handles queued input before queued calls: a click or key
    // that came first (a list opened, a field chosen) keeps its focus.
    const std::uint32_t inputBefore = platform::lastUserInputTime();
    // The button is read from the member when the call runs, not captured: if the default was
    // replaced meanwhile the new one gets the focus, and if it was cleared nothing happens. Equal
    // input times mean no input came between; 5000 before and 5200 now would leave the focus where
    // it is.
    CallAfter([this, inputBefore] {
        if (defaultButton_ && platform::lastUserInputTime() == inputBefore)
            defaultButton_->SetFocus();
    });
}

void ThemedDialog::ApplyTitleBarColours(const appearance::Theme& theme)
{
    const std::uint32_t background = platform::titleBarColourValue(theme.dialogBackground());
    const std::uint32_t text = platform::titleBarColourValue(theme.text());
    platform::setTitleBarAttribute(this, platform::kTitleBarDarkMode, theme.isDark() ? 1u : 0u);
    // Caption and border share the dialog's background, so the title bar blends into the window.
    platform::setTitleBarAttribute(this, platform::kTitleBarCaptionColour, background);
    platform::setTitleBarAttribute(this, platform::kTitleBarTextColour, text);
    platform::setTitleBarAttribute(this, platform::kTitleBarBorderColour, background);
}

void ThemedDialog::OnCharHook(wxKeyEvent& event)
{
    wxWindow* focused = wxWindow::FindFocus();
    DialogKeyFocus focus;
    // FindFocus may return null or a window of another top-level window; both leave inDialog
    // false, and each key is then skipped.
    focus.inDialog = focused && wxGetTopLevelParent(focused) == this;
    auto* focusedButton = focus.inDialog ? dynamic_cast<ThemedButton*>(focused) : nullptr;
    focus.onButton = focusedButton != nullptr;
    focus.focusedButtonUsable = focusedButton && focusedButton->IsEnabled();
    focus.defaultButtonUsable = defaultButton_ && defaultButton_->IsEnabled();

    switch (dialogKeyAction(event.GetKeyCode(), focus)) {
    case DialogKeyAction::ClickFocusedButton:
        // Not null here: this action is chosen only when focusedButtonUsable is set, which
        // requires the pointer. Returning without Skip consumes the key, so the focused control
        // does not act on it as well.
        focusedButton->Click();
        return;
    case DialogKeyAction::ClickDefaultButton:
        defaultButton_->Click();
        return;
    case DialogKeyAction::Cancel:
        // A dialog shown without a modal loop has none to end: close it.
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Close();
        return;
    case DialogKeyAction::Skip:
        break;
    }
    event.Skip();
}

} // namespace ui
