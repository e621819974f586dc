/* Asks the window manager to iconify a top-level window, as a task bar's
 * minimise button does: x_iconify WINDOW-ID (decimal or 0x hex), on $DISPLAY. */
#include <stdio.h>
#include <stdlib.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: x_iconify WINDOW-ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x_iconify: no display\n");
        return 1;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const Status sent = XIconifyWindow(display, window, DefaultScreen(display));
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
