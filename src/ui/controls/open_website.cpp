#include "ui/controls/open_website.h"

#include <wx/log.h>
#include <wx/utils.h>

#include "core/logger.h"

namespace ui {

void openWebsite(const wxString& address)
{
    bool opened = false;
    {
        wxLogNull quiet;
        opened = wxLaunchDefaultBrowser(address);
    }
    if (!opened)
        gLogger.log(LogLevels::Warn, "Could not open the website: %s", address.utf8_string().c_str());
}

} // namespace ui
