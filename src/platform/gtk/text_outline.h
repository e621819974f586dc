#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

class wxFont;

namespace platform {

// One point of a text outline, in the order the outline is traced.
struct TextOutlinePoint {
    enum Kind : std::uint8_t {
        Move = 0,  // starts a figure
        Line = 1,  // straight line to the point
        Curve = 2, // one of three points of a cubic Bezier (two controls, then the end)
    };

    double x = 0;
    double y = 0;
    std::uint8_t kind = Move;
    // The figure is closed after this point.
    bool closes = false;
};

// Lays `text` out in `font`'s own face, weight and style at an em height of
// `pixelHeight` pixels and returns its glyph outlines in pixels, y growing
// downwards, relative to the top-left corner of the laid-out line. Returns
// false, leaving `points` untouched, when the font is unusable, the height is
// not positive or the text yields no outline (blank or empty text).
bool textOutline(const wxFont& font, double pixelHeight, const wxString& text,
                 std::vector<TextOutlinePoint>& points);

} // namespace platform
