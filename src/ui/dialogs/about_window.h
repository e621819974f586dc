#pragma once

#include <vector>

#include "app/build_version.h"
#include "ui/controls/themed_dialog.h"

class wxGenericHyperlinkCtrl;
class wxStaticText;

namespace ui {

class PulseLogo;
class ThemedButton;

// The modal "About Tallowbrook": the animated logo, the name, the version, a
// tagline, a description and a link to the product web site. Fixed in size.
class AboutWindow : public ThemedDialog {
public:
    // `version` is what the footer shows, this build's version text.
    explicit AboutWindow(wxWindow* parent, const wxString& version = buildVersionText());
    ~AboutWindow() override;

    void ApplyTheme() override;

private:
    void BuildControls(const wxString& version);
    // A centred text line wrapped at 360 DIP, kept for re-colouring.
    wxStaticText* AddText(const wxString& text);

    PulseLogo* logo = nullptr;
    wxStaticText* titleLabel = nullptr;
    wxStaticText* versionLabel = nullptr;
    std::vector<wxStaticText*> labels;
    // The generic control: GTK's native link ignores the hover colour.
    wxGenericHyperlinkCtrl* link = nullptr;
    ThemedButton* closeButton = nullptr;
};

} // namespace ui
