// When the program asks GTK for X11 before the toolkit starts.
#include <gtest/gtest.h>

#include "app/display_backend.h"

TEST(DisplayBackend, X11OnlyOnWaylandWithXWaylandAndNoChoiceOfTheUser)
{
    struct Case {
        const char* gdkBackend;
        const char* sessionType;
        const char* waylandDisplay;
        const char* display;
        bool x11;
    };
    const Case cases[] = {
        {nullptr, "wayland", "wayland-0", ":0", true},
        {"", "wayland", nullptr, ":0", true},
        {nullptr, nullptr, "wayland-0", ":0", true},
        // The user's own choice stands.
        {"wayland", "wayland", "wayland-0", ":0", false},
        {"x11,wayland", "wayland", "wayland-0", ":0", false},
        // An X11 session needs nothing; without XWayland, X11 would not start at all.
        {nullptr, "x11", nullptr, ":0", false},
        {nullptr, nullptr, nullptr, ":0", false},
        {nullptr, "wayland", "wayland-0", nullptr, false},
        {nullptr, "wayland", "wayland-0", "", false},
        {nullptr, "tty", "", ":1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.gdkBackend ? c.gdkBackend : "-") << " "
                                        << (c.sessionType ? c.sessionType : "-") << " "
                                        << (c.waylandDisplay ? c.waylandDisplay : "-") << " "
                                        << (c.display ? c.display : "-"));
        EXPECT_EQ(shouldPreferX11(c.gdkBackend, c.sessionType, c.waylandDisplay, c.display), c.x11);
    }
}
