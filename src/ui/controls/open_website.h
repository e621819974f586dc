#pragma once

#include <wx/string.h>

namespace ui {

// Opens the address in the desktop's browser. The toolkit's own error box
// (raised when there is no browser opener) stays shut: a failure is a WARN
// line "Could not open the website: ..." instead.
void openWebsite(const wxString& address);

} // namespace ui
