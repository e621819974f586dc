#pragma once

// Whether to ask GTK for its X11 backend before the toolkit starts: on a
// Wayland session with XWayland at hand, unless the user chose a backend. The
// notification-area icon, the popups placed in screen coordinates and the zoom
// transition need X11. Arguments are the environment's values (null = unset).
bool shouldPreferX11(const char* gdkBackend, const char* sessionType, const char* waylandDisplay,
                     const char* x11Display);

// Sets GDK_BACKEND=x11 when shouldPreferX11 says so for this process.
void preferX11Backend();
