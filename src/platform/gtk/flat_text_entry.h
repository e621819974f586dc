#pragma once

class wxColour;
class wxTextCtrl;

namespace platform {

// Makes a single-line, borderless text field read as part of the control
// that hosts it: no frame, no inset shadow, no focus outline, a flat fill
// of `background` and text in `foreground`. GTK themes draw all of those
// on entries even when the frame is switched off. Call it again after a
// theme change; later calls replace the colours. Multi-line fields and
// windows without a GTK entry are left as they are. With `textInset` >= 0
// the text starts that many pixels in, with no other padding, and the field
// may be made as low as its text (the theme's minimum height is dropped).
void styleFlatTextEntry(wxTextCtrl* field, const wxColour& background, const wxColour& foreground,
                        int textInset = -1);

} // namespace platform
