#include "ui/controls/circle_icon_button.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/image.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "ui/controls/metrics.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scaled_accent.h"

namespace ui {

namespace {

constexpr int kInkMargin = 4;

int roundHalfAway(double v)
{
    return static_cast<int>(std::lround(v));
}

} // namespace

CircleIconButton::CircleIconButton(wxWindow* parent, const wxString& glyphText, const wxString& tooltip)
    : RoundControl(parent)
    , glyph(glyphText)
{
    SetMinSize(FromDIP(wxSize(26, 26)));
    SetCursor(wxCursor(wxCURSOR_HAND));
    SetToolTip(tooltip);
    Bind(wxEVT_LEFT_DOWN, &CircleIconButton::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CircleIconButton::OnMotion, this);
    pointer.BindHover();
}

void CircleIconButton::SetOnClick(std::function<void()> callback)
{
    onClick = std::move(callback);
}

void CircleIconButton::OnLeftDown(wxMouseEvent& event)
{
    if (onClick) {
        // The window the click opens may cover the button and take the
        // pointer's leave with it.
        pointer.SetHovered(false);
        onClick();
    }
    event.Skip();
}

// A pointer still over the button after its window opened elsewhere lights
// it again at its next move.
void CircleIconButton::OnMotion(wxMouseEvent& event)
{
    if (!pointer.IsHovered())
        pointer.SetHovered(true);
    event.Skip();
}

CircleIconButton::Circle CircleIconButton::CircleFor(int width, int height, double scale)
{
    Circle c;
    c.stroke = std::max(1.0, 1.4 * scale);
    c.diameter = std::min({20.0 * scale, width - c.stroke, height - c.stroke});
    c.x = (width - c.diameter) / 2.0;
    c.y = (height - c.diameter) / 2.0;
    return c;
}

wxPoint CircleIconButton::GlyphOrigin(double cx, double cy, const wxRect& ink, int textWidth, int textHeight)
{
    if (ink.IsEmpty())
        return wxPoint(roundHalfAway(cx - textWidth / 2.0), roundHalfAway(cy - textHeight / 2.0));
    return wxPoint(roundHalfAway(cx - ink.x - ink.width / 2.0), roundHalfAway(cy - ink.y - ink.height / 2.0));
}

int CircleIconButton::GlyphPointSize(int windowPointSize)
{
    return std::max(6, windowPointSize - 1);
}

wxRect CircleIconButton::MeasureInkBox(wxDC& dc, const wxString& glyphText, const wxFont& font)
{
    wxCoord tw = 0;
    wxCoord th = 0;
    dc.GetTextExtent(glyphText, &tw, &th, nullptr, nullptr, &font);
    if (tw <= 0 || th <= 0)
        return wxRect();

    wxBitmap bitmap;
    if (!bitmap.CreateWithDIPSize(wxSize(tw + 2 * kInkMargin, th + 2 * kInkMargin),
                                  dc.GetContentScaleFactor(), 24))
        return wxRect();
    {
        wxMemoryDC mem(bitmap);
        mem.SetBackground(*wxWHITE_BRUSH);
        mem.Clear();
        mem.SetFont(font);
        mem.SetTextForeground(*wxBLACK);
        mem.DrawText(glyphText, kInkMargin, kInkMargin);
    }
    const wxImage image = bitmap.ConvertToImage();
    if (!image.IsOk())
        return wxRect();

    int minX = image.GetWidth();
    int minY = image.GetHeight();
    int maxX = -1;
    int maxY = -1;
    const unsigned char* data = image.GetData();
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned char* px = data + 3 * (static_cast<std::size_t>(y) * image.GetWidth() + x);
            if (px[0] < 250 || px[1] < 250 || px[2] < 250) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0)
        return wxRect();

    const double f = bitmapScale(bitmap);
    auto r = [f](double v) { return roundHalfAway(v / f); };
    return wxRect(r(minX) - kInkMargin, r(minY) - kInkMargin, r(maxX - minX + 1), r(maxY - minY + 1));
}

void CircleIconButton::PaintFace(PaintScope& paint, wxGraphicsContext& gc, const appearance::Theme& theme,
                                 double s)
{
    const wxSize size = paint.Size();
    const bool hovered = pointer.IsHovered();
    const wxColour accent = scaledAccent(theme);
    const wxColour idleRing = appearance::mix(theme.neutral(), theme.mutedText(), 0.25);
    const wxColour ringColour = hovered ? accent : idleRing;
    const wxColour glyphColour = hovered ? accent : theme.mutedText();

    const Circle circle = CircleFor(size.x, size.y, s);
    // A button smaller than its own ring has no room for anything.
    if (!(circle.diameter > 0))
        return;

    if (hovered) {
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(wxColour(accent.Red(), accent.Green(), accent.Blue(), 38), wxBRUSHSTYLE_SOLID));
        gc.DrawEllipse(circle.x, circle.y, circle.diameter, circle.diameter);
    }
    gc.SetPen(wxPen(ringColour, static_cast<int>(circle.stroke), wxPENSTYLE_SOLID));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.DrawEllipse(circle.x, circle.y, circle.diameter, circle.diameter);
    gc.Flush();

    wxFont font = GetFont();
    font.SetPointSize(GlyphPointSize(font.GetPointSize()));
    font.SetWeight(wxFONTWEIGHT_BOLD);

    wxDC& dc = paint.Dc();
    const wxString key = wxString::Format("%s@%.4f", font.GetNativeFontInfoDesc(), dc.GetContentScaleFactor());
    if (key != inkKey) {
        inkBox = MeasureInkBox(dc, glyph, font);
        inkKey = key;
    }

    const double cx = circle.x + circle.diameter / 2.0;
    const double cy = circle.y + circle.diameter / 2.0;
    dc.SetFont(font);
    dc.SetTextForeground(glyphColour);
    wxCoord tw = 0;
    wxCoord th = 0;
    if (inkBox.IsEmpty())
        dc.GetTextExtent(glyph, &tw, &th);
    dc.DrawText(glyph, GlyphOrigin(cx, cy, inkBox, tw, th));
}

} // namespace ui
