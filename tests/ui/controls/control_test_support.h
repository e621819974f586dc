#pragma once

// Helpers shared by the window tests of the custom-drawn controls: a theme
// registry when the environment has none, a host frame, and synthetic mouse
// events delivered straight to a control's handlers.

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "appearance/theme_registry.h"
#include "support/gui/gui_environment.h"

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
