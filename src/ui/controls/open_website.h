#pragma once

#include <wx/string.h>

namespace ui {

// Opens the address in the desktop's browser with the toolkit's own error box
// (raised when there is no browser opener) kept shut; returns whether it opened.
bool openInBrowser(const wxString& address);

// openInBrowser for the product web site: a failure is the WARN line
// "Could not open the website: ...".
void openWebsite(const wxString& address);

} // namespace ui
