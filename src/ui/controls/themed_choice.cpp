#include "ui/controls/themed_choice.h"

#include <algorithm>
#include <memory>

#include <wx/dcmemory.h>
#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/textctrl.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "platform/gtk/flat_text_entry.h"
#include "ui/controls/metrics.h"

namespace ui {

namespace {

// Colours used while no theme registry exists (only during start-up or tear-down).
wxColour neutralColour(const ThemedChoice& choice)
{
    const appearance::Theme* theme = appearance::currentTheme();
    return theme ? theme->neutral() : choice.GetBackgroundColour();
}

} // namespace

ThemedChoice::ThemedChoice(wxWindow* parent, bool editable)
    : wxOwnerDrawnComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxArrayString(), wxBORDER_NONE | (editable ? 0 : wxCB_READONLY),
                           wxDefaultValidator, wxComboBoxNameStr)
{
    ApplyTheme();
}

ThemedChoice::~ThemedChoice() = default;

void ThemedChoice::ApplyTheme()
{
    const appearance::Theme* theme = appearance::currentTheme();
    if (theme) {
        SetBackgroundColour(theme->neutral());
        SetForegroundColour(theme->text());
        if (wxTextCtrl* field = GetTextCtrl()) {
            field->SetBackgroundColour(theme->neutral());
            field->SetForegroundColour(theme->text());
            // GTK draws its own fill and frame on entries whatever the colours.
            platform::styleFlatTextEntry(field, theme->neutral(), theme->text(), FromDIP(kTextInsetDip));
        }
        SetButtonBitmaps(RenderArrow(theme->neutral(), theme->text()), false);
    }
    Refresh();
}

int ThemedChoice::ArrowPenWidth(double scale)
{
    return std::max(1, static_cast<int>(20.0 * scale / 11.0));
}

wxBitmap ThemedChoice::RenderArrow(const wxColour& background, const wxColour& foreground) const
{
    // At the window's real scale factor (2 with GDK_SCALE=2): a bitmap of
    // scale 1 would be stretched, and blurred, on such a screen.
    const double s = std::max(1.0, GetDPIScaleFactor());
    wxBitmap bitmap;
    if (!bitmap.CreateWithDIPSize(wxSize(22, 20), s))
        return wxBitmap();
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(background, wxBRUSHSTYLE_SOLID));
        dc.Clear();
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (!gc)
            return bitmap;
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        // Drawn in the bitmap's logical units; the pen keeps its width in pixels.
        const double w = 20.0;
        const double x = w / 2.0;
        const double y = bitmap.GetHeight() / bitmapScale(bitmap) / 2.0;
        const double a = 0.42 * w;
        gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(foreground).Width(ArrowPenWidth(s) / s)));
        gc->StrokeLine(x - a, y - a / 2.0, x, y + a / 2.0);
        gc->StrokeLine(x, y + a / 2.0, x + a, y - a / 2.0);
    }
    return bitmap;
}

void ThemedChoice::PositionTextCtrl(int /*textCtrlXAdjust*/, int /*textCtrlYAdjust*/)
{
    // The field fills the whole text area, top to bottom, so field and button
    // read as one box; its text starts at the read-only choice's inset (set
    // as the field's own padding).
    wxTextCtrl* field = GetTextCtrl();
    if (!field)
        return;
    field->SetSize(m_tcArea.x, 0, std::max(0, m_btnArea.x - m_tcArea.x), GetClientSize().y);
}

void ThemedChoice::DrawButton(wxDC& dc, const wxRect& rect, int flags)
{
    const wxColour fill = neutralColour(*this);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(rect);
    wxOwnerDrawnComboBox::DrawButton(dc, rect, flags);
}

void ThemedChoice::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int /*flags*/) const
{
    if (item == wxNOT_FOUND)
        return;
    const appearance::Theme* theme = appearance::currentTheme();
    dc.SetTextForeground(theme ? theme->text() : GetForegroundColour());
    dc.SetFont(GetFont());
    const int x = rect.x + FromDIP(kTextInsetDip);
    const int y = rect.y + (rect.height - dc.GetCharHeight()) / 2;
    dc.DrawText(GetString(static_cast<unsigned int>(item)), x, y);
}

wxCoord ThemedChoice::OnMeasureItem(size_t /*item*/) const
{
    return FromDIP(kRowHeightDip);
}

void ThemedChoice::OnDrawBackground(wxDC& dc, const wxRect& rect, int /*item*/, int flags) const
{
    const appearance::Theme* theme = appearance::currentTheme();
    const bool selectedRow = (flags & wxODCB_PAINTING_SELECTED) && !(flags & wxODCB_PAINTING_CONTROL);
    wxColour fill = neutralColour(*this);
    if (theme && selectedRow)
        fill = theme->selection();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(rect);
}

} // namespace ui
