// The toolkit's entry for the application object.
#include <cstdlib>
#include <cstring>

#include <wx/app.h>

#include "app/app.h"

wxIMPLEMENT_APP_NO_MAIN(App);

namespace {

// The notification-area icon, the popups placed in screen coordinates and the
// zoom transition need X11: on a Wayland session run on XWayland, unless the
// user chose a backend.
void preferX11()
{
    const char* backend = std::getenv("GDK_BACKEND");
    if (backend && *backend)
        return;
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool onWayland = (session && std::strcmp(session, "wayland") == 0) || (wayland && *wayland);
    const char* display = std::getenv("DISPLAY");
    if (onWayland && display && *display)
        ::setenv("GDK_BACKEND", "x11", 1);
}

} // namespace

int main(int argc, char** argv)
{
    preferX11();
    return wxEntry(argc, argv);
}
