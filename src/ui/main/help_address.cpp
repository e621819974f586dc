/*
 * Picks the address of the help page, a local file first and the web site otherwise.
 */
#include "ui/main/help_address.h"

#include "core/resource_paths.h"
#include "ui/controls/pulse_logo.h"

wxString helpPageUrl(const wxFileName& englishPage, const wxString& siteAddress)
{
    if (englishPage.FileExists())
        return wxFileName::FileNameToURL(englishPage);
    // Stripped so that the join below has a single slash.
    wxString base = siteAddress;
    while (base.EndsWith("/"))
        base.RemoveLast();
    return base + "/help";
}

wxString helpPageUrl()
{
    return helpPageUrl(helpPath("en.html"), ui::PulseLogo::WebsiteAddress());
}
