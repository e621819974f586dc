/*
 * Reads an HTML page from disk and shows it in a themed dialog. The constructor loads the whole
 * file into `page` with its placeholders, and ApplyTheme fills a fresh copy on each call, so a
 * later theme can still be put in. If the file cannot be read, the constructor stops before it
 * makes any control, so HasContent has to be checked before the window is shown.
 */
#include "ui/dialogs/help_window.h"

#include <wx/html/htmlwin.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/textfile.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "core/languages.h"
#include "core/logger.h"
#include "core/resource_paths.h"
#include "ui/controls/scaled_accent.h"
#include "ui/controls/themed_button.h"

namespace ui {
namespace {

wxString htmlColour(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_HTML_SYNTAX);
}

} // namespace

HelpWindow::HelpWindow(wxWindow* parent)
    : HelpWindow(parent, HelpPagePath())
{
}

HelpWindow::HelpWindow(wxWindow* parent, const wxFileName& pageFile)
    : ThemedDialog(parent, _("Tallowbrook Help"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    const wxString path = pageFile.GetFullPath();
    wxTextFile file;
    // wxTextFile warns through the toolkit's log (a dialog box) when it cannot open the file.
    if (pageFile.FileExists()) {
        wxLogNull quiet;
        if (file.Open(path, wxConvAuto())) {
            // wxTextFile returns lines without their endings, so each gets a '\n' back whatever
            // the file used.
            for (std::size_t i = 0; i < file.GetLineCount(); ++i)
                page << file[i] << '\n';
            // Set once the file has opened, so an empty file also counts as content.
            hasContent = true;
        }
    }
    if (!hasContent) {
        gLogger.log(LogLevels::Warn, "The help page could not be read from %s", path.utf8_string().c_str());
        return;
    }
    BuildControls();
    ApplyTheme();
    SetClientSize(FromDIP(wxSize(720, 620)));
    CentreOnParent(wxBOTH);
}

HelpWindow::~HelpWindow() = default;

wxFileName HelpWindow::HelpPagePath()
{
    wxFileName folder = helpPath(wxString());
    return HelpPagePath(folder, currentLanguage());
}

wxFileName HelpWindow::HelpPagePath(const wxFileName& folder, const wxString& language)
{
    if (!language.empty()) {
        // Only the directory part of `folder` is used, so it must be a wxFileName in directory
        // form; a file name at its end would be dropped. For the language "de" this tries de.html
        // there.
        wxFileName localised(folder.GetPath(), language + ".html");
        if (localised.FileExists())
            return localised;
    }
    return wxFileName(folder.GetPath(), "en.html");
}

wxString HelpWindow::FillTemplate(const wxString& page, const appearance::Theme& theme)
{
    wxString filled = page;
    filled.Replace("{{background}}", htmlColour(theme.dialogBackground()));
    filled.Replace("{{text}}", htmlColour(theme.mutedText()));
    filled.Replace("{{accent}}", htmlColour(scaledAccent(theme)));
    filled.Replace("{{code}}", htmlColour(theme.surface()));
    return filled;
}

void HelpWindow::BuildControls()
{
    html = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO | wxBORDER_NONE,
                            "htmlWindow");
    html->SetBorders(FromDIP(14));
    closeButton = new ThemedButton(this, wxID_OK, _("Close"), 0);
    SetDefaultButton(closeButton);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(html, 1, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, FromDIP(12));
    column->Add(closeButton, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, FromDIP(12));
    SetSizer(column);
}

void HelpWindow::ApplyTheme()
{
    ThemedDialog::ApplyTheme();
    const appearance::Theme* theme = appearance::currentTheme();
    // `html` is null until BuildControls has run, so on a window without a page only the base
    // class's part takes effect.
    if (!theme || !html)
        return;
    html->SetBackgroundColour(theme->dialogBackground());
    html->SetPage(FillTemplate(page, *theme));
    if (closeButton)
        closeButton->ApplyTheme();
}

} // namespace ui
