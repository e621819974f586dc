/*
 * Starts a real window manager for a test and offers the X11 steps a manager takes on a window, so
 * tests can play them out themselves. The WindowManager constructor spawns openbox or ctwm with
 * its settings folders inside the test's home and pumps events until the manager is ready; the
 * destructor ends it. The free functions need no such object: they find the X11 window behind a
 * wxWindow and do nothing when there is none.
 */
#include "support/gui/window_manager.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <gtk/gtk.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "platform/gtk/x_error_trap.h"
#include "support/gui/gui_environment.h"

// Xlib last: its macros clash with the toolkit's headers.
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace testsupport {

std::string findOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets an empty last entry through: in "/a:" the second round starts at position 2, the
    // text's size, and yields the empty folder.
    while (start <= folders.size()) {
        const std::size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty PATH entry stands for the current folder, so "/a::/b" tries /a, then ".", then
        // /b.
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

namespace {

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Null when the widget is missing or not yet realized, or when GDK is not running on X11.
GdkWindow* x11WindowOf(wxWindow* topLevel)
{
    auto* widget = static_cast<GtkWidget*>(topLevel->GetHandle());
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    return window && GDK_IS_X11_WINDOW(window) ? window : nullptr;
}

// The window that `window`'s _NET_SUPPORTING_WM_CHECK names, 0 without one.
Window checkWindowOf(GdkDisplay* display, Window window)
{
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    const Atom check = gdk_x11_get_xatom_by_name_for_display(display, "_NET_SUPPORTING_WM_CHECK");
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The window asked may be gone already, since a stale name can point anywhere. Without the
    // trap that X error would reach the toolkit's own handler.
    platform::XErrorTrap trap(display);
    const int status =
        XGetWindowProperty(xdisplay, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
    const bool failed = trap.Pop() != 0;
    Window named = 0;
    // Xlib returns format 32 items as longs, the size of Window, so the data can be read as one.
    // Any other type, format or count is taken as no name.
    if (!failed && status == Success && type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return named;
}

// Whether a running window manager has announced itself on the root window
// (one that ended leaves a stale name behind).
bool managerAnnounced()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return false;
    const Window named = checkWindowOf(display, DefaultRootWindow(GDK_DISPLAY_XDISPLAY(display)));
    // A live manager's check window names itself. For one that ended, the second lookup finds no
    // window or no such property, gives 0 and does not match.
    return named != 0 && checkWindowOf(display, named) == named;
}

} // namespace

WindowManager::WindowManager(const std::string& program, const std::string& home)
{
    const bool ctwm = endsWith(program, "ctwm");
    const std::string ready = home + "/openbox-ready";
    // The variables replaced below are left out while copying, so none appears twice in the new
    // environment.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("XDG_CONFIG_HOME=", 0) != 0 && text.rfind("XDG_CACHE_HOME=", 0) != 0 &&
            text.rfind("XDG_DATA_HOME=", 0) != 0 && text.rfind("XDG_STATE_HOME=", 0) != 0 &&
            !(ctwm && text.rfind("HOME=", 0) == 0))
            environment.push_back(text);
    }
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        environment.push_back(std::string(name) + "=" + home);
    // ctwm reads its settings from $HOME: none there gives its defaults.
    if (ctwm)
        environment.push_back("HOME=" + home);
    // These pointers reach into the strings of environment, so they are collected once that vector
    // is complete: growing it later would leave them dangling.
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    // openbox runs this command once it is up, and the file it creates is the sign waited for
    // below. ctwm gets no such command, so its announcement on the root window is used instead.
    std::string startup = "touch " + ready;
    // ctwm without its welcome window.
    std::vector<std::string> args =
        ctwm ? std::vector<std::string>{program, "-W"}
             : std::vector<std::string>{program, "--sm-disable", "--startup", startup};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // posix_spawn does not search PATH, so program has to be a path, such as findOnPath returns.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
        return;
    }
    running = pumpUntil([&] { return ctwm ? managerAnnounced() : std::filesystem::exists(ready); });
}

WindowManager::~WindowManager()
{
    // Needed before the kill: a pid of -1 would signal every process the user may signal.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

void moveToWorkspace(wxWindow* topLevel, int index)
{
    if (GdkWindow* window = x11WindowOf(topLevel))
        gdk_x11_window_move_to_desktop(window, static_cast<guint32>(index));
}

void setIcccmState(wxWindow* topLevel, long state)
{
    GdkWindow* window = x11WindowOf(topLevel);
    if (!window)
        return;
    GdkDisplay* display = gdk_window_get_display(window);
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    const Atom property = gdk_x11_get_xatom_by_name_for_display(display, "WM_STATE");
    // State 0 removes the property altogether, as on a window no manager has taken on.
    if (state == 0) {
        XDeleteProperty(xdisplay, gdk_x11_window_get_xid(window), property);
    } else {
        // Format 32 data is passed to Xlib as an array of long, even where long has 64 bits, so
        // int elements would be misread.
        const long value[2] = {state, 0}; // the state and no icon window
        XChangeProperty(xdisplay, gdk_x11_window_get_xid(window), property, property, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value), 2);
    }
    // Xlib only queues the request; the flush sends it without waiting for the next event round.
    XFlush(xdisplay);
}

void unmapAsWindowManager(wxWindow* topLevel)
{
    if (GdkWindow* window = x11WindowOf(topLevel)) {
        // Goes to Xlib directly and not through GDK, so the toolkit learns of it from the server's
        // event, as when a manager does it.
        XUnmapWindow(GDK_WINDOW_XDISPLAY(window), gdk_x11_window_get_xid(window));
        XFlush(GDK_WINDOW_XDISPLAY(window));
    }
}

void mapAsWindowManager(wxWindow* topLevel)
{
    if (GdkWindow* window = x11WindowOf(topLevel)) {
        XMapWindow(GDK_WINDOW_XDISPLAY(window), gdk_x11_window_get_xid(window));
        XFlush(GDK_WINDOW_XDISPLAY(window));
    }
}

} // namespace testsupport
