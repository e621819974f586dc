#pragma once

#include <gdk/gdk.h>

namespace platform {

// Keeps X errors of the enclosed requests away from GDK's default handler,
// which would end the process. Pop() waits for the server and tells whether
// one of them failed; without it the errors are dropped.
class XErrorTrap {
public:
    explicit XErrorTrap(GdkDisplay* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // The X error code of the first failed request, 0 when all succeeded.
    int Pop();

private:
    GdkDisplay* display_;
    bool popped_ = false;
};

} // namespace platform
