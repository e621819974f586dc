#include "ui/controls/toggle_painting.h"

#include <algorithm>

#include <wx/graphics.h>
#include <wx/window.h>

#include "appearance/theme.h"

namespace ui {
namespace {

constexpr int kMarkDip = 15;
constexpr int kGapDip = 7;

} // namespace

wxSize toggleMinSize(const wxWindow& window, const wxString& label)
{
    int tw = 0;
    int th = 0;
    window.GetTextExtent(label, &tw, &th);
    return wxSize(window.FromDIP(kMarkDip) + window.FromDIP(kGapDip) + tw, std::max(window.FromDIP(kMarkDip), th));
}

double toggleMarkSide(const wxWindow& window)
{
    return window.FromDIP(kMarkDip);
}

double toggleMarkTop(const wxWindow& window, double clientHeight)
{
    return (clientHeight - toggleMarkSide(window)) / 2.0;
}

void drawToggleLabel(wxGraphicsContext& gc, const wxWindow& window, const appearance::Theme& theme,
                     const wxString& label, double clientHeight)
{
    gc.SetFont(window.GetFont(), theme.text());
    double tw = 0.0;
    double th = 0.0;
    gc.GetTextExtent(label, &tw, &th);
    gc.DrawText(label, toggleMarkSide(window) + window.FromDIP(kGapDip), (clientHeight - th) / 2.0);
}

} // namespace ui
