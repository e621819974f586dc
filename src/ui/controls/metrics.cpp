/*
 * Shortens text to a width and works out scale factors for painting. The context overload of
 * fitText only supplies a measuring function to the general one, and the window overload of
 * pixelScale passes the window's two factors to the formula.
 */
#include "ui/controls/metrics.h"

#include <wx/bitmap.h>
#include <wx/graphics.h>
#include <wx/window.h>

namespace ui {

namespace {
const wxString kEllipsis = wxString::FromUTF8("\xE2\x80\xA6");
} // namespace

wxString fitText(const std::function<double(const wxString&)>& measureWidth,
                 const wxString& text, double maxWidth)
{
    if (text.empty() || maxWidth >= measureWidth(text))
        return text;
    // wxString holds whole code points here, so a cut never splits a character.
    wxString candidate = text;
    // Drops one character at a time and measures with the ellipsis, so the first fit is the
    // longest. With 10 px per character and maxWidth 30, "abcd" ends as "ab…".
    while (!candidate.empty()) {
        candidate.RemoveLast();
        const wxString shown = candidate + kEllipsis;
        if (maxWidth >= measureWidth(shown))
            return shown;
    }
    // Returned even when the ellipsis itself is wider than maxWidth, so callers may still get an
    // overflow.
    return kEllipsis;
}

wxString fitText(wxGraphicsContext& gc, const wxString& text, double maxWidth)
{
    return fitText(
        [&gc](const wxString& s) {
            wxDouble width = 0;
            wxDouble height = 0;
            gc.GetTextExtent(s, &width, &height);
            return static_cast<double>(width);
        },
        text, maxWidth);
}

double pixelScale(double dpiScale, double contentScale)
{
    if (contentScale <= 0.0)
        return dpiScale;
    return dpiScale / contentScale;
}

double pixelScale(const wxWindow* window)
{
    if (!window)
        return 1.0;
    return pixelScale(window->GetDPIScaleFactor(), window->GetContentScaleFactor());
}

double bitmapScale(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return 1.0;
    return bitmap.GetScaleFactor();
}

} // namespace ui
