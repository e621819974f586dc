#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>

#include "ui/controls/themed_dialog.h"

namespace ui {

// The themed message box: a painted icon of the kind, the message wrapped at
// 320 DIP, and OK (or Yes and No for a question). Use the static functions;
// title and message come translated from the caller.
class MessageDialog : public ThemedDialog {
public:
    enum Kind : int {
        Info = 0,
        Warning = 1,
        Error = 2,
        Question = 3,
    };

    static void ShowInfo(wxWindow* parent, const wxString& title, const wxString& message);
    static void ShowWarning(wxWindow* parent, const wxString& title, const wxString& message);
    static void ShowError(wxWindow* parent, const wxString& title, const wxString& message);
    // True only when the user answered Yes; No, Esc and the close box say false.
    // No is the default button.
    static bool AskQuestion(wxWindow* parent, const wxString& title, const wxString& message);

    MessageDialog(wxWindow* parent, const wxString& title, const wxString& message, int kind);

    // The kind's icon, `size` DIP square at `scale` (below 1 counts as 1) on
    // `background`, in the current theme and appearance settings.
    static wxBitmap RenderIcon(int kind, int size, double scale, const wxColour& background);
    // Warning: the theme's warning colour; Error: its error colour; every
    // other kind the saturation-scaled accent.
    static wxColour GetKindColour(int kind);
};

} // namespace ui
