/*
 * Builds wx mouse and key events by hand and passes them to the window's event handler at once, so
 * the handlers have run by the time each function returns.
 */
#include "support/gui/synthetic_input.h"

#include <wx/toplevel.h>
#include <wx/window.h>

namespace testsupport {

void sendMouse(wxWindow* window, wxEventType type, wxPoint position)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(position);
    event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION;
    window->GetEventHandler()->ProcessEvent(event);
}

void clickAt(wxWindow* window, wxPoint position)
{
    sendMouse(window, wxEVT_LEFT_DOWN, position);
    sendMouse(window, wxEVT_LEFT_UP, position);
}

bool sendKey(wxWindow* window, wxEventType type, int keyCode)
{
    wxKeyEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.m_keyCode = keyCode;
    // ProcessEvent returns true when a handler took the event without skipping it, hence the
    // negation.
    return !window->GetEventHandler()->ProcessEvent(event);
}

void pressKey(int keyCode, wxWindow* focus)
{
    if (!focus)
        focus = wxWindow::FindFocus();
    // With no focused window there is nobody to send the key to, and the call does nothing.
    if (!focus)
        return;
    wxWindow* top = wxGetTopLevelParent(focus);
    if (top && !sendKey(top, wxEVT_CHAR_HOOK, keyCode))
        return;
    sendKey(focus, wxEVT_KEY_DOWN, keyCode);
    sendKey(focus, wxEVT_KEY_UP, keyCode);
}

} // namespace testsupport
