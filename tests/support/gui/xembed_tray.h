#pragma once

// A real XEmbed tray (the system tray of the freedesktop.org protocol) on the
// test's own display for the object's lifetime: Debian's trayer. It owns the
// selection _NET_SYSTEM_TRAY_S<screen> and embeds the icons that dock in it,
// whether they come from the test's own process or from a program it
// started on the same display.

#include <sys/types.h>

#include <string>

#include <wx/image.h>

typedef struct _XDisplay Display;

namespace testsupport {

class XEmbedTray {
public:
    // Starts trayer with its settings and cache folders in `home` (a test's
    // scratch folder) and waits, letting the test's own events run, until it
    // owns the tray selection. Not running when trayer is not installed or
    // never took the selection.
    explicit XEmbedTray(const std::string& home);
    ~XEmbedTray();
    XEmbedTray(const XEmbedTray&) = delete;
    XEmbedTray& operator=(const XEmbedTray&) = delete;

    bool IsRunning() const { return running; }

    // Kills the tray at once, as when a panel crashes, and waits until its
    // selection has no owner.
    void End();

    // Whether the tray selection of the display's default screen has an
    // owner now (whoever it is).
    bool SelectionOwned() const;

    // The X window of an icon docked in this tray now (the first one found),
    // 0 when none is.
    unsigned long DockedIcon() const;
    bool HasDockedIcon() const { return DockedIcon() != 0; }
    // What that icon shows on the screen now; an empty image when none is
    // docked.
    wxImage DockedPicture() const;

private:
    Display* display = nullptr;
    pid_t pid = -1;
    bool running = false;
};

} // namespace testsupport
