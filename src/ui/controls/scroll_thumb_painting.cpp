/*
 * Fills one rounded rectangle as the scroll thumb, in a colour chosen by whether the thumb is
 * active.
 */
#include "ui/controls/scroll_thumb_painting.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/window.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scaled_accent.h"

namespace ui {

void paintScrollThumb(PaintScope& paint, const wxWindow& window, const appearance::Theme& theme, const wxRect& thumb,
                      bool active)
{
    if (thumb.IsEmpty())
        return;
    wxGraphicsContext* gc = paint.Graphics();
    if (!gc)
        return;
    const wxColour colour = active ? scaledAccent(theme) : appearance::mix(theme.neutral(), theme.mutedText(), 0.55);
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    const double inset = window.FromDIP(2);
    const double w = thumb.width - 2 * inset;
    const double h = thumb.height - 2 * inset;
    // A 12 x 8 thumb with an inset of 2 leaves 8 x 4; the height is raised to 8, giving a circle
    // of radius 4 that reaches below the inset area.
    gc->DrawRoundedRectangle(thumb.x + inset, thumb.y + inset, w, std::max(w, h), w / 2);
}

} // namespace ui
