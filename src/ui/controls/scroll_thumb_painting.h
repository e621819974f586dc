#pragma once

class wxRect;
class wxWindow;

namespace appearance {
class Theme;
}

namespace ui {

class PaintScope;

// Draws the pill-shaped scroll thumb shared by the list box and the scroll
// bar into `thumb` (client pixels): inset by 2 DIP on every side, never
// shorter than it is wide, without an outline; the accent while `active`
// (hovered or dragged), else neutral mixed towards the muted text. The
// paint's graphics context is made only for a thumb that is not empty;
// without one nothing is drawn.
void paintScrollThumb(PaintScope& paint, const wxWindow& window, const appearance::Theme& theme, const wxRect& thumb,
                      bool active);

} // namespace ui
