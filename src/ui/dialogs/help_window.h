#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include "ui/controls/themed_dialog.h"

class wxHtmlWindow;

namespace appearance {
class Theme;
}

namespace ui {

class ThemedButton;

// The modal "Tallowbrook Help": the help page of the interface language in
// the colours of the current theme. Without a readable page it builds
// nothing (HasContent false) and the caller opens the web help instead.
class HelpWindow : public ThemedDialog {
public:
    explicit HelpWindow(wxWindow* parent);
    // The page in `pageFile`, for a folder of pages other than the one beside
    // the executable.
    HelpWindow(wxWindow* parent, const wxFileName& pageFile);
    ~HelpWindow() override;

    bool HasContent() const { return hasContent; }
    void ApplyTheme() override;

    // help/<language>.html beside the executable when the interface language
    // is set and its page exists, else help/en.html whether it exists or not.
    static wxFileName HelpPagePath();
    // The same in `folder` for `language`.
    static wxFileName HelpPagePath(const wxFileName& folder, const wxString& language);

    // The page with every "{{background}}", "{{text}}", "{{accent}}" and
    // "{{code}}" replaced by the theme's colour as #rrggbb.
    static wxString FillTemplate(const wxString& page, const appearance::Theme& theme);

    // The page as read, placeholders left in.
    const wxString& Page() const { return page; }

private:
    void BuildControls();

    wxHtmlWindow* html = nullptr;
    ThemedButton* closeButton = nullptr;
    wxString page;
    bool hasContent = false;
};

} // namespace ui
