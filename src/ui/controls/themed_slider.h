#pragma once

#include <wx/panel.h>

#include "ui/controls/pointer_tracker.h"

namespace ui {

// Custom-drawn horizontal slider for a whole number 0 .. maximum: a thin
// track filled with the accent up to a round thumb. A press anywhere jumps
// the value there, dragging follows the pointer; every change the user makes
// sends wxEVT_SLIDER with the new value. No keyboard handling.
class ThemedSlider : public wxPanel {
public:
    ThemedSlider(wxWindow* parent, int value, int maximum);
    ~ThemedSlider() override;

    void ApplyTheme();
    double ThumbRadius() const;

protected:
    // The thumb centre's x for `value` on a client `width` pixels wide; a
    // value outside 0 .. maximum is drawn at the nearer end of the track.
    double ThumbCentreX(double width) const;
    // The value under client x on a client `width` pixels wide.
    int ValueAtX(int x, double width) const;
    void SetValueFromX(int x);

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);

    int value;
    int maximum;
    // A drag is the window's own mouse capture; this only takes and gives
    // it back.
    PointerTracker pointer{this, PointerTracker::Refresh::Never};
};

} // namespace ui
