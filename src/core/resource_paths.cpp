/*
 * Derives resource paths from the executable's location, so the working directory has no influence
 * on them. Each helper extends its own fresh root.
 */
#include "core/resource_paths.h"

#include <wx/stdpaths.h>

wxFileName resourceRoot()
{
    wxFileName root(wxStandardPaths::Get().GetExecutablePath());
    // Without name and extension only the folder remains: /opt/app/tool becomes /opt/app/.
    root.SetName(wxString());
    root.ClearExt();
    return root;
}

wxFileName assetPath(const wxString& subFolder, const wxString& fileName)
{
    wxFileName path = resourceRoot();
    path.AppendDir("assets");
    path.AppendDir(subFolder);
    path.SetFullName(fileName);
    return path;
}

wxFileName helpPath(const wxString& fileName)
{
    wxFileName path = resourceRoot();
    path.AppendDir("help");
    path.SetFullName(fileName);
    return path;
}

wxFileName localePath()
{
    wxFileName path = resourceRoot();
    path.AppendDir("locale");
    return path;
}
