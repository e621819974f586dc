#pragma once

#include <wx/string.h>

// The version text of this build, as the footer and the about page show it.
inline wxString buildVersionText()
{
#ifdef NDEBUG
    return "1.0.1";
#else
    return "1.0.1 DEBUG";
#endif
}
