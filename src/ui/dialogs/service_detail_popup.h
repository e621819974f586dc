#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <wx/popupwin.h>

#include "ui/dialogs/win_zoom_transition.h"

class wxPanel;

namespace ui {

class MetricCard;

// The large popup that opens beside a clicked service card: a big metric
// card with the service's latency chart over a grid of statistics. It
// zooms out of the card's rectangle when it opens and back into it when it
// closes. A popup serves one opening; the owner destroys it afterwards.
class ServiceDetailPopup : public wxPopupTransientWindow {
public:
    // The smallest size of the popup's card, in device-independent pixels.
    inline static const wxSize CardMinimumSize{660, 430};

    ServiceDetailPopup(wxWindow* parent, const wxString& title, int colourKind);
    ~ServiceDetailPopup() override;

    // For the owner to fill: value, series, formatter.
    MetricCard* GetCard() const { return card; }
    // Replaces the statistics: label and value pairs, three pairs a row.
    void SetDetails(const std::vector<std::pair<wxString, wxString>>& pairs);
    void SetOnDismiss(std::function<void()> callback);

    // Opens the popup beside the anchor, where it fits best on the anchor's
    // display, growing out of the anchor.
    void ShowFor(wxWindow* anchor);
    // The owner's way to close the popup (with the closing zoom).
    void ClosePopup();
    // Starts the closing zoom; the popup is hidden when it ends. Nothing
    // while hidden or already closing.
    void Dismiss() override;

protected:
    // After the popup closed itself (a click outside it): the owner's
    // callback, once per opening.
    void OnDismiss() override;

    WinZoomTransition zoom;
    wxRect anchorRect;
    MetricCard* card = nullptr;
    wxPanel* details = nullptr;
    std::function<void()> onDismiss;
    // The pointer stays grabbed during the closing zoom, so further clicks
    // outside come in as further dismissals of the same opening.
    bool dismissReported = false;
};

} // namespace ui
