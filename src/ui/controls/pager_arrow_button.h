#pragma once

#include <functional>

#include <wx/geometry.h>

#include "ui/controls/pointer_tracker.h"
#include "ui/controls/round_control.h"

namespace ui {

// A round pager button with a chevron pointing left (wxLEFT) or right (any
// other direction). A left click runs the callback; owners disable the arrow
// at the first or last page.
class PagerArrowButton : public RoundControl {
public:
    PagerArrowButton(wxWindow* parent, int direction);

    void SetOnClick(std::function<void()> callback);

    // Disabling clears the hover first; repaints only when the state changed.
    bool Enable(bool enable = true) override;

    int GetDirection() const { return direction; }
    bool IsHovered() const { return pointer.IsHovered(); }

    // Ring pen max(1, round(1.5 s)) and chevron pen max(1, round(2 s)).
    static int OutlinePenWidth(double scale);
    static int ChevronPenWidth(double scale);
    // The chevron around (cx, cy): from `from` to the tip and on to `to`.
    struct Chevron {
        wxPoint2DDouble from;
        wxPoint2DDouble tip;
        wxPoint2DDouble to;
    };
    static Chevron ChevronFor(int direction, double cx, double cy, double scale);

private:
    void OnLeftDown(wxMouseEvent& event);
    void PaintFace(PaintScope& paint, wxGraphicsContext& gc, const appearance::Theme& theme,
                   double scale) override;
    bool ShowsHover() const override { return pointer.IsHovered(); }
    void ForgetHover() override { pointer.SetHovered(false); }

    int direction;
    PointerTracker pointer{this};
    std::function<void()> onClick;
};

} // namespace ui
