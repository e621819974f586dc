#include "ui/controls/toggle_painting.h"

#include <algorithm>

#include <wx/graphics.h>
#include <wx/window.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scaled_accent.h"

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

void paintToggle(wxWindow& window, wxDC* target, const wxString& label, const ToggleMarkPainter& drawMark)
{
    const appearance::Theme* theme = appearance::currentTheme();
    PaintScope paint(&window, target, theme ? theme->surface() : window.GetBackgroundColour());
    wxGraphicsContext* gc = paint.Graphics();
    if (!theme || !gc)
        return;

    const double height = paint.Size().y;
    ToggleMark mark;
    mark.side = toggleMarkSide(window);
    mark.top = toggleMarkTop(window, height);
    mark.line = window.FromDIP(1);
    mark.accent = scaledAccent(*theme);
    drawMark(*gc, *theme, mark);

    drawToggleLabel(*gc, window, *theme, label, height);
}

} // namespace ui
