#pragma once

#include <cstddef>
#include <functional>

#include "ui/controls/round_control.h"

namespace ui {

// A row of page dots with a count caption at the right end. The owner tells
// it the page count, the current page and the caption; a click on another
// page's dot runs the page-selected callback (the owner answers with SetPages).
class PageIndicator : public RoundControl {
public:
    explicit PageIndicator(wxWindow* parent);

    // Stores the count and the current page and forgets the hovered dot;
    // nothing happens when both are unchanged.
    void SetPages(std::size_t count, std::size_t current);
    // Caption "first-last/total", or "last/total" when first >= last, empty
    // when total is 0. Repaints only when the caption changes.
    void SetRange(std::size_t first, std::size_t last, std::size_t total);
    void SetOnPageSelected(std::function<void(std::size_t)> callback);

    std::size_t GetPageCount() const { return pageCount; }
    std::size_t GetCurrent() const { return current; }
    const wxString& GetCaption() const { return caption; }
    int GetHoveredDot() const { return hoveredDot; }

    // Layout, in pixels at pixel scale s, with w the client width.
    // Dot row width: 0 for fewer than two pages, else n 7 s + (n - 1) 8 s.
    static double DotsWidth(std::size_t pageCount, double scale);
    // x of the first dot: centred while it fits, kept 16 s clear of the
    // caption, never before the 12 s margin.
    static double FirstDotX(double width, double scale, double rowWidth, double captionWidth);
    // Index of the dot whose cell (one 15 s pitch, centred on the dot) holds
    // x, or -1.
    static int DotAt(double x, std::size_t pageCount, double firstDotX, double scale);
    static wxString CaptionFor(std::size_t first, std::size_t last, std::size_t total);

    // The same for this control as it stands.
    double CaptionWidth() const;
    double FirstDotX() const;
    int DotAt(int x) const;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void PaintFace(PaintScope& paint, wxGraphicsContext& gc, const appearance::Theme& theme,
                   double scale) override;
    bool ShowsHover() const override { return hoveredDot != -1; }
    // Called while painting: the paint under way shows it.
    void ForgetHover() override { hoveredDot = -1; }

    std::size_t pageCount = 0;
    std::size_t current = 0;
    wxString caption;
    int hoveredDot = -1;
    std::function<void(std::size_t)> onPageSelected;
};

} // namespace ui
