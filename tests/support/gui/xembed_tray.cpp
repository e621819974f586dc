/*
 * Runs trayer as a child process and watches it over an X connection of its own, apart from the
 * toolkit's. The constructor starts the child and pumps the test's events until the tray selection
 * has an owner or the child has ended. Queries about icons walk the window tree down from the root
 * for a window with XEmbed data, then up from it to a window carrying the child's process id. A
 * positive pid stands for a child not yet reaped; End, the destructor and DockedIcon act on the
 * child only then.
 */
#include "support/gui/xembed_tray.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <vector>

#include "support/gui/gui_environment.h"
#include "support/gui/window_manager.h"

// Xlib last: its macros clash with the toolkit's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// POSIX leaves this declaration to the program; the constructor copies the list for the child.
extern char** environ;

namespace testsupport {

namespace {

using namespace std::chrono_literals;

// The selection has one name per screen, so screen 0 gives _NET_SYSTEM_TRAY_S0. False creates the
// atom when it is missing, so asking works before any tray has run.
Atom trayAtom(Display* display)
{
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    return XInternAtom(display, name.c_str(), False);
}

// Only the presence counts: the server reports type None for a property the window lacks, whatever
// the value would be. Xlib may allocate data even for an empty value, hence the free.
bool hasProperty(Display* display, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type != None;
}

// Gives 0 for a window without a well-formed process id, which matches no running child. Xlib
// hands out items of format 32 as long, even where long has 64 bits, so the value is read through
// a long pointer.
long pidOf(Display* display, Window window)
{
    const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data);
    long pid = 0;
    if (status == Success && type == XA_CARDINAL && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

// Whether a window between `window` and the root (a window manager's frame
// may lie between) belongs to the process `pid`. Errors on windows that go
// while the tree is read are ignored on a connection the toolkit did not open.
bool insideProcess(Display* display, Window window, pid_t pid)
{
    const Window root = DefaultRootWindow(display);
    // The climb starts at the window itself and stops below the root. It compares process ids, not
    // window ids, so frames of other programs in between do no harm.
    while (window && window != root) {
        if (pidOf(display, window) == pid)
            return true;
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return false;
        // Only the parent is wanted here, but Xlib allocates the child list all the same.
        if (children)
            XFree(children);
        window = parent;
    }
    return false;
}

// The first window under `window` that speaks XEmbed as a client and sits
// inside the tray's windows.
Window findDocked(Display* display, Window window, Atom xembedInfo, pid_t tray)
{
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        // A match ends the search. A window with the property but outside the tray is still
        // searched below, since the docked icon may lie deeper in the tree.
        if (hasProperty(display, children[i], xembedInfo) && insideProcess(display, children[i], tray))
            found = children[i];
        else
            found = findDocked(display, children[i], xembedInfo, tray);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

XEmbedTray::XEmbedTray(const std::string& home)
{
    const std::string program = findOnPath("trayer");
    display = XOpenDisplay(nullptr);
    if (program.empty() || !display)
        return;

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // The equals sign belongs to the prefix, so HOMEPAGE=x stays while HOME=/root goes. Old
        // entries must go before the new ones are added, or the child would get the same name
        // twice.
        if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            text.rfind("XDG_CACHE_HOME=", 0) != 0 && text.rfind("XDG_DATA_HOME=", 0) != 0 &&
            text.rfind("XDG_STATE_HOME=", 0) != 0)
            environment.push_back(text);
    }
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        environment.push_back(std::string(name) + "=" + home);
    // The pointers are taken only once the list of strings is complete: a later push_back could
    // move the strings and leave them dangling. The same holds for argv below.
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    // A small bar at the bottom right that reserves no room: other windows
    // of the test keep their places.
    std::vector<std::string> args = {program,        "--edge",      "bottom", "--align",         "right",
                                     "--widthtype",  "request",     "--height", "24",            "--SetPartialStrut",
                                     "false",        "--transparent", "false"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const std::string output = home + "/trayer.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Actions run in the order they were added, so standard error joins the log only after
    // standard output has been opened on it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number, and the pid is then unspecified. Setting it back to -1
    // keeps the destructor from signalling an unrelated process.
    if (rc != 0) {
        pid = -1;
        return;
    }
    running = pumpUntil([&] {
        // A child that ends early is reaped here and stops the wait at once. Its pid must be
        // forgotten, as the system may give the number to another process.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return true;
        }
        return SelectionOwned();
    });
    // The wait also succeeds when the child has ended, so only a pid that is still valid means a
    // running tray.
    running = running && pid > 0;
}

XEmbedTray::~XEmbedTray()
{
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        // The child gets 10 seconds to end on its own while the test's events keep running. After
        // that it is killed, and the blocking wait reaps it.
        const bool ended = pumpUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, 10s);
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    if (display)
        XCloseDisplay(display);
}

void XEmbedTray::End()
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
    running = false;
    // The server drops the selection when it notices the closed connection, which can be a little
    // after the process is gone.
    pumpUntil([&] { return !SelectionOwned(); });
}

bool XEmbedTray::SelectionOwned() const
{
    return display && XGetSelectionOwner(display, trayAtom(display)) != None;
}

unsigned long XEmbedTray::DockedIcon() const
{
    if (!display || pid <= 0)
        return 0;
    XSync(display, False);
    return findDocked(display, DefaultRootWindow(display), XInternAtom(display, "_XEMBED_INFO", False), pid);
}

wxImage XEmbedTray::DockedPicture() const
{
    const Window icon = DockedIcon();
    XWindowAttributes attributes{};
    // XGetImage on a window that is not viewable is a protocol error, so an unmapped icon gives an
    // empty image instead.
    if (!icon || !XGetWindowAttributes(display, icon, &attributes) || attributes.map_state != IsViewable)
        return {};
    XImage* picture = XGetImage(display, icon, 0, 0, static_cast<unsigned>(attributes.width),
                                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!picture)
        return {};
    // Cuts one colour out of a pixel: 0x123456 with mask 0xff00 leaves 0x3400, and a shift by the
    // mask's 8 trailing zeros gives 0x34. A zero mask needs its own case because __builtin_ctzl is
    // undefined for 0.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        return mask ? static_cast<unsigned char>((pixel & mask) >> __builtin_ctzl(mask)) : 0;
    };
    wxImage image(attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(picture, x, y);
            image.SetRGB(x, y, channel(pixel, picture->red_mask), channel(pixel, picture->green_mask),
                         channel(pixel, picture->blue_mask));
        }
    }
    XDestroyImage(picture);
    return image;
}

} // namespace testsupport
