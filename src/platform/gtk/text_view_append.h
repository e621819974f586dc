#pragma once

#include <string_view>

class wxTextCtrl;

namespace platform {

// Appends UTF-8 text at the end of a multi-line text control and leaves its
// view and cursor where they are (the toolkit's own append scrolls to the
// insertion point, and only once GTK has laid the new text out). Text that
// is not valid UTF-8 without NUL bytes is not appended.
void appendKeepingView(wxTextCtrl& text, std::string_view utf8);

} // namespace platform
