#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

namespace ui {

// The overall state of the watched hosts drawn by the notification-area icon
// (an int: any value other than NoResults and Outage draws as AllAnswering).
enum TrayStatus : int {
    NoResults = 0,    // no scan result yet
    AllAnswering = 1,
    Outage = 2,
};

// The painted application icon at `size` pixels for a TrayStatus:
// 0 no results yet (amber dashes), 2 an outage (red dot), anything else all
// answering (green dot). Independent of the colour theme.
wxImage paintAppIcon(int size, int status);
wxBitmap appBitmap(int size, int status);
wxIcon appIcon(int size, int status);

} // namespace ui
