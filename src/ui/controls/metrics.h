#pragma once

#include <functional>

#include <wx/string.h>

class wxBitmap;
class wxGraphicsContext;
class wxWindow;

namespace ui {

// Cuts `text` so that it fits `maxWidth` pixels in the context's current
// font: unchanged when it fits (or is empty), else the longest prefix that
// fits followed by "…", else "…" alone. Cuts whole characters only.
wxString fitText(wxGraphicsContext& gc, const wxString& text, double maxWidth);
// The same with any measuring function (text -> width in pixels).
wxString fitText(const std::function<double(const wxString&)>& measureWidth,
                 const wxString& text, double maxWidth);

// Factor by which painted measures (corner radii, pen widths, insets) grow on
// this window: DPI scale / content scale. 1 on GTK. Window sizes use FromDIP.
double pixelScale(const wxWindow* window);
// The formula itself: dpiScale / contentScale, or dpiScale when contentScale <= 0.
double pixelScale(double dpiScale, double contentScale);

// The bitmap's own scale factor (GTK draws scaled bitmaps in logical units).
double bitmapScale(const wxBitmap& bitmap);

} // namespace ui
