#pragma once

#include <vector>

#include <wx/gdicmn.h>

// The display a window rectangle belongs to: the one whose geometry it
// overlaps most, the first of equals; -1 when it overlaps none.
int displayForRect(const std::vector<wxRect>& displays, const wxRect& rect);

// The same over the displays of this session, as a wxDisplay index or
// wxNOT_FOUND.
int displayFromRect(const wxRect& rect);
