#pragma once

#include <functional>

#include <wx/panel.h>

#include "ui/controls/pointer_tracker.h"
#include "ui/controls/scroll_model.h"

namespace ui {

// Custom-drawn vertical scroll bar for a window that scrolls its own content:
// a flat track with a pill-shaped thumb. The owner hands it the geometry in
// its own units (SetScrollbar, silent) and hears of every position the user
// picks by dragging or paging through the callback. No wheel or keyboard
// handling: the owner scrolls for those and hands the geometry back.
class ThemedScrollBar : public wxPanel {
public:
    explicit ThemedScrollBar(wxWindow* parent);
    ~ThemedScrollBar() override;

    void SetScrollbar(int position, int thumbSize, int range, int pageSize);
    void SetOnScroll(std::function<void(int)> callback);
    bool IsScrollable() const;
    // Moves the thumb as the user does: clamped, and the callback runs when
    // the position changed. (The window's own SetPosition(wxPoint) stays.)
    using wxPanel::SetPosition;
    void SetPosition(int newPosition);
    int MaxPosition() const;
    wxRect ThumbRect() const;
    void ApplyTheme();

    // Tabbing never stops on the bar: the generic keyboard navigation of
    // GTK would otherwise hand the focus to any childless panel.
    bool AcceptsFocusFromKeyboard() const override { return false; }

protected:
    ScrollModel Model() const;

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    int position = 0;
    int thumbSize = 0;
    int range = 0;
    int pageSize = 0;
    // Hovered: the pointer is over the thumb; pressed: a thumb drag holds
    // the mouse capture.
    PointerTracker thumb{this, PointerTracker::Refresh::Never};
    int dragOffset = 0;
    std::function<void(int)> onScroll;
};

} // namespace ui
