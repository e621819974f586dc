/*
 * Ties one push and one pop of GDK's X error trap to a scope, so that traps nest like blocks.
 */
#include "platform/gtk/x_error_trap.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace platform {

XErrorTrap::XErrorTrap(GdkDisplay* display)
    : display_(display)
{
#ifdef GDK_WINDOWING_X11
    gdk_x11_display_error_trap_push(display_);
#endif
}

XErrorTrap::~XErrorTrap()
{
#ifdef GDK_WINDOWING_X11
    if (!popped_)
        gdk_x11_display_error_trap_pop_ignored(display_);
#endif
}

int XErrorTrap::Pop()
{
    // Another pop would take an enclosing trap off the stack.
    if (popped_)
        return 0;
    popped_ = true;
#ifdef GDK_WINDOWING_X11
    return gdk_x11_display_error_trap_pop(display_);
#else
    return 0;
#endif
}

} // namespace platform
