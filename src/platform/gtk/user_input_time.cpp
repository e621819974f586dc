/*
 * Reads GDK's user time from the default display when that is an X11 one, and otherwise gives 0.
 */
#include "platform/gtk/user_input_time.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace platform {

std::uint32_t lastUserInputTime()
{
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display))
        return gdk_x11_display_get_user_time(display);
#endif
    return 0;
}

} // namespace platform
