#pragma once

#include <wx/gdicmn.h>

namespace ui {

// Where a popup of `size` opens beside the `anchor` rectangle that sits in
// the `container` rectangle, inside the display's `workArea`, `margin`
// pixels away from the anchor (all in screen pixels). An anchor in the left
// third of its container prefers the right side, one in the right third the
// left side, one in between the side below (upper half) or above (lower
// half); the first side of that order with room is taken, else the one that
// lacks the least. The popup is centred on the anchor along the other axis
// and kept inside the work area.
wxRect ComputePlacement(const wxRect& anchor, const wxRect& container, const wxSize& size, const wxRect& workArea,
                        int margin);

} // namespace ui
