/*
 * Launches the default browser with wxWidgets logging muted for the call, and records a failed
 * website launch as a warning.
 */
#include "ui/controls/open_website.h"

#include <wx/log.h>
#include <wx/utils.h>

#include "core/logger.h"

namespace ui {

bool openInBrowser(const wxString& address)
{
    wxLogNull quiet;
    return wxLaunchDefaultBrowser(address);
}

void openWebsite(const wxString& address)
{
    if (!openInBrowser(address))
        gLogger.log(LogLevels::Warn, "Could not open the website: %s", address.utf8_string().c_str());
}

} // namespace ui
