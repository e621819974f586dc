#include "ui/dialogs/about_window.h"

#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/headline_fonts.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/open_website.h"
#include "ui/controls/pulse_logo.h"
#include "ui/controls/themed_button.h"

namespace ui {

AboutWindow::AboutWindow(wxWindow* parent, const wxString& version)
    : ThemedDialog(parent, _("About Tallowbrook"), wxDEFAULT_DIALOG_STYLE)
{
    BuildControls(version);
    ApplyTheme();
    GetSizer()->SetSizeHints(this);
    Fit();
    CentreOnParent(wxBOTH);
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::BuildControls(const wxString& version)
{
    logo = new PulseLogo(this);

    titleLabel = new wxStaticText(this, wxID_ANY, _("Tallowbrook"), wxDefaultPosition, wxDefaultSize, 0,
                                  "staticText");
    titleLabel->SetFont(appearance::headlineFont(15, 700));
    versionLabel = new wxStaticText(this, wxID_ANY, _("VERSION ") + version, wxDefaultPosition, wxDefaultSize,
                                    0, "staticText");
    versionLabel->SetFont(appearance::headlineFont(8, 700));

    wxStaticText* tagline = AddText(_("Network Monitoring Made Easy"));
    wxStaticText* description = AddText(_("The fast and lightweight desktop application for network monitoring."));

    link = new wxGenericHyperlinkCtrl(this, wxID_ANY, _("Visit Project Website"), PulseLogo::WebsiteAddress(),
                                      wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE, "hyperlink");
    // Handled here, as the logo opens it: the control's own opening would
    // raise the toolkit's unthemed error box where no browser opener exists.
    link->Bind(wxEVT_HYPERLINK, [](wxHyperlinkEvent& event) { openWebsite(event.GetURL()); });

    closeButton = new ThemedButton(this, wxID_OK, _("Close"), 0);
    SetDefaultButton(closeButton);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(closeButton);

    const int centred = wxALIGN_CENTER_HORIZONTAL | wxTOP;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(logo, 0, wxEXPAND);
    column->Add(titleLabel, 0, centred, FromDIP(12));
    column->Add(versionLabel, 0, centred, FromDIP(4));
    column->Add(tagline, 0, centred, FromDIP(10));
    column->Add(description, 0, centred, FromDIP(14));
    column->Add(link, 0, centred, FromDIP(16));
    column->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, FromDIP(18));

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(20));
    SetSizer(outer);
}

wxStaticText* AboutWindow::AddText(const wxString& text)
{
    auto* label = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL,
                                   "staticText");
    label->Wrap(FromDIP(360));
    labels.push_back(label);
    return label;
}

void AboutWindow::ApplyTheme()
{
    ThemedDialog::ApplyTheme();
    const appearance::Theme* theme = appearance::currentTheme();
    if (!theme)
        return;
    const wxColour accent = GetAccentColour();
    titleLabel->SetForegroundColour(accent);
    versionLabel->SetForegroundColour(theme->mutedText());
    for (wxStaticText* label : labels)
        label->SetForegroundColour(theme->text());
    link->SetNormalColour(accent);
    link->SetHoverColour(appearance::mix(accent, theme->text(), 0.35));
    link->SetVisitedColour(accent);
    link->SetBackgroundColour(theme->dialogBackground());
    closeButton->ApplyTheme();
    logo->ApplyTheme();
    Refresh();
}

} // namespace ui
