#pragma once

// Helpers shared by the window tests of the custom-drawn controls: a theme
// registry when the environment has none, a host frame, and synthetic mouse
// events delivered straight to a control's handlers.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "appearance/theme_registry.h"
#include "support/gui/gui_environment.h"
#include "ui/controls/round_control.h"

namespace controltest {

// Theme indexes used for the screenshots: Blue is dark, Default light.
constexpr int kDarkTheme = 1;
constexpr int kLightTheme = 0;

// A shown frame with a plain panel in it; controls are children of `panel`
// and placed with explicit sizes, so their client sizes are exact.
class ControlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!appearance::currentTheme())
            registry_ = std::make_unique<appearance::ThemeRegistry>();
        previousTheme_ = appearance::currentThemeIndex();
        previousSaturation_ = appearance::saturationLevel();
        frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(40, 40), wxSize(480, 360));
        panel = new wxPanel(frame, wxID_ANY);
        frame->Show();
        testsupport::pumpEvents();
    }

    void TearDown() override
    {
        appearance::selectTheme(previousTheme_);
        appearance::setSaturationLevel(previousSaturation_);
        frame->Destroy();
        testsupport::pumpEvents();
        registry_.reset();
    }

    // Recolours the panel for the theme and lets everything repaint.
    void useTheme(int index)
    {
        appearance::selectTheme(index);
        if (const appearance::Theme* theme = appearance::currentTheme())
            panel->SetBackgroundColour(theme->surface());
        panel->Refresh();
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;

private:
    std::unique_ptr<appearance::ThemeRegistry> registry_;
    int previousTheme_ = 0;
    int previousSaturation_ = 8;
};

// Where the pointer is, for the round controls, while a test hovers them
// with synthetic events: over the windows named and nowhere else (a round
// control forgets its hover at a paint on screen without the pointer over
// it). The real pointer answers again when it goes.
class PointerOver {
public:
    explicit PointerOver(std::vector<const wxWindow*> windows)
    {
        ui::RoundControl::SetPointerProbeForTesting([windows](const wxWindow& window) {
            return std::find(windows.begin(), windows.end(), &window) != windows.end();
        });
    }
    ~PointerOver() { ui::RoundControl::SetPointerProbeForTesting(nullptr); }
    PointerOver(const PointerOver&) = delete;
    PointerOver& operator=(const PointerOver&) = delete;
};

// Sends a mouse event of `type` at client point (x, y) through the window's
// own handler chain. Returns whether a handler consumed it (did not skip).
inline bool sendMouse(wxWindow* window, wxEventType type, int x, int y, bool leftDown = false)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(wxPoint(x, y));
    event.SetLeftDown(leftDown);
    return window->GetEventHandler()->ProcessEvent(event);
}

inline bool press(wxWindow* window, int x, int y) { return sendMouse(window, wxEVT_LEFT_DOWN, x, y, true); }
inline bool release(wxWindow* window, int x, int y) { return sendMouse(window, wxEVT_LEFT_UP, x, y); }
inline bool drag(wxWindow* window, int x, int y) { return sendMouse(window, wxEVT_MOTION, x, y, true); }
inline bool hover(wxWindow* window, int x, int y) { return sendMouse(window, wxEVT_MOTION, x, y); }
inline bool leave(wxWindow* window) { return sendMouse(window, wxEVT_LEAVE_WINDOW, -1, -1); }

// A wheel event; `horizontal` gives the swipe that GTK sends as a wheel event.
inline bool wheel(wxWindow* window, int rotation, int delta = 120, int lines = 3, bool horizontal = false)
{
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = delta;
    event.m_linesPerAction = lines;
    event.m_wheelAxis = horizontal ? wxMOUSE_WHEEL_HORIZONTAL : wxMOUSE_WHEEL_VERTICAL;
    return window->GetEventHandler()->ProcessEvent(event);
}

inline void loseCapture(wxWindow* window)
{
    if (window->HasCapture())
        window->ReleaseMouse();
    wxMouseCaptureLostEvent event(window->GetId());
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Whether `window` is the focused widget of its top-level window. GTK keeps
// that per window whether or not the X server gives the window the input
// focus, so it holds while other tests run windows on the same display.
inline bool hasWindowFocus(wxWindow* window)
{
    GtkWidget* top = static_cast<GtkWidget*>(wxGetTopLevelParent(window)->GetHandle());
    return gtk_window_get_focus(GTK_WINDOW(top)) == static_cast<GtkWidget*>(window->GetHandle());
}

// For failure messages: the class and name of the window that holds its
// top-level window's focus, "none" when no window of ours does.
inline std::string focusedWindowName(wxWindow* topLevel)
{
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(static_cast<GtkWidget*>(topLevel->GetHandle())));
    std::vector<wxWindow*> pending{topLevel};
    while (!pending.empty()) {
        wxWindow* window = pending.back();
        pending.pop_back();
        if (static_cast<GtkWidget*>(window->GetHandle()) == focus)
            return (window->GetClassInfo()->GetClassName() + wxString(" ") + window->GetName()).utf8_string();
        for (wxWindow* child : window->GetChildren())
            pending.push_back(child);
    }
    return focus ? G_OBJECT_TYPE_NAME(focus) : "none";
}

// Gives the top-level window the input focus of the display (other test
// binaries may run windows on the same display). Returns whether it has it.
inline bool activate(wxWindow* topLevel)
{
    auto* top = GTK_WINDOW(static_cast<GtkWidget*>(topLevel->GetHandle()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        testsupport::pumpEvents(1);
        if (gtk_window_is_active(top))
            return true;
        gtk_window_present(top);
    }
    return false;
}

// A Tab key press (with Shift: backwards) as GTK delivers it to the focused
// widget of `topLevel`, so the toolkit's own key handling decides where the
// focus goes. GTK moves the focus by keyboard only in the active window, so
// the window is activated first; returns false when it could not be.
inline bool pressTab(wxWindow* topLevel, bool shift)
{
    if (!activate(topLevel))
        return false;
    GtkWidget* top = static_cast<GtkWidget*>(topLevel->GetHandle());
    GdkDisplay* display = gtk_widget_get_display(top);
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top)));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = shift ? GDK_SHIFT_MASK : 0;
    event->key.keyval = shift ? GDK_KEY_ISO_Left_Tab : GDK_KEY_Tab;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_Tab, &keys, &count)
        && count > 0)
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    event->type = GDK_KEY_RELEASE;
    gtk_main_do_event(event);
    gdk_event_free(event);
    testsupport::pumpEvents();
    return true;
}

// The pixels of `window`'s client area as they are on the display, read back
// after the window has repainted. An invalid image when they cannot be read.
inline wxImage grabClientArea(wxWindow* window)
{
    window->Refresh();
    window->Update();
    testsupport::pumpEvents(20);
    wxWindow* top = wxGetTopLevelParent(window);
    GdkWindow* gdkWindow = gtk_widget_get_window(static_cast<GtkWidget*>(top->GetHandle()));
    if (!gdkWindow)
        return wxImage();
    int topX = 0;
    int topY = 0;
    gdk_window_get_origin(gdkWindow, &topX, &topY);
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0)) - wxPoint(topX, topY);
    const wxSize size = window->GetClientSize();
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdkWindow, origin.x, origin.y, size.x, size.y);
    if (!pixbuf)
        return wxImage();
    wxImage image(size.x, size.y);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const guchar* px = data + y * stride + x * channels;
            image.SetRGB(x, y, px[0], px[1], px[2]);
        }
    g_object_unref(pixbuf);
    return image;
}

// Whether the pixel (x, y) of `image` is `expected`, each channel within
// `tolerance` (blending and anti-aliasing round).
inline ::testing::AssertionResult pixelIs(const wxImage& image, int x, int y, const wxColour& expected,
                                          int tolerance = 2)
{
    if (!image.IsOk() || x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return ::testing::AssertionFailure() << "no pixel at " << x << "," << y;
    const int r = image.GetRed(x, y);
    const int g = image.GetGreen(x, y);
    const int b = image.GetBlue(x, y);
    if (std::abs(r - expected.Red()) <= tolerance && std::abs(g - expected.Green()) <= tolerance
        && std::abs(b - expected.Blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is (" << r << "," << g << "," << b
                                         << "), expected (" << int(expected.Red()) << "," << int(expected.Green())
                                         << "," << int(expected.Blue()) << ")";
}

// Counts the command events of one type that reach the parent, remembering
// the last integer payload.
struct CommandRecorder {
    template <typename EventTag>
    CommandRecorder(wxWindow* parent, const EventTag& type)
    {
        parent->Bind(type, [this](wxCommandEvent& event) {
            ++count;
            lastInt = event.GetInt();
            lastObject = event.GetEventObject();
        });
    }
    int count = 0;
    int lastInt = -12345;
    wxObject* lastObject = nullptr;
};

} // namespace controltest
