#pragma once

#include <wx/filename.h>
#include <wx/string.h>

// Where the help lives when the help window cannot show it: the English page
// beside the program as a file URL when it exists, otherwise the product web
// site's "/help" page (`siteAddress` without its trailing slashes).
wxString helpPageUrl(const wxFileName& englishPage, const wxString& siteAddress);

// The same for this installation and the build's web site.
wxString helpPageUrl();
