#include "ui/main/host_list_panel.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/headline_fonts.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/metrics.h"
#include "ui/controls/paint_scope.h"
#include "ui/controls/scaled_accent.h"

namespace ui {
namespace {

struct UnitPoint {
    double x;
    double y;
};

// Adds the points (in units of the square's side) to the path as one open
// or closed line.
void addUnitLine(wxGraphicsPath& path, double x, double y, double side, std::initializer_list<UnitPoint> points,
                 bool closed = false)
{
    bool first = true;
    for (const UnitPoint& p : points) {
        if (first)
            path.MoveToPoint(x + p.x * side, y + p.y * side);
        else
            path.AddLineToPoint(x + p.x * side, y + p.y * side);
        first = false;
    }
    if (closed)
        path.CloseSubpath();
}

wxGraphicsPen roundPen(wxGraphicsContext& gc, const wxColour& colour, double width)
{
    return gc.CreatePen(wxGraphicsPenInfo(colour, width).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND));
}

double textHeight(wxGraphicsContext& gc, const wxString& text)
{
    wxDouble width = 0;
    wxDouble height = 0;
    gc.GetTextExtent(text.empty() ? wxString("Ag") : text, &width, &height);
    return height;
}

double textWidth(wxGraphicsContext& gc, const wxString& text)
{
    wxDouble width = 0;
    wxDouble height = 0;
    gc.GetTextExtent(text, &width, &height);
    return width;
}

} // namespace

// Each icon is one path of several lines, stroked at once.
void HostListPanel::DrawPencil(wxGraphicsContext& gc, double x, double y, double c)
{
    wxGraphicsPath path = gc.CreatePath();
    addUnitLine(path, x, y, c, {{0.08, 0.92}, {0.34, 0.84}, {0.92, 0.26}, {0.74, 0.08}, {0.16, 0.66}}, true);
    addUnitLine(path, x, y, c, {{0.16, 0.66}, {0.34, 0.84}});
    gc.StrokePath(path);
}

void HostListPanel::DrawTrash(wxGraphicsContext& gc, double x, double y, double c)
{
    wxGraphicsPath path = gc.CreatePath();
    addUnitLine(path, x, y, c, {{0.08, 0.24}, {0.92, 0.24}});
    addUnitLine(path, x, y, c, {{0.36, 0.24}, {0.36, 0.08}, {0.64, 0.08}, {0.64, 0.24}});
    addUnitLine(path, x, y, c, {{0.18, 0.24}, {0.25, 0.94}, {0.75, 0.94}, {0.82, 0.24}});
    addUnitLine(path, x, y, c, {{0.41, 0.38}, {0.43, 0.82}});
    addUnitLine(path, x, y, c, {{0.59, 0.38}, {0.57, 0.82}});
    gc.StrokePath(path);
}

void HostListPanel::DrawChevron(wxGraphicsContext& gc, double cx, double cy, double d, bool up)
{
    const double sign = up ? 1.0 : -1.0;
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(cx - d, cy + sign * d / 2.0);
    path.AddLineToPoint(cx, cy - sign * d / 2.0);
    path.AddLineToPoint(cx + d, cy + sign * d / 2.0);
    gc.StrokePath(path);
}

void HostListPanel::DrawGlowText(wxGraphicsContext& gc, const wxFont& font, const wxString& text, double x, double y,
                                 const wxColour& colour, double spread)
{
    static constexpr UnitPoint kDirections[] = {{-1, 0},       {1, 0},       {0, -1},      {0, 1},
                                                {-0.7, -0.7},  {0.7, -0.7},  {-0.7, 0.7},  {0.7, 0.7}};
    const appearance::Theme* theme = appearance::currentTheme();
    for (int ring = 3; ring >= 1; --ring) {
        const int alpha = static_cast<int>(appearance::glowAlpha(theme, ring, 3) * 0.3);
        if (alpha <= 0)
            continue;
        gc.SetFont(font, wxColour(colour.Red(), colour.Green(), colour.Blue(), static_cast<unsigned char>(alpha)));
        for (const UnitPoint& direction : kDirections)
            gc.DrawText(text, x + spread * ring * direction.x, y + spread * ring * direction.y);
    }
    gc.SetFont(font, colour);
    gc.DrawText(text, x, y);
}

void HostListPanel::KeepFittedTexts(const wxFont& nameFont, const wxFont& addressFont, double width)
{
    // Font descriptions, not wxFont's operator==, which asks a screen DC for pixel sizes.
    const wxString nameKey = nameFont.GetNativeFontInfoDesc();
    const wxString addressKey = addressFont.GetNativeFontInfoDesc();
    if (width == fittedWidth && nameKey == fittedNameFont && addressKey == fittedAddressFont
        && fittedTexts.size() == targets.size())
        return;
    fittedTexts.assign(targets.size(), FittedText());
    fittedWidth = width;
    fittedNameFont = nameKey;
    fittedAddressFont = addressKey;
}

const HostListPanel::FittedText& HostListPanel::FittedFor(wxGraphicsContext& gc, std::size_t targetIndex,
                                                         const wxFont& nameFont, const wxFont& addressFont)
{
    FittedText& text = fittedTexts[targetIndex];
    if (!text.ready) {
        const Target& target = targets[targetIndex];
        const wxString name = wxString::FromUTF8(target.hostname);
        gc.SetFont(nameFont, *wxBLACK);
        text.nameHeight = textHeight(gc, name); // of the whole name, cut or not
        text.name = fitText(gc, name, fittedWidth);
        gc.SetFont(addressFont, *wxBLACK);
        text.address = fitText(gc, wxString::FromUTF8(target.ipAddress), fittedWidth);
        text.ready = true;
    }
    return text;
}

void HostListPanel::OnPaint(wxPaintEvent&)
{
    Paint(nullptr);
}

void HostListPanel::PaintTo(wxDC& dc)
{
    Paint(&dc);
}

void HostListPanel::Paint(wxDC* target)
{
    const appearance::Theme* theme = appearance::currentTheme();
    PaintScope paint(this, target, theme ? theme->sidebarBackground() : GetBackgroundColour());
    wxGraphicsContext* gc = paint.Graphics();
    if (!theme || !gc)
        return;

    const HostListLayout& geometry = GetLayout();
    const double s = geometry.Scale();
    const double w = geometry.Size().x;
    const double inset = HostListLayout::kSideInset * s;

    wxFont nameFont = GetFont();
    nameFont.SetWeight(wxFONTWEIGHT_BOLD);
    wxFont addressFont = GetFont();
    addressFont.SetPointSize(std::max(1, addressFont.GetPointSize() - 1));
    const wxFont headerFont = appearance::headlineFont(7, 700);
    const wxColour muted = theme->mutedText();
    const wxColour accent = scaledAccent(*theme);
    const bool bloom = appearance::bloomEnabled();

    const double textMax = std::max(0.0, geometry.ActionX(HostListLayout::kEdit) - HostListLayout::kIconGap * s - inset);
    KeepFittedTexts(nameFont, addressFont, textMax);
    const int selectedRow = SelectedRow();
    const double iconSide = HostListLayout::kIconSize * s;
    const double iconPen = std::max(1.0, std::trunc(1.3 * s));

    const std::size_t end = geometry.EndVisibleRow();
    for (std::size_t i = geometry.FirstVisibleRow(); i < end; ++i) {
        const Row& row = rows[i];
        const double y = geometry.RowScreenY(i);
        const double rh = geometry.RowHeight(i);
        if (row.isHeader) {
            const double lineWidth = std::max(1.0, s);
            const double lineTop = y + rh - lineWidth;
            const double ruleWidth = std::max(0.0, w - 2.0 * inset);
            gc->SetFont(headerFont, accent);
            const wxString caption = fitText(*gc, row.text, ruleWidth);
            const double textX = w - inset - textWidth(*gc, caption);
            const double textY = lineTop - 5.0 * s - textHeight(*gc, caption);
            if (bloom)
                DrawGlowText(*gc, headerFont, caption, textX, textY, accent, 1.1 * s);
            else
                gc->DrawText(caption, textX, textY);
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(wxBrush(theme->neutral()));
            gc->DrawRectangle(inset, lineTop, ruleWidth, lineWidth);
            continue;
        }

        const bool isSelected = static_cast<int>(i) == selectedRow;
        const bool isHovered = static_cast<int>(i) == hoveredRow;
        wxColour fill = theme->sidebarBackground();
        if (isSelected)
            fill = theme->selection();
        else if (isHovered)
            fill = theme->hover();
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(fill));
        gc->DrawRectangle(0, y, w, rh);
        if (isSelected) {
            gc->SetBrush(wxBrush(accent));
            gc->DrawRectangle(0, y, 3.0 * s, rh);
        }

        const FittedText& text = FittedFor(*gc, row.targetIndex, nameFont, addressFont);
        const double nameY = y + 0.4 * inset;
        gc->SetFont(nameFont, theme->text());
        gc->DrawText(text.name, inset, nameY);
        gc->SetFont(addressFont, muted);
        gc->DrawText(text.address, inset, nameY + text.nameHeight + 3.0 * s);

        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        const double iconY = y + (rh - iconSide) / 2.0;
        for (int action : {HostListLayout::kEdit, HostListLayout::kDelete}) {
            const bool lit = isHovered && hoveredAction == action;
            gc->SetPen(roundPen(*gc, lit ? accent : muted, iconPen));
            const double iconX = geometry.ActionX(action);
            if (action == HostListLayout::kEdit)
                DrawPencil(*gc, iconX, iconY, iconSide);
            else
                DrawTrash(*gc, iconX, iconY, iconSide);
        }
    }

    if (!geometry.IsScrollable())
        return;
    for (int arrow : {HostListLayout::kUp, HostListLayout::kDown}) {
        const wxRect strip = geometry.ArrowRect(arrow);
        const bool enabled = geometry.ArrowEnabled(arrow);
        const bool hovered = enabled && hoveredArrow == arrow;
        const bool pressed = enabled && pressedArrow == arrow;
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(theme->sidebarBackground()));
        gc->DrawRectangle(strip.x, strip.y, strip.width, strip.height);
        if (hovered || pressed) {
            const double pw = std::max(1.0, 1.5 * s);
            gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(accent, pw, wxPENSTYLE_SOLID)));
            gc->SetBrush(wxBrush(theme->hover()));
            gc->DrawRoundedRectangle(strip.x + pw / 2.0, strip.y + pw / 2.0, strip.width - pw, strip.height - pw,
                                     5.0 * s);
        }
        wxColour chevron = appearance::mix(theme->sidebarBackground(), muted, 0.35);
        if (enabled)
            chevron = hovered ? accent : muted;
        gc->SetPen(roundPen(*gc, chevron, std::max(1.0, std::trunc(1.8 * s))));
        DrawChevron(*gc, strip.x + strip.width / 2.0, strip.y + strip.height / 2.0, 7.0 * s, arrow == HostListLayout::kUp);
    }
}

} // namespace ui
