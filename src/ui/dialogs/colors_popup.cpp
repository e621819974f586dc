/*
 * Builds a popup whose controls start from the current appearance state and write straight back to
 * it. Each control has one handler, which stores the new value through the appearance functions
 * and ends in the owner's change callback, so the callback can read the new state. The theme list
 * also recolours the popup itself through ApplyTheme. The dismiss callback is reached through the
 * OnDismiss override, which HidePopup does not go through.
 */
#include "ui/dialogs/colors_popup.h"

#include <utility>

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme_registry.h"
#include "ui/controls/themed_check_box.h"
#include "ui/controls/themed_list_box.h"
#include "ui/controls/themed_slider.h"

namespace ui {

namespace {
constexpr int kMaximumSaturation = 11;
} // namespace

ColorsPopup::ColorsPopup(wxWindow* parent)
    : wxPopupTransientWindow(parent, wxBORDER_SIMPLE | wxPU_CONTAINS_CONTROLS)
{
    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");

    const std::size_t themes = appearance::themeCount();
    themeList = new ThemedListBox(panel, static_cast<int>(themes));
    for (std::size_t i = 0; i < themes; ++i) {
        const appearance::Theme* theme = appearance::themeAt(i);
        // A null theme still gets a row, an empty one. Row i must stay theme index i, because the
        // constructor selects a row by theme index and OnThemeSelected hands the row number to
        // selectTheme.
        themeList->Append(theme ? theme->name() : wxString());
    }
    themeList->SetSelection(appearance::currentThemeIndex());

    saturationSlider = new ThemedSlider(panel, appearance::saturationLevel(), kMaximumSaturation);
    bloomCheck = new ThemedCheckBox(panel, _("Visual Bloom"));
    bloomCheck->SetChecked(appearance::bloomEnabled());
    boldBordersCheck = new ThemedCheckBox(panel, _("Bold borders"));
    boldBordersCheck->SetChecked(appearance::boldBordersEnabled());

    auto* grid = new wxFlexGridSizer(2, FromDIP(wxSize(8, 8)));
    grid->AddGrowableCol(1);
    grid->Add(AddLabel(_("Display")), 0, wxTOP, FromDIP(4));
    grid->Add(themeList, 1, wxEXPAND);
    grid->Add(AddLabel(_("Saturation")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(saturationSlider, 1, wxEXPAND);
    // The grid fills row by row, so an empty label holds column 0 and the check box lands in
    // column 1, under the slider.
    grid->Add(AddLabel(wxString()));
    grid->Add(bloomCheck, 1, wxEXPAND);
    grid->Add(AddLabel(wxString()));
    grid->Add(boldBordersCheck, 1, wxEXPAND);

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(grid, 1, wxEXPAND | wxALL, FromDIP(12));
    panel->SetSizerAndFit(panelSizer);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(sizer);

    ApplyTheme();

    // Bound after the controls have their starting values, so an event sent while they are being
    // filled cannot reach the setters or the owner.
    themeList->Bind(wxEVT_LISTBOX, &ColorsPopup::OnThemeSelected, this);
    saturationSlider->Bind(wxEVT_SLIDER, &ColorsPopup::OnSaturation, this);
    bloomCheck->Bind(wxEVT_CHECKBOX, &ColorsPopup::OnBloom, this);
    boldBordersCheck->Bind(wxEVT_CHECKBOX, &ColorsPopup::OnBoldBorders, this);
}

ColorsPopup::~ColorsPopup() = default;

void ColorsPopup::SetOnChange(std::function<void()> callback)
{
    onChange = std::move(callback);
}

void ColorsPopup::SetOnDismiss(std::function<void()> callback)
{
    onDismiss = std::move(callback);
}

void ColorsPopup::ShowAbove(wxWindow* anchor)
{
    if (!anchor)
        return;
    const wxPoint origin = anchor->ClientToScreen(wxPoint(0, 0));
    // The height comes from the fitted size, so the popup must be laid out by now; the constructor
    // does that. With the anchor's top at y 700 and a popup 200 high, it opens at y 500 and ends
    // where the anchor begins.
    Position(wxPoint(origin.x, origin.y - GetSize().y), wxSize(0, 0));
    Popup();
}

void ColorsPopup::HidePopup()
{
    // The toolkit's own closing (hide, release the pointer) without the hook.
    wxPopupTransientWindow::Dismiss();
}

void ColorsPopup::ApplyTheme()
{
    // Without a current theme the panel and labels keep their colours, but the four controls are
    // still told to apply theirs.
    if (const appearance::Theme* theme = appearance::currentTheme()) {
        panel->SetBackgroundColour(theme->surface());
        panel->SetForegroundColour(theme->text());
        for (wxStaticText* label : labels)
            label->SetForegroundColour(theme->text());
    }
    themeList->ApplyTheme();
    saturationSlider->ApplyTheme();
    bloomCheck->ApplyTheme();
    boldBordersCheck->ApplyTheme();
    panel->Refresh();
}

void ColorsPopup::OnDismiss()
{
    // The callback is optional, and calling an empty std::function would throw.
    if (onDismiss)
        onDismiss();
}

void ColorsPopup::OnThemeSelected(wxCommandEvent& event)
{
    appearance::selectTheme(event.GetInt());
    NotifyChange();
    ApplyTheme();
}

void ColorsPopup::OnSaturation(wxCommandEvent& event)
{
    appearance::setSaturationLevel(event.GetInt());
    NotifyChange();
}

void ColorsPopup::OnBloom(wxCommandEvent& event)
{
    appearance::setBloomEnabled(event.GetInt() != 0);
    NotifyChange();
}

void ColorsPopup::OnBoldBorders(wxCommandEvent& event)
{
    appearance::setBoldBordersEnabled(event.GetInt() != 0);
    NotifyChange();
}

wxStaticText* ColorsPopup::AddLabel(const wxString& text)
{
    auto* label = new wxStaticText(panel, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // Kept so that ApplyTheme can recolour it. The panel owns the label as its parent, and the
    // vector deletes nothing.
    labels.push_back(label);
    return label;
}

void ColorsPopup::NotifyChange()
{
    if (onChange)
        onChange();
}

} // namespace ui
