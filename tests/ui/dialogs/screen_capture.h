#pragma once

// What the X screen shows (the root window's pixels, every mapped window
// drawn in), for the tests of windows that draw outside the toolkit.

#include <string>

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include "support/gui/gui_environment.h"

namespace screencapture {

// The pixel of the screen at the point; an invalid colour when unreadable.
inline wxColour screenPixel(const wxPoint& at)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, 1, 1);
    if (!pixbuf)
        return wxColour();
    const guchar* px = gdk_pixbuf_get_pixels(pixbuf);
    const wxColour colour(px[0], px[1], px[2]);
    g_object_unref(pixbuf);
    return colour;
}

// Saves the screen's area as a PNG in the screenshot folder.
inline void saveScreenArea(const wxRect& area, const std::string& name)
{
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y, area.width, area.height);
    ASSERT_NE(pixbuf, nullptr);
    EXPECT_TRUE(gdk_pixbuf_save(pixbuf, testsupport::screenshotPath(name).c_str(), "png", nullptr, nullptr));
    g_object_unref(pixbuf);
}

} // namespace screencapture
