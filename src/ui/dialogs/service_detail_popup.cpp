#include "ui/dialogs/service_detail_popup.h"

#include <wx/display.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "appearance/headline_fonts.h"
#include "appearance/theme_registry.h"
#include "ui/dialogs/popup_placement.h"
#include "ui/dialogs/zoom_progress.h"
#include "ui/main/metric_card.h"

namespace ui {

namespace {

constexpr int kDetailColumns = 6;

// The work area of the display that shows the window (the first display
// when none does).
wxRect workAreaOf(const wxWindow* window, const wxRect& screenRect)
{
    int index = wxDisplay::GetFromWindow(window);
    if (index == wxNOT_FOUND)
        index = wxDisplay::GetFromPoint(screenRect.GetPosition() + screenRect.GetSize() / 2);
    if (index == wxNOT_FOUND)
        index = 0;
    return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

} // namespace

ServiceDetailPopup::ServiceDetailPopup(wxWindow* parent, const wxString& title, int colourKind)
    : wxPopupTransientWindow(parent, wxBORDER_SIMPLE | wxPU_CONTAINS_CONTROLS)
{
    if (const appearance::Theme* theme = appearance::currentTheme())
        SetBackgroundColour(theme->background());
    card = new MetricCard(this, title, colourKind);
    card->SetMinSize(FromDIP(CardMinimumSize));
    details = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    details->SetBackgroundColour(GetBackgroundColour());

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(card, 1, wxEXPAND | wxALL, FromDIP(8));
    sizer->Add(details, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(16));
    SetSizerAndFit(sizer);
}

ServiceDetailPopup::~ServiceDetailPopup() = default;

void ServiceDetailPopup::SetDetails(const std::vector<std::pair<wxString, wxString>>& pairs)
{
    details->DestroyChildren();
    auto* grid = new wxFlexGridSizer(kDetailColumns, FromDIP(4), FromDIP(8));
    for (int column : {1, 3, 5})
        grid->AddGrowableCol(static_cast<std::size_t>(column), 1);

    const appearance::Theme* theme = appearance::currentTheme();
    for (const auto& [labelText, valueText] : pairs) {
        auto* label =
            new wxStaticText(details, wxID_ANY, labelText, wxDefaultPosition, wxDefaultSize, 0, "staticText");
        label->SetFont(appearance::uiFont(8, 400));
        auto* value =
            new wxStaticText(details, wxID_ANY, valueText, wxDefaultPosition, wxDefaultSize, 0, "staticText");
        value->SetFont(appearance::uiFont(8, 700));
        if (theme) {
            label->SetForegroundColour(theme->mutedText());
            value->SetForegroundColour(theme->text());
        }
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(value, 0, wxALIGN_CENTER_VERTICAL);
    }
    details->SetSizerAndFit(grid);
    Layout();
    Fit();
}

void ServiceDetailPopup::SetOnDismiss(std::function<void()> callback)
{
    onDismiss = std::move(callback);
}

void ServiceDetailPopup::ShowFor(wxWindow* anchor)
{
    if (!anchor)
        return;
    const wxRect anchorOnScreen = anchor->GetScreenRect();
    const wxWindow* container = anchor->GetParent();
    const wxRect containerOnScreen = container ? container->GetScreenRect() : anchorOnScreen;
    const wxRect workArea = workAreaOf(anchor, anchorOnScreen);
    Move(ComputePlacement(anchorOnScreen, containerOnScreen, GetSize(), workArea, FromDIP(8)).GetPosition());

    anchorRect = anchorOnScreen;
    dismissReported = false;
    // Cloaked from before it is mapped: only its growing image is seen.
    zoom.Start(this, anchorRect, kZoomOpening, nullptr);
    Popup();
}

void ServiceDetailPopup::ClosePopup()
{
    Dismiss();
}

void ServiceDetailPopup::Dismiss()
{
    if (!IsShown() || zoom.IsClosing())
        return;
    // Stays shown, cloaked behind its shrinking image, until the zoom ends;
    // then the toolkit's own closing hides it and gives the pointer back.
    zoom.Start(this, anchorRect, kZoomClosing, [this] { wxPopupTransientWindow::Dismiss(); });
}

void ServiceDetailPopup::OnDismiss()
{
    if (dismissReported)
        return;
    dismissReported = true;
    if (onDismiss)
        onDismiss();
}

} // namespace ui
