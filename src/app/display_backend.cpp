/*
 * Decides from environment values alone whether GTK should run on X11 and writes the choice back
 * to the environment, so preferX11Backend has to run before GTK picks its backend.
 */
#include "app/display_backend.h"

#include <cstdlib>
#include <cstring>

namespace {

bool isSet(const char* value)
{
    // A variable set to empty text counts as unset.
    return value && *value;
}

} // namespace

bool shouldPreferX11(const char* gdkBackend, const char* sessionType, const char* waylandDisplay,
                     const char* x11Display)
{
    if (isSet(gdkBackend) || !isSet(x11Display))
        return false;
    return (sessionType && std::strcmp(sessionType, "wayland") == 0) || isSet(waylandDisplay);
}

void preferX11Backend()
{
    if (shouldPreferX11(std::getenv("GDK_BACKEND"), std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"),
                        std::getenv("DISPLAY")))
        ::setenv("GDK_BACKEND", "x11", 1);
}
