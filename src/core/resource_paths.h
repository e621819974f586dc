#pragma once

#include <wx/filename.h>
#include <wx/string.h>

// Run-time resources live in folders beside the executable. These functions
// only compose the paths; callers check whether a file exists.

// The folder of the running executable.
wxFileName resourceRoot();
// <root>/assets/<subFolder>/<fileName>; sub-folders in use: "fonts", "sounds".
wxFileName assetPath(const wxString& subFolder, const wxString& fileName);
// <root>/help/<fileName>.
wxFileName helpPath(const wxString& fileName);
// <root>/locale/ as a folder (no file name).
wxFileName localePath();
