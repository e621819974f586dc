#pragma once

#include <vector>

#include <wx/string.h>

class wxBoxSizer;
class wxDialog;
class wxFlexGridSizer;
class wxFont;
class wxPanel;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

namespace ui {

class ThemedButton;

// The windows of a form dialog that take their colours by kind.
struct FormParts {
    std::vector<wxPanel*> cards;
    std::vector<wxStaticText*> headings;
    std::vector<wxStaticText*> labels;
    std::vector<wxTextCtrl*> textFields;
    std::vector<ThemedButton*> buttons;

    // Cards on surface, headings in the accent, labels and notes muted,
    // text fields on neutral; ApplyTheme of every button.
    void ApplyTheme() const;
};

// Builds the look the form dialogs share: a column of capital headings over
// borderless cards, muted labels and notes, borderless fields and a centred
// button row, with the margins of that look. Every window it makes is
// registered in `parts`.
class FormBuilder {
public:
    // Gives the dialog its column sizer.
    FormBuilder(wxDialog& dialog, FormParts& parts);

    // A heading (in the headline font) and below it a card that takes
    // `proportion` of the column's extra height.
    wxPanel* AddCard(const wxString& heading, int proportion = 0);

    // A two-column field grid filling the card, 10 DIP inside it.
    wxFlexGridSizer* AddFieldGrid(wxPanel* card);
    // One grid row: a label, vertically centred, and the control, stretched
    // across the column when `stretch`.
    wxStaticText* AddField(wxFlexGridSizer* grid, wxWindow* card, const wxString& label, wxWindow* control,
                           bool stretch);

    wxStaticText* MakeLabel(wxWindow* parent, const wxString& text);
    // A muted note; in `font` when that is valid.
    wxStaticText* MakeNote(wxWindow* parent, const wxString& text, const wxFont& font);
    wxTextCtrl* MakeTextField(wxWindow* parent, const wxString& hint, bool readOnly);
    ThemedButton* MakeButton(wxWindow* parent, wxWindowID id, const wxString& label, int primary = 0);

    // The centred row of dialog buttons (children of the dialog), 8 DIP
    // apart, 16 DIP above and below.
    void AddButtonRow(const std::vector<ThemedButton*>& row);

    wxBoxSizer* Column() const { return column_; }

private:
    wxDialog& dialog_;
    FormParts& parts_;
    wxBoxSizer* column_;
};

// The width a field of `window`'s font needs to show `hint` whole.
int hintWidth(const wxWindow& window, const wxString& hint);

// A field's text with white space trimmed at both ends.
wxString trimmedText(wxString text);

// Focuses `window` now and again once pending events have run, after the
// focus that ThemedDialog::SetDefaultButton gives the default button then.
void focusAfterDefaultButton(wxWindow* window);

// Size hints from the sizer, fitted, widened to `minWidthDip` keeping the
// fitted height, centred on the parent.
void finishFormLayout(wxDialog& dialog, int minWidthDip);

} // namespace ui
