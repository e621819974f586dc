#pragma once

// Starting the real executable from a test or a benchmark and watching its
// windows on the display. Header-only, since it needs Xlib: a binary that
// includes it links X11 and Xtst.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

inline bool waitFor(const std::function<bool()>& condition, std::chrono::steady_clock::duration limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Whether the process has ended, without collecting its exit status.
inline bool hasEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The exit status (128 + the signal when a signal ended it), or nullopt when
// the process did not end within `limit`.
inline std::optional<int> waitForExit(pid_t pid, std::chrono::steady_clock::duration limit)
{
    int status = 0;
    if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limit))
        return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Only a network namespace with nothing but loopback keeps the program's
// example hosts, which are public names, from being probed.
inline bool onlyLoopback()
{
    std::ifstream dev("/proc/self/net/dev");
    std::string line;
    int interfaces = 0;
    for (int number = 0; std::getline(dev, line); ++number) {
        const auto colon = line.find(':');
        if (number < 2 || colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(' '));
        if (name != "lo")
            return false;
        ++interfaces;
    }
    return interfaces == 1;
}

// Starts `argv` (the program's full path first) with this process's
// environment, `overrides` replacing or adding variables, standard output and
// error going to `outputFile`. Returns the process id, or -1.
inline pid_t spawnCommand(std::vector<std::string> argv, const std::map<std::string, std::string>& overrides,
                          const std::string& outputFile)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!overrides.count(text.substr(0, text.find('='))))
            env.push_back(text);
    }
    for (const auto& [name, value] : overrides)
        env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& text : env)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (auto& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

inline pid_t spawnProgram(const std::string& executable, const std::map<std::string, std::string>& overrides,
                          const std::string& outputFile)
{
    return spawnCommand({executable}, overrides, outputFile);
}

// A window-manager protocol message (WM_PROTOCOLS) for `window`: `protocol`
// with its time stamp or token.
inline XEvent protocolMessage(Window window, Atom protocols, Atom protocol, long argument)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(protocol);
    event.xclient.data.l[1] = argument;
    event.xclient.data.l[2] = static_cast<long>(window);
    return event;
}

// The top-level windows of other processes on this process's display.
class Desktop {
public:
    Desktop() : display(XOpenDisplay(nullptr))
    {
        if (display) {
            pidAtom = XInternAtom(display, "_NET_WM_PID", False);
            protocolsAtom = XInternAtom(display, "WM_PROTOCOLS", False);
            deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
        }
    }
    ~Desktop()
    {
        if (display)
            XCloseDisplay(display);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool ok() const { return display != nullptr; }
    Window root() const { return DefaultRootWindow(display); }

    // Mapped windows of the process, with their titles.
    std::map<Window, std::string> windowsOf(pid_t pid)
    {
        std::map<Window, std::string> found;
        collect(DefaultRootWindow(display), pid, found);
        return found;
    }

    // The process's one window with `title` once it is on the screen;
    // nullopt when the process ended or `limit` passed first.
    std::optional<Window> waitForWindow(pid_t pid, const std::string& title, std::chrono::steady_clock::duration limit)
    {
        std::optional<Window> window;
        waitFor(
            [&] {
                const auto windows = windowsOf(pid);
                if (windows.size() == 1 && windows.begin()->second == title)
                    window = windows.begin()->first;
                return window.has_value() || hasEnded(pid);
            },
            limit);
        return window;
    }

    // The process's window with `title` once it is on the screen, beside
    // any others it has; nullopt when the process ended or `limit` passed.
    std::optional<Window> waitForTitledWindow(pid_t pid, const std::string& title,
                                              std::chrono::steady_clock::duration limit)
    {
        std::optional<Window> window;
        waitFor(
            [&] {
                for (const auto& [candidate, name] : windowsOf(pid))
                    if (name == title)
                        window = candidate;
                return window.has_value() || hasEnded(pid);
            },
            limit);
        return window;
    }

    // Where a point of the window lies on the screen.
    std::optional<std::pair<int, int>> screenPoint(Window window, int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child))
            return std::nullopt;
        return std::pair{rootX, rootY};
    }

    // The colour (0xRRGGBB) at a point of a window as the screen shows it,
    // or nullopt when it cannot be read.
    std::optional<std::uint32_t> pixel(Window window, int x, int y)
    {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return std::nullopt;
        const unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return static_cast<std::uint32_t>(value & 0xFFFFFF);
    }

    // Every mapped window straight under the root, of any process: popups
    // of the toolkit carry no process id.
    std::set<Window> mappedTopWindows()
    {
        std::set<Window> found;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                found.insert(children[i]);
        }
        if (children)
            XFree(children);
        return found;
    }

    // The window's size in pixels, (0, 0) when it cannot be read.
    std::pair<int, int> sizeOf(Window window)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes))
            return {0, 0};
        return {attributes.width, attributes.height};
    }

    // The window as the screen shows it, 0xRRGGBB row by row.
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;

        // Pixels of exactly `colour` in the rows [firstRow, endRow).
        std::size_t count(std::uint32_t colour, int firstRow = 0, int endRow = 1 << 30) const
        {
            const auto begin = static_cast<std::size_t>(std::clamp(firstRow, 0, height)) * static_cast<std::size_t>(width);
            const auto end = static_cast<std::size_t>(std::clamp(endRow, 0, height)) * static_cast<std::size_t>(width);
            return begin < end ? static_cast<std::size_t>(std::count(pixels.begin() + static_cast<std::ptrdiff_t>(begin),
                                                                     pixels.begin() + static_cast<std::ptrdiff_t>(end), colour))
                               : 0;
        }
    };
    Picture capture(Window window)
    {
        const auto [width, height] = sizeOf(window);
        return capture(window, 0, 0, width, height);
    }
    // A rectangle of the window; of the root window, the screen as it
    // shows there, whichever windows make it up (a popup's own picture
    // can be left blank by its toolkit while the screen shows it drawn).
    Picture capture(Window window, int left, int top, int width, int height)
    {
        Picture picture;
        if (width <= 0 || height <= 0)
            return picture;
        XImage* image = XGetImage(display, window, left, top, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return picture;
        picture.width = width;
        picture.height = height;
        picture.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return picture;
    }

    // A left click at a point of the window, through the server's own input
    // queue (XTest), as a mouse would give it.
    void click(Window window, int x, int y)
    {
        const auto point = screenPoint(window, x, y);
        if (!point)
            return;
        XTestFakeMotionEvent(display, DefaultScreen(display), point->first, point->second, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }

    // A press and, a moment later, the release of `button` at a point of the
    // window, as a hand makes it: a window manager that takes the press first
    // (openbox does, to raise the window) passes on a release sent at once
    // only sometimes.
    void press(Window window, int x, int y, unsigned button)
    {
        const auto point = screenPoint(window, x, y);
        if (!point)
            return;
        XTestFakeMotionEvent(display, DefaultScreen(display), point->first, point->second, CurrentTime);
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XSync(display, False);
    }

    // Gives the window the keyboard, as a window manager would on a click.
    void focus(Window window)
    {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XFlush(display);
    }

    // A press and release of `key` (an X key symbol such as XK_Return), with
    // Control held when `control`, through the server's input queue.
    void pressKey(KeySym key, bool control = false)
    {
        const KeyCode controlCode = XKeysymToKeycode(display, XK_Control_L);
        if (control)
            XTestFakeKeyEvent(display, controlCode, True, CurrentTime);
        typeKey(key);
        if (control)
            XTestFakeKeyEvent(display, controlCode, False, CurrentTime);
        XFlush(display);
    }

    // Types printable ASCII text key by key.
    void type(const std::string& text)
    {
        for (char c : text)
            typeKey(static_cast<KeySym>(static_cast<unsigned char>(c)));
        XFlush(display);
    }

    // What the minimise button of a title bar asks of the window manager.
    void iconify(Window window)
    {
        XIconifyWindow(display, window, DefaultScreen(display));
        XFlush(display);
    }

    // The window manager's state of the window (ICCCM WM_STATE): 1 normal,
    // 3 minimised; 0 when it manages the window no longer (withdrawn).
    long managedState(Window window)
    {
        const Atom state = XInternAtom(display, "WM_STATE", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long value = 0;
        if (XGetWindowProperty(display, window, state, 0, 2, False, state, &type, &format, &items, &after, &data) ==
                Success &&
            data && items >= 1 && format == 32)
            value = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return value;
    }

    // What the close box of a title bar sends.
    void askToClose(Window window)
    {
        XEvent event = protocolMessage(window, protocolsAtom, deleteAtom, CurrentTime);
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

private:
    void collect(Window window, pid_t pid, std::map<Window, std::string>& found)
    {
        XWindowAttributes attributes{};
        if (windowPid(window) == pid && XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable) {
            char* name = nullptr;
            XFetchName(display, window, &name);
            found[window] = name ? name : "";
            if (name)
                XFree(name);
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return;
        for (unsigned i = 0; i < count; ++i)
            collect(children[i], pid, found);
        if (children)
            XFree(children);
    }

    // Latin-1 key symbols equal their characters; Shift is held for those
    // that sit on the shifted level of their key.
    void typeKey(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(display, key);
        if (code == 0)
            return;
        const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != key && XkbKeycodeToKeysym(display, code, 0, 1) == key;
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        if (shifted)
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    long windowPid(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data && items == 1 && format == 32)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display* display;
    Atom pidAtom = 0;
    Atom protocolsAtom = 0;
    Atom deleteAtom = 0;
};

} // namespace testsupport
