#pragma once

#include <wx/bitmap.h>
#include <wx/odcombo.h>

namespace ui {

// The drop-down selector of the dialogs: the toolkit's owner-drawn combo box
// in the theme's colours, with a painted chevron as its button and list rows
// of a fixed height. Read-only unless created editable (then the user may
// also type a value). Items, selection, the popup, keys and events are the
// combo box's own (Append, SetSelection, GetSelection, GetValue).
class ThemedChoice : public wxOwnerDrawnComboBox {
public:
    ThemedChoice(wxWindow* parent, bool editable);
    ~ThemedChoice() override;

    // Colours of the control (and its text field, when editable) and a new
    // arrow bitmap from the current theme; repaints.
    void ApplyTheme();

    // The 22 x 20 DIP button bitmap at the window's scale factor: `background`
    // with a downward chevron in `foreground`. Invalid when the bitmap cannot
    // be made.
    wxBitmap RenderArrow(const wxColour& background, const wxColour& foreground) const;

    // Height of every list row, in DIP.
    static constexpr int kRowHeightDip = 22;
    // Left inset of an item's text, in DIP.
    static constexpr int kTextInsetDip = 6;
    // Pen width of the chevron at pixel scale s: max(1, 20 s / 11 truncated).
    static int ArrowPenWidth(double scale);

protected:
    void PositionTextCtrl(int textCtrlXAdjust = 0, int textCtrlYAdjust = 0) override;
    void DrawButton(wxDC& dc, const wxRect& rect, int flags = Button_PaintBackground) override;
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const override;
};

} // namespace ui
