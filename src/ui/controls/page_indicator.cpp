/*
 * Draws a row of page dots with a caption at the right edge and turns clicks on the dots into page
 * requests. The static layout functions work on plain numbers, and both painting and hit-testing
 * take the dot positions from them, so a dot reacts where it is drawn. A click only reports an
 * index through the callback; the highlighted page moves when SetPages is called. The hovered dot
 * is shared state: mouse handlers and SetPages write it, and the next paint reads it.
 */
#include "ui/controls/page_indicator.h"

#include <algorithm>
#include <utility>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/headline_fonts.h"
#include "appearance/theme.h"
#include "ui/controls/metrics.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scaled_accent.h"

namespace ui {

namespace {

constexpr double kDot = 7.0;
constexpr double kGap = 8.0;
// The pitch is also the width of a dot's click cell, so neighbouring cells meet with no dead strip
// between them.
constexpr double kPitch = kDot + kGap;
constexpr double kMargin = 12.0;
constexpr double kCaptionClearance = 16.0;

wxFont captionFont()
{
    return appearance::headlineFont(8, 700);
}

} // namespace

PageIndicator::PageIndicator(wxWindow* parent)
    : RoundControl(parent)
{
    // The width of -1 leaves the horizontal size to the layout; only the height has a minimum.
    SetMinSize(wxSize(-1, FromDIP(30)));
    Bind(wxEVT_LEFT_DOWN, &PageIndicator::OnLeftDown, this);
    Bind(wxEVT_MOTION, &PageIndicator::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &PageIndicator::OnMouseLeave, this);
}

void PageIndicator::SetPages(std::size_t count, std::size_t currentPage)
{
    if (count == pageCount && currentPage == current)
        return;
    pageCount = count;
    current = currentPage;
    // The old index may mean another page now, so the hover stays off until the next mouse move
    // finds a dot again.
    hoveredDot = -1;
    Refresh();
}

wxString PageIndicator::CaptionFor(std::size_t first, std::size_t last, std::size_t total)
{
    if (total == 0)
        return wxString();
    // For 11, 20, 95 the text is "11-20/95"; a last page holding one item, 95, 95, 95, gives
    // "95/95". The casts give the arguments the exact type that %lld expects.
    if (first < last)
        return wxString::Format("%lld-%lld/%lld", static_cast<long long>(first),
                                static_cast<long long>(last), static_cast<long long>(total));
    return wxString::Format("%lld/%lld", static_cast<long long>(last), static_cast<long long>(total));
}

void PageIndicator::SetRange(std::size_t first, std::size_t last, std::size_t total)
{
    const wxString text = CaptionFor(first, last, total);
    if (text == caption)
        return;
    caption = text;
    Refresh();
}

void PageIndicator::SetOnPageSelected(std::function<void(std::size_t)> callback)
{
    onPageSelected = std::move(callback);
}

double PageIndicator::DotsWidth(std::size_t n, double s)
{
    // With n unsigned, n - 1 would wrap for n = 0, so this return has to come first. Five pages at
    // scale 1 give 35 + 32 = 67.
    if (n < 2)
        return 0.0;
    return static_cast<double>(n) * kDot * s + static_cast<double>(n - 1) * kGap * s;
}

double PageIndicator::FirstDotX(double width, double s, double rowWidth, double captionWidth)
{
    const double centred = (width - rowWidth) / 2.0;
    // The rightmost start that still clears the caption. At scale 1 with a row of 67 and a caption
    // of 40, a width of 400 gives centred 166.5 against 265, so the row is centred; a width of 200
    // gives 66.5 against 65, so it shifts left to 65. The margin is applied last and wins when
    // there is no room for both.
    const double clearOfCaption = (width - kMargin * s) - captionWidth - kCaptionClearance * s - rowWidth;
    return std::max(kMargin * s, std::min(centred, clearOfCaption));
}

int PageIndicator::DotAt(double x, std::size_t n, double firstDotX, double s)
{
    if (n <= 1)
        return -1;
    // Half a gap is added so that a cell starts before its dot: with the first dot at 100 and
    // scale 1, x from 96 up to but not including 111 is dot 0.
    const double d = x - firstDotX + kGap / 2.0 * s;
    const double pitch = kPitch * s;
    // A negative distance must be caught before the cast, which would truncate -0.5 to dot 0. The
    // negated test rejects a zero scale and NaN before the division.
    if (d < 0 || !(pitch > 0))
        return -1;
    const double i = d / pitch; // truncated below
    // The range is checked while the value is still a double, so the cast to int only sees an
    // index below n.
    if (i >= static_cast<double>(n))
        return -1;
    return static_cast<int>(i);
}

double PageIndicator::CaptionWidth() const
{
    if (caption.empty())
        return 0.0;
    const wxFont font = captionFont();
    wxCoord w = 0;
    wxCoord h = 0;
    // The font is passed in because the window would otherwise measure with its own font, while
    // PaintFace draws the caption with this one.
    GetTextExtent(caption, &w, &h, nullptr, nullptr, &font);
    return w;
}

double PageIndicator::FirstDotX() const
{
    const double s = pixelScale(this);
    return FirstDotX(GetClientSize().x, s, DotsWidth(pageCount, s), CaptionWidth());
}

// Only x decides, so a click above or below a dot still counts as a hit on it.
int PageIndicator::DotAt(int x) const
{
    return DotAt(x, pageCount, FirstDotX(), pixelScale(this));
}

void PageIndicator::OnLeftDown(wxMouseEvent& event)
{
    const int i = DotAt(event.GetX());
    // The sign test comes first because -1 cast to an unsigned type would become a huge page
    // index.
    if (i >= 0 && static_cast<std::size_t>(i) != current && onPageSelected)
        onPageSelected(static_cast<std::size_t>(i));
    event.Skip();
}

void PageIndicator::OnMotion(wxMouseEvent& event)
{
    const int i = DotAt(event.GetX());
    // Motion events arrive in a stream, so a repaint is asked for only when the pointer enters
    // another cell.
    if (i != hoveredDot) {
        hoveredDot = i;
        Refresh();
    }
    event.Skip();
}

void PageIndicator::OnMouseLeave(wxMouseEvent& event)
{
    if (hoveredDot != -1) {
        hoveredDot = -1;
        Refresh();
    }
    event.Skip();
}

void PageIndicator::PaintFace(PaintScope& paint, wxGraphicsContext& gc, const appearance::Theme& theme,
                              double s)
{
    const wxSize size = paint.Size();
    const double cy = size.y / 2.0;

    if (pageCount >= 2) {
        const wxColour accent = scaledAccent(theme);
        const wxColour inactive = appearance::mix(theme.neutral(), theme.mutedText(), 0.25);
        const wxColour hoveredColour = appearance::mix(inactive, accent, 0.5);
        gc.SetPen(*wxTRANSPARENT_PEN);
        double x = FirstDotX(size.x, s, DotsWidth(pageCount, s), CaptionWidth());
        for (std::size_t i = 0; i < pageCount; ++i) {
            wxColour fill = inactive;
            // The current page is tested first, so hovering it does not change its colour.
            if (i == current)
                fill = accent;
            else if (hoveredDot >= 0 && i == static_cast<std::size_t>(hoveredDot))
                fill = hoveredColour;
            gc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
            gc.DrawEllipse(x, cy - kDot / 2.0 * s, kDot * s, kDot * s);
            x += kPitch * s;
        }
    }

    if (!caption.empty()) {
        // The font must be set before the text is measured, since the context measures with its
        // current font.
        gc.SetFont(captionFont(), theme.mutedText());
        wxDouble tw = 0;
        wxDouble th = 0;
        gc.GetTextExtent(caption, &tw, &th);
        gc.DrawText(caption, size.x - kMargin * s - tw, cy - th / 2.0);
    }
}

} // namespace ui
