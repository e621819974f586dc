/*
 * Puts form dialogs together from windows that are created in one place and coloured in another.
 * FormBuilder stacks cards and button rows in the dialog's column sizer, so the order of its calls
 * is the order on screen. The windows it makes go into the caller's FormParts, and
 * FormParts::ApplyTheme later colours them by kind, so it has to run after they are made.
 * finishFormLayout comes after the content, because it measures it.
 */
#include "ui/dialogs/form_builder.h"

#include <algorithm>

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "appearance/headline_fonts.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/themed_button.h"
#include "ui/controls/themed_dialog.h"

namespace ui {
namespace {

// All of these are in DIP and pass through FromDIP before they reach a sizer.
constexpr int kSideMarginDip = 18;
constexpr int kAboveHeadingDip = 14;
constexpr int kHeadingToCardDip = 6;
constexpr int kCardPaddingDip = 10;
constexpr int kGridColumnGapDip = 10;
constexpr int kGridRowGapDip = 8;
constexpr int kButtonRowMarginDip = 16;
constexpr int kButtonGapDip = 8;

} // namespace

// The lists hold plain pointers to windows owned by their parents, so this may only run while
// those windows exist. Without a current theme nothing is changed, buttons included.
void FormParts::ApplyTheme() const
{
    const appearance::Theme* theme = appearance::currentTheme();
    if (!theme)
        return;
    for (wxPanel* card : cards)
        card->SetBackgroundColour(theme->surface());
    const wxColour accent = ThemedDialog::GetAccentColour();
    for (wxStaticText* heading : headings)
        heading->SetForegroundColour(accent);
    for (wxStaticText* label : labels)
        label->SetForegroundColour(theme->mutedText());
    for (wxTextCtrl* field : textFields) {
        field->SetBackgroundColour(theme->neutral());
        field->SetForegroundColour(theme->text());
    }
    for (ThemedButton* button : buttons)
        button->ApplyTheme();
}

FormBuilder::FormBuilder(wxDialog& dialog, FormParts& parts)
    : dialog_(dialog)
    , parts_(parts)
    , column_(new wxBoxSizer(wxVERTICAL))
{
    // The dialog takes ownership of the sizer and deletes one it had before. column_ stays valid
    // only as long as the dialog keeps this sizer.
    dialog_.SetSizer(column_);
}

// The heading and the card are siblings, both children of the dialog. Controls for the card's grid
// must be created with the card as their parent.
wxPanel* FormBuilder::AddCard(const wxString& heading, int proportion)
{
    auto* title = new wxStaticText(&dialog_, wxID_ANY, heading);
    title->SetFont(appearance::headlineFont(8, 700));
    parts_.headings.push_back(title);
    auto* card = new wxPanel(&dialog_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    parts_.cards.push_back(card);

    const int side = dialog_.FromDIP(kSideMarginDip);
    column_->AddSpacer(dialog_.FromDIP(kAboveHeadingDip));
    column_->Add(title, 0, wxLEFT | wxRIGHT, side);
    column_->AddSpacer(dialog_.FromDIP(kHeadingToCardDip));
    column_->Add(card, proportion, wxEXPAND | wxLEFT | wxRIGHT, side);
    return card;
}

wxFlexGridSizer* FormBuilder::AddFieldGrid(wxPanel* card)
{
    auto* grid = new wxFlexGridSizer(2, card->FromDIP(wxSize(kGridColumnGapDip, kGridRowGapDip)));
    // Column 0 stays as wide as its widest label, and column 1 takes the width that is left.
    grid->AddGrowableCol(1, 1);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(grid, 1, wxEXPAND | wxALL, card->FromDIP(kCardPaddingDip));
    card->SetSizer(box);
    return grid;
}

wxStaticText* FormBuilder::AddField(wxFlexGridSizer* grid, wxWindow* card, const wxString& label, wxWindow* control,
                                    bool stretch)
{
    wxStaticText* text = MakeLabel(card, label);
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    // The two flags belong to different enums, and the casts give the conditional one plain type.
    // wxEXPAND fills the whole cell, so a stretched control also becomes as tall as its row.
    grid->Add(control, 0, stretch ? static_cast<int>(wxEXPAND) : static_cast<int>(wxALIGN_CENTER_VERTICAL));
    return text;
}

wxStaticText* FormBuilder::MakeLabel(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    parts_.labels.push_back(label);
    return label;
}

wxStaticText* FormBuilder::MakeNote(wxWindow* parent, const wxString& text, const wxFont& font)
{
    // Going through MakeLabel registers the note with the labels, which is how it gets the muted
    // colour.
    wxStaticText* note = MakeLabel(parent, text);
    if (font.IsOk())
        note->SetFont(font);
    return note;
}

// A hint 120 pixels wide needs 128 where 8 DIP are 8 pixels; the 8 covers both sides together.
int hintWidth(const wxWindow& window, const wxString& hint)
{
    int width = 0;
    window.GetTextExtent(hint, &width, nullptr);
    // The entry's own padding on both sides.
    return width + window.FromDIP(8);
}

wxTextCtrl* FormBuilder::MakeTextField(wxWindow* parent, const wxString& hint, bool readOnly)
{
    long style = wxBORDER_NONE;
    if (readOnly)
        style |= wxTE_READONLY;
    auto* field = new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, style);
    if (!hint.empty()) {
        field->SetHint(hint);
        // A longer translation of the hint widens the form rather than being cut.
        field->SetMinSize(wxSize(hintWidth(*field, hint), -1));
    }
    parts_.textFields.push_back(field);
    return field;
}

ThemedButton* FormBuilder::MakeButton(wxWindow* parent, wxWindowID id, const wxString& label, int primary)
{
    auto* button = new ThemedButton(parent, id, label, primary);
    parts_.buttons.push_back(button);
    return button;
}

void FormBuilder::AddButtonRow(const std::vector<ThemedButton*>& row)
{
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    for (std::size_t i = 0; i < row.size(); ++i) {
        // The gap goes before each button but the first, so three buttons get two gaps. An empty
        // row adds just the margins.
        if (i > 0)
            line->AddSpacer(dialog_.FromDIP(kButtonGapDip));
        line->Add(row[i], 0, wxALIGN_CENTER_VERTICAL);
    }
    const int margin = dialog_.FromDIP(kButtonRowMarginDip);
    column_->AddSpacer(margin);
    column_->Add(line, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, dialog_.FromDIP(kSideMarginDip));
    column_->AddSpacer(margin);
}

wxString trimmedText(wxString text)
{
    // The parameter is a copy, so the caller's string keeps its white space. Trim(true) cuts the
    // right end, Trim(false) the left.
    return text.Trim(true).Trim(false);
}

// The second focus is queued on the top-level window, so it still runs if `window` is destroyed
// first and then finds the weak reference empty.
void focusAfterDefaultButton(wxWindow* window)
{
    window->SetFocus();
    wxWindow* top = wxGetTopLevelParent(window);
    if (!top)
        return;
    // The window may have gone with its dialog's children meanwhile.
    top->CallAfter([field = wxWeakRef<wxWindow>(window)] {
        if (field)
            field->SetFocus();
    });
}

void finishFormLayout(wxDialog& dialog, int minWidthDip)
{
    if (wxSizer* sizer = dialog.GetSizer())
        sizer->SetSizeHints(&dialog);
    dialog.Fit();
    const wxSize fitted = dialog.GetSize();
    // Only a form that fits in less is widened: with a minimum of 420 pixels, a fitted width of
    // 380 becomes 420 and one of 500 stays.
    const int width = std::max(fitted.x, dialog.FromDIP(minWidthDip));
    if (width != fitted.x)
        dialog.SetSize(width, fitted.y);
    // Centring depends on the final size, so it comes last.
    dialog.CentreOnParent(wxBOTH);
}

} // namespace ui
