#pragma once

#include <cstdint>
#include <vector>

class wxColour;
class wxWindow;

namespace platform {

// Title-bar attributes of a top-level window, by the numbers the window
// managers of the other desktop know them by. Each takes a 4-byte value.
enum TitleBarAttribute : int {
    kTitleBarDarkMode = 20,   // 1: dark title bar, 0: light
    kTitleBarBorderColour = 34,
    kTitleBarCaptionColour = 35,
    kTitleBarTextColour = 36,
};

// A colour as a 4-byte attribute value: red + green * 256 + blue * 65536.
std::uint32_t titleBarColourValue(const wxColour& colour);

// Sets one title-bar attribute of a top-level window. The dark-mode flag
// asks GTK for the window's dark or light theme variant (on X11; elsewhere
// nothing happens); the colours cannot be handed to the window manager here
// and are only recorded for tests (recordTitleBarRequests). Nothing of it
// ever fails visibly: a window without a native window, or a display that
// cannot take the request, keeps its usual title bar.
void setTitleBarAttribute(wxWindow* window, int attribute, std::uint32_t value);

struct TitleBarRequest {
    int attribute;
    std::uint32_t value;
};

// For tests: from now on, the window's requests are kept, in order, until it
// is destroyed; a second call forgets those kept so far. Windows never named
// here keep nothing.
void recordTitleBarRequests(wxWindow* window);
// What was asked for the window since recordTitleBarRequests, oldest first.
std::vector<TitleBarRequest> titleBarRequests(const wxWindow* window);

// The theme variant last handed to GTK for the window: "dark", "light", or
// empty when none was (not realised yet, or not an X11 display).
const char* appliedThemeVariant(const wxWindow* window);

} // namespace platform
