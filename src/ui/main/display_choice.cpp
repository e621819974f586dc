/*
 * Finds the display that shows most of a rectangle; the choice runs on a plain list, which
 * displayFromRect fills from wxDisplay.
 */
#include "ui/main/display_choice.h"

#include <wx/defs.h>
#include <wx/display.h>

int displayForRect(const std::vector<wxRect>& displays, const wxRect& rect)
{
    int best = -1;
    long long bestArea = 0;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const wxRect overlap = displays[i].Intersect(rect);
        if (overlap.IsEmpty())
            continue;
        const long long area = static_cast<long long>(overlap.width) * overlap.height;
        // Strictly greater, so the earlier display wins a tie.
        if (area > bestArea) {
            bestArea = area;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int displayFromRect(const wxRect& rect)
{
    std::vector<wxRect> displays;
    // Filled in wxDisplay order, so a position in the list is also a display index.
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        displays.push_back(wxDisplay(i).GetGeometry());
    const int index = displayForRect(displays, rect);
    return index < 0 ? wxNOT_FOUND : index;
}
