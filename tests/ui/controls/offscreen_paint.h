#pragma once

// Offscreen paints and pixel probes for the tests of the custom-drawn
// controls, and a counter of the paints a window really receives.

#include <cstdlib>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace paintprobe {

// Runs `paint(dc)` on a w x h 24-bit bitmap and returns the pixels.
template <typename Paint>
wxImage paintOffscreen(int width, int height, Paint&& paint)
{
    wxBitmap bitmap(width, height, 24);
    {
        wxMemoryDC dc(bitmap);
        paint(static_cast<wxDC&>(dc));
    }
    return bitmap.ConvertToImage();
}

// The window's pixels as the display holds them now, with no events let
// run first: at a content scale of 2, twice the window's size in each
// direction. Empty when the window has none yet.
inline wxImage devicePixels(wxWindow* window)
{
    GdkWindow* gdkWindow = gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle()));
    if (!gdkWindow)
        return wxImage();
    const wxSize size = window->GetClientSize();
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdkWindow, 0, 0, size.x, size.y);
    if (!pixbuf)
        return wxImage();
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const guchar* px = data + y * stride + x * channels;
            image.SetRGB(x, y, px[0], px[1], px[2]);
        }
    g_object_unref(pixbuf);
    return image;
}

inline wxColour pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Channels equal within `tolerance` (anti-aliasing and blending round).
inline ::testing::AssertionResult near(const wxColour& actual, const wxColour& expected, int tolerance = 2)
{
    if (std::abs(actual.Red() - expected.Red()) <= tolerance
        && std::abs(actual.Green() - expected.Green()) <= tolerance
        && std::abs(actual.Blue() - expected.Blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.GetAsString(wxC2S_CSS_SYNTAX).utf8_string()
                                         << " is not " << expected.GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
}

// Whether any pixel of the rectangle is near `colour`.
inline bool anyNear(const wxImage& image, const wxRect& area, const wxColour& colour, int tolerance = 2)
{
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
            if (near(pixel(image, x, y), colour, tolerance))
                return true;
    return false;
}

// Counts the pixels of the image that are not near `colour`.
inline int countUnlike(const wxImage& image, const wxColour& colour, int tolerance = 8)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!near(pixel(image, x, y), colour, tolerance))
                ++count;
    return count;
}

// Counts the paint events a window receives (it sees them before the
// window's own handler, bound earlier, and passes them on). Unbinds itself
// when it goes, so a window that outlives it (and keeps painting, as an
// animated one does) never touches a dead counter.
class PaintCounter {
public:
    explicit PaintCounter(wxWindow* window)
        : window_(window)
    {
        window->Bind(wxEVT_PAINT, &PaintCounter::OnPaint, this);
    }
    ~PaintCounter()
    {
        if (window_)
            window_->Unbind(wxEVT_PAINT, &PaintCounter::OnPaint, this);
    }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    int count = 0;

private:
    void OnPaint(wxPaintEvent& event)
    {
        ++count;
        event.Skip();
    }
    wxWeakRef<wxWindow> window_;
};

} // namespace paintprobe
