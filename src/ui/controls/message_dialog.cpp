#include "ui/controls/message_dialog.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/metrics.h"
#include "ui/controls/scaled_accent.h"
#include "ui/controls/themed_button.h"

namespace ui {
namespace {

constexpr double kPi = 3.14159265358979323846;

wxColour withAlpha(const wxColour& colour, int alpha)
{
    return wxColour(colour.Red(), colour.Green(), colour.Blue(), static_cast<unsigned char>(alpha));
}

wxGraphicsPen roundPen(wxGraphicsContext& gc, const wxColour& colour, double width)
{
    return gc.CreatePen(wxGraphicsPenInfo(colour).Width(width).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND));
}

// Soft layers around a path: five strokes from the widest, faintest one in.
void strokeGlow(wxGraphicsContext& gc, const wxGraphicsPath& path, const wxColour& colour, double width, double step)
{
    const appearance::Theme* theme = appearance::currentTheme();
    for (int layer = 5; layer >= 1; --layer) {
        const int alpha = appearance::glowAlpha(theme, layer, 5);
        if (alpha <= 0)
            continue;
        gc.SetPen(roundPen(gc, withAlpha(colour, alpha), width + 2.0 * layer * step));
        gc.StrokePath(path);
    }
}

wxGraphicsPath tilePath(wxGraphicsContext& gc, int kind, double d)
{
    wxGraphicsPath path = gc.CreatePath();
    if (kind == MessageDialog::Warning) {
        const double r = 0.11 * d;
        path.MoveToPoint(0.735 * d, 0.495 * d);
        path.AddArcToPoint(0.97 * d, 0.94 * d, 0.03 * d, 0.94 * d, r);
        path.AddArcToPoint(0.03 * d, 0.94 * d, 0.5 * d, 0.05 * d, r);
        path.AddArcToPoint(0.5 * d, 0.05 * d, 0.97 * d, 0.94 * d, r);
        path.CloseSubpath();
    } else {
        path.AddCircle(0.5 * d, 0.5 * d, 0.44 * d);
    }
    return path;
}

wxGraphicsPath glyphPath(wxGraphicsContext& gc, int kind, double d)
{
    wxGraphicsPath path = gc.CreatePath();
    switch (kind) {
    case MessageDialog::Warning:
        path.MoveToPoint(0.5 * d, 0.345 * d);
        path.AddLineToPoint(0.5 * d, 0.634 * d);
        break;
    case MessageDialog::Error:
        path.MoveToPoint(0.31 * d, 0.31 * d);
        path.AddLineToPoint(0.69 * d, 0.69 * d);
        path.MoveToPoint(0.69 * d, 0.31 * d);
        path.AddLineToPoint(0.31 * d, 0.69 * d);
        break;
    case MessageDialog::Question: {
        const double cx = 0.5;
        const double cy = 0.36;
        const double radius = 0.145;
        const double start = 0.8 * kPi;
        const double end = 2.2 * kPi;
        const double ex = cx + radius * std::cos(end);
        const double ey = cy + radius * std::sin(end);
        const double k = 0.55 * (0.59 - ey);
        path.MoveToPoint((cx + radius * std::cos(start)) * d, (cy + radius * std::sin(start)) * d);
        path.AddArc(cx * d, cy * d, radius * d, start, end, true);
        path.AddCurveToPoint((ex - k * std::sin(end)) * d, (ey + k * std::cos(end)) * d, 0.5 * d, (0.59 - k) * d,
                             0.5 * d, 0.59 * d);
        break;
    }
    default: // Info
        path.MoveToPoint(0.5 * d, 0.45 * d);
        path.AddLineToPoint(0.5 * d, 0.755 * d);
        break;
    }
    return path;
}

// Centre height and size of the glyph's dot, relative to the tile; false
// for the kinds without a dot.
bool dotGeometry(int kind, double& centre, double& size)
{
    switch (kind) {
    case MessageDialog::Warning:
        centre = 0.811;
        size = 0.055;
        return true;
    case MessageDialog::Error:
        return false;
    case MessageDialog::Question:
        centre = 0.775;
        size = 0.058;
        return true;
    default:
        centre = 0.275;
        size = 0.058;
        return true;
    }
}

} // namespace

void MessageDialog::ShowInfo(wxWindow* parent, const wxString& title, const wxString& message)
{
    MessageDialog dialog(parent, title, message, Info);
    dialog.ShowModal();
}

void MessageDialog::ShowWarning(wxWindow* parent, const wxString& title, const wxString& message)
{
    MessageDialog dialog(parent, title, message, Warning);
    dialog.ShowModal();
}

void MessageDialog::ShowError(wxWindow* parent, const wxString& title, const wxString& message)
{
    MessageDialog dialog(parent, title, message, Error);
    dialog.ShowModal();
}

bool MessageDialog::AskQuestion(wxWindow* parent, const wxString& title, const wxString& message)
{
    MessageDialog dialog(parent, title, message, Question);
    return dialog.ShowModal() == wxID_YES;
}

MessageDialog::MessageDialog(wxWindow* parent, const wxString& title, const wxString& message, int kind)
    : ThemedDialog(parent, title, wxDEFAULT_DIALOG_STYLE)
{
    const appearance::Theme* theme = appearance::currentTheme();
    const wxColour background = theme ? theme->dialogBackground() : GetBackgroundColour();

    auto* icon = new wxStaticBitmap(this, wxID_ANY, RenderIcon(kind, 48, GetDPIScaleFactor(), background),
                                    wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
    auto* text = new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    text->Wrap(FromDIP(320));
    if (theme)
        text->SetForegroundColour(theme->text());

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(icon, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(10));
    top->Add(text, 1, wxALIGN_CENTER_VERTICAL);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    if (kind == Question) {
        auto* yes = new ThemedButton(this, wxID_YES, _("Yes"), 0);
        auto* no = new ThemedButton(this, wxID_NO, _("No"), 0);
        buttons->Add(yes, 0, wxRIGHT, FromDIP(8));
        buttons->Add(no, 0);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialog(wxID_YES); }, wxID_YES);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialog(wxID_NO); }, wxID_NO);
        SetDefaultButton(no);
    } else {
        auto* ok = new ThemedButton(this, wxID_OK, _("OK"), 0);
        buttons->Add(ok, 0);
        SetDefaultButton(ok);
    }

    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(top, 0, wxEXPAND | wxTOP, FromDIP(18));
    content->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, FromDIP(18));

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(content, 1, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(20));
    SetSizer(outer);

    ApplyTheme();
    outer->SetSizeHints(this);
    Fit();
    CentreOnParent(wxBOTH);
}

wxColour MessageDialog::GetKindColour(int kind)
{
    const appearance::Theme* theme = appearance::currentTheme();
    if (!theme)
        return wxColour(0, 0, 0);
    if (kind == Warning)
        return theme->warning();
    if (kind == Error)
        return theme->error();
    return scaledAccent(*theme);
}

wxBitmap MessageDialog::RenderIcon(int kind, int size, double scale, const wxColour& background)
{
    const int side = std::max(1, size);
    wxBitmap bitmap;
    bitmap.CreateWithDIPSize(wxSize(side, side), std::max(1.0, scale), 24);

    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(background, wxBRUSHSTYLE_SOLID));
    dc.Clear();
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (!gc) {
            dc.SelectObject(wxNullBitmap);
            return bitmap;
        }
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);

        // Drawn in the bitmap's logical units, so a scaled bitmap gets every
        // measure scaled with it.
        const double w = bitmap.GetWidth() / bitmapScale(bitmap);
        const double margin = 0.1 * w;
        const double d = w - 2.0 * margin;
        gc->Translate(margin, margin);
        const double glowStep = 0.018 * d;
        const double tilePen = std::max(1.5, 0.085 * d);
        const double glyphPen = std::max(1.5, 0.105 * d);
        const bool bloom = appearance::bloomEnabled();
        const wxColour colour = GetKindColour(kind);

        const wxGraphicsPath tile = tilePath(*gc, kind, d);
        if (bloom)
            strokeGlow(*gc, tile, colour, tilePen, glowStep);
        gc->SetBrush(wxBrush(appearance::mix(background, colour, 0.12), wxBRUSHSTYLE_SOLID));
        gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(colour).Width(tilePen).Join(wxJOIN_ROUND)));
        gc->DrawPath(tile, wxODDEVEN_RULE);

        const wxGraphicsPath glyph = glyphPath(*gc, kind, d);
        if (bloom)
            strokeGlow(*gc, glyph, colour, glyphPen, glowStep);
        gc->SetPen(roundPen(*gc, colour, glyphPen));
        gc->StrokePath(glyph);

        double centre = 0.0;
        double relativeSize = 0.0;
        if (dotGeometry(kind, centre, relativeSize)) {
            const double dotWidth = relativeSize * d;
            wxGraphicsPath dot = gc->CreatePath();
            dot.AddCircle(0.5 * d, centre * d, dotWidth / 2.0);
            if (bloom)
                strokeGlow(*gc, dot, colour, dotWidth, glowStep);
            gc->SetPen(roundPen(*gc, colour, dotWidth));
            gc->StrokePath(dot);
        }
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace ui
