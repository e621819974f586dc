#pragma once

#include <wx/string.h>

// The version text of a build: the release number, marked in a debug build.
inline wxString versionText(bool debugBuild)
{
    return debugBuild ? "1.0.1 DEBUG" : "1.0.1";
}

// The version text of this build, as the footer and the about page show it.
inline wxString buildVersionText()
{
#ifdef NDEBUG
    return versionText(false);
#else
    return versionText(true);
#endif
}
