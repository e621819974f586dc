#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>

class wxWindow;

namespace testsupport {

// Synthetic input sent straight to a window's event handler chain, as the
// toolkit would deliver it (no X server round trip).

// A mouse event of `type` (wxEVT_LEFT_DOWN, wxEVT_ENTER_WINDOW, ...) at the
// client position; the left button counts as held for LEFT_DOWN and MOTION.
void sendMouse(wxWindow* window, wxEventType type, wxPoint position = wxPoint(5, 5));
// Left down then left up at the same place.
void clickAt(wxWindow* window, wxPoint position = wxPoint(5, 5));

// A key event of `type` (wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR_HOOK) with
// the key code. Returns whether it was skipped (left to the toolkit).
bool sendKey(wxWindow* window, wxEventType type, int keyCode);
// A key press as the toolkit delivers one: wxEVT_CHAR_HOOK to the focused
// window's top-level window first; when that skips it, KEY_DOWN and KEY_UP
// to the focused window. `focus` null: wxWindow::FindFocus().
void pressKey(int keyCode, wxWindow* focus = nullptr);

} // namespace testsupport
