/*
 * Lays out, measures and paints a button holding a glyph, a label and an optional chevron. Layout
 * and width are static functions of plain numbers, and both take their distances from Spacing, so
 * the best size and the painted positions agree. Paint measures the texts, asks LayoutFor for
 * positions and draws; the setters only store state and request a repaint or a new best size.
 */
#include "ui/controls/sidebar_action_button.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/metrics.h"
#include "ui/controls/paint_scope.h"

namespace ui {

namespace {

// Padding, glyph-to-label gap and chevron half-width at pixel scale s.
struct Spacing {
    explicit Spacing(double s) : padding(10.0 * s), gap(6.0 * s), chevron(8.5 * s) {}
    // Room kept at the right: the chevron's full width, the padding beyond it and a gap before it.
    // At s = 1 that is 17 + 10 + 6 = 33.
    double chevronSpace() const { return 2.0 * chevron + padding + gap; }
    double padding;
    double gap;
    double chevron;
};

} // namespace

SidebarActionButton::SidebarActionButton(wxWindow* parent, const wxString& glyphText, const wxString& labelText,
                                         bool withChevron)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
              wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, wxPanelNameStr)
    , glyph(glyphText)
    , label(labelText)
    , showChevron(withChevron)
{
    // Tells wxWidgets that the paint handler covers the whole background, so it is not erased
    // separately beforehand.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(-1, FromDIP(44)));
    Bind(wxEVT_PAINT, &SidebarActionButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &SidebarActionButton::OnLeftDown, this);
    pointer.BindHover();
}

void SidebarActionButton::SetOnClick(std::function<void()> callback)
{
    onClick = std::move(callback);
}

void SidebarActionButton::SetActive(bool value)
{
    if (value == active)
        return;
    active = value;
    Refresh();
}

void SidebarActionButton::SetLabel(const wxString& text)
{
    if (text == label)
        return;
    label = text;
    // A longer translation asks the next layout for more room.
    InvalidateBestSize();
    Refresh();
}

wxFont SidebarActionButton::GlyphFont() const
{
    wxFont font = GetFont();
    font.SetPointSize(font.GetPointSize() + 2);
    return font;
}

wxSize SidebarActionButton::DoGetBestSize() const
{
    int gw = 0;
    int lw = 0;
    int height = 0;
    const wxFont glyphFont = GlyphFont();
    GetTextExtent(glyph, &gw, &height, nullptr, nullptr, &glyphFont);
    GetTextExtent(label, &lw, &height);
    const double width = FittingWidth(pixelScale(this), gw, lw, showChevron);
    // Rounded up, since losing a fraction of a pixel could make the button narrower than its
    // content.
    return wxSize(static_cast<int>(std::ceil(width)), FromDIP(44));
}

void SidebarActionButton::OnLeftDown(wxMouseEvent& event)
{
    if (onClick)
        onClick();
    // Skipping lets the default handling of the press run after the callback.
    event.Skip();
}

int SidebarActionButton::ChevronPenWidth(double scale)
{
    // Truncation gives 1 at scale 1 and 2 at scale 1.5; the lower limit keeps the line visible at
    // small scales.
    return std::max(1, static_cast<int>(1.6 * scale));
}

double SidebarActionButton::FittingWidth(double s, double gw, double lw, bool withChevron)
{
    const Spacing space(s);
    // With s = 1, a glyph 12 wide and a label 80 wide, this is 118 without a chevron and 141 with
    // one.
    return space.padding + gw + space.gap + lw + (withChevron ? space.chevronSpace() : space.padding);
}

SidebarActionButton::Layout SidebarActionButton::LayoutFor(double w, double h, double s, double gw, double gh,
                                                           double lw, double lh, bool withChevron,
                                                           bool isActive)
{
    const Spacing space(s);
    const double p = space.padding;
    const double c = space.chevron;
    const double contentWidth = gw + space.gap + lw;
    const double chevronSpace = withChevron ? space.chevronSpace() : 0.0;
    // The group is centred in the space left of the chevron reserve, but never starts before the
    // padding. With those sizes, a button 200 wide and a chevron, x is 34.5; at 141 wide centring
    // would give 5, so the padding of 10 applies and the content still fits.
    const double x = std::max(p, (w - chevronSpace - contentWidth) / 2.0);
    const double cy = h / 2.0;

    Layout layout;
    layout.glyph = {x, cy - gh / 2.0};
    layout.label = {x + gw + space.gap, cy - lh / 2.0};
    const double cx = w - p - c;
    // The chevron is half as tall as it is wide. Since y grows downwards, an apex at `up` points
    // upwards, and the active state swaps apex and ends.
    const double up = cy - c / 2.0;
    const double down = cy + c / 2.0;
    const double apexY = isActive ? down : up;
    const double endY = isActive ? up : down;
    layout.chevronFrom = {cx - c, endY};
    layout.chevronApex = {cx, apexY};
    layout.chevronTo = {cx + c, endY};
    return layout;
}

wxColour SidebarActionButton::FillColour() const
{
    const appearance::Theme* theme = appearance::currentTheme();
    if (!theme)
        return GetBackgroundColour();
    return (active || pointer.IsHovered()) ? theme->hover() : theme->sidebarBackground();
}

void SidebarActionButton::OnPaint(wxPaintEvent&)
{
    Paint(nullptr);
}

void SidebarActionButton::PaintTo(wxDC& dc)
{
    Paint(&dc);
}

void SidebarActionButton::Paint(wxDC* target)
{
    // The scope gets the fill colour as its background, so hover and active states show without a
    // separate fill here.
    PaintScope paint(this, target, FillColour());
    const appearance::Theme* theme = appearance::currentTheme();
    wxGraphicsContext* gc = paint.Graphics();
    if (!theme || !gc)
        return;

    const double s = pixelScale(this);
    const wxSize size = paint.Size();

    const wxFont glyphFont = GlyphFont();
    const wxFont labelFont = GetFont();

    wxDouble gw = 0;
    wxDouble gh = 0;
    wxDouble lw = 0;
    wxDouble lh = 0;
    // Extents depend on the font set at that moment, so each text is measured under its own font.
    // The glyph font is set again before drawing because the label's was set last.
    gc->SetFont(glyphFont, theme->text());
    gc->GetTextExtent(glyph, &gw, &gh);
    gc->SetFont(labelFont, theme->text());
    gc->GetTextExtent(label, &lw, &lh);

    const Layout layout = LayoutFor(size.x, size.y, s, gw, gh, lw, lh, showChevron, active);
    gc->SetFont(glyphFont, theme->text());
    gc->DrawText(glyph, layout.glyph.m_x, layout.glyph.m_y);
    gc->SetFont(labelFont, theme->text());
    gc->DrawText(label, layout.label.m_x, layout.label.m_y);

    if (showChevron) {
        gc->SetPen(wxPen(theme->text(), ChevronPenWidth(s), wxPENSTYLE_SOLID));
        gc->StrokeLine(layout.chevronFrom.m_x, layout.chevronFrom.m_y, layout.chevronApex.m_x,
                       layout.chevronApex.m_y);
        gc->StrokeLine(layout.chevronApex.m_x, layout.chevronApex.m_y, layout.chevronTo.m_x,
                       layout.chevronTo.m_y);
    }
}

} // namespace ui
