// The main frame's commands: targets, settings with export and import, help,
// about and log, the two popups; and its window state: the geometry it
// restores and keeps (the close itself is main_frame_close.cpp).
#include "ui/main/main_frame.h"

#include <algorithm>
#include <utility>

#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "app/app_paths.h"
#include "core/app_config.h"
#include "core/database_manager.h"
#include "core/host_exchange.h"
#include "core/logger.h"
#include "core/service_stats.h"
#include "core/target_store.h"
#include "platform/gtk/first_map.h"
#include "scan/scan_scheduler.h"
#include "ui/controls/message_dialog.h"
#include "ui/controls/open_website.h"
#include "ui/controls/sidebar_action_button.h"
#include "ui/dialogs/about_window.h"
#include "ui/dialogs/add_target_window.h"
#include "ui/dialogs/colors_popup.h"
#include "ui/dialogs/help_window.h"
#include "ui/dialogs/log_window.h"
#include "ui/dialogs/service_detail_popup.h"
#include "ui/dialogs/settings_window.h"
#include "ui/main/chart_series.h"
#include "ui/main/display_choice.h"
#include "ui/main/help_address.h"
#include "ui/main/host_list_panel.h"
#include "ui/main/metric_card.h"
#include "ui/main/result_text.h"

namespace {

// A click that closed a popup must not open it again straight away.
constexpr std::chrono::milliseconds kColorsReopenGuard{200};
constexpr std::chrono::milliseconds kDetailReopenGuard{250};
// Both the most results loaded for the detail chart and the width of its window, so the two stay
// in step.
constexpr int kDetailChartPoints = 300;

// True while less than guard has passed since closedAt: with a guard of 250 ms and a close at 1000
// ms, a click at 1249 ms is inside and one at 1250 ms is not.
bool withinGuard(std::chrono::steady_clock::time_point closedAt, std::chrono::steady_clock::time_point now,
                 std::chrono::milliseconds guard)
{
    // closedAt may be the far past (min), so add rather than subtract.
    return now < closedAt + guard;
}

wxString fileTypes()
{
    return _("Tallowbrook data (*.json)|*.json");
}

// A change the database refused (the store then keeps what it held), with
// the database's reason where it gave one.
void showNotSaved(wxWindow* parent, const wxString& text, const DatabaseManager* database)
{
    wxString message = text;
    // Without a database, or when it gives no reason, the text is shown alone.
    const std::string reason = database ? database->lastError() : std::string();
    if (!reason.empty())
        message += "\n" + wxString::Format(_("The database said: %s"), wxString::FromUTF8(reason));
    ui::MessageDialog::ShowError(parent, _("Could not save the target"), message);
}

wxString targetNotSavedText(const std::string& host)
{
    return wxString::Format(_("The target \"%s\" could not be saved."), wxString::FromUTF8(host));
}

} // namespace

// Targets.

void MainFrame::OnAddTarget()
{
    ui::AddTargetWindow dialog(this);
    TargetStore& store = TargetStore::instance();
    bool duplicate = false;
    // Saved while the dialog is still open, so a refused save leaves it open.
    dialog.SetSaver([&](const Target& target) {
        // A duplicate is reported as saved so that the dialog closes; the flag then brings up the
        // warning once ShowModal has returned, and addTarget is not called for it.
        duplicate = store.indexOfTarget(target.hostname) >= 0;
        if (duplicate || store.addTarget(target))
            return true;
        showNotSaved(&dialog, targetNotSavedText(target.hostname), database.get());
        return false;
    });
    if (dialog.ShowModal() != wxID_OK) {
        // The service catalogue can be changed from inside the dialog, so the targets are reloaded
        // even when the dialog itself was cancelled.
        if (dialog.HasCatalogueChanged())
            RefreshTargets(selectedIndex);
        return;
    }
    if (duplicate) {
        ui::MessageDialog::ShowWarning(
            this, _("Target already watched"),
            wxString::Format(_("\"%s\" is already in the list. Edit that host instead of adding it again."),
                             wxString::FromUTF8(dialog.GetTarget().hostname)));
        // The catalogue may still have changed from inside the dialog.
        if (dialog.HasCatalogueChanged())
            RefreshTargets(selectedIndex);
        return;
    }
    // Selects the last entry of the store, taken to be the target just added.
    RefreshTargets(static_cast<std::size_t>(store.targetCount() - 1));
}

void MainFrame::OnEditTarget(std::size_t index)
{
    if (index >= targets.size())
        return;
    ui::AddTargetWindow dialog(this, targets[index]);
    // Captures locals by reference, so the saver may run only while this method is on the stack,
    // which ShowModal ensures.
    dialog.SetSaver([&](const Target& target) {
        if (TargetStore::instance().updateTarget(target))
            return true;
        showNotSaved(&dialog, targetNotSavedText(target.hostname), database.get());
        return false;
    });
    // A cancelled edit still reloads when the catalogue changed. The index is passed on as a
    // position, and RefreshTargets limits it to the list.
    if (dialog.ShowModal() == wxID_OK || dialog.HasCatalogueChanged())
        RefreshTargets(index);
}

void MainFrame::OnDeleteTarget(std::size_t index)
{
    if (index >= targets.size())
        return;
    // A copy, not a reference: the question runs its own event loop, and RefreshTargets replaces
    // the whole vector whenever it is called.
    const std::string host = targets[index].hostname;
    if (!ui::MessageDialog::AskQuestion(
            this, _("Delete target"),
            wxString::Format(_("Are you sure you want to delete target \"%s\"?"), wxString::FromUTF8(host))))
        return;
    TargetStore& store = TargetStore::instance();
    // Looked up again by host name, because targets is only the frame's copy of the store and its
    // index need not fit the store any more. A negative result means the target is already gone.
    const int storeIndex = store.indexOfTarget(host);
    if (storeIndex < 0)
        return;
    if (!store.removeTarget(storeIndex)) {
        showNotSaved(this,
                     wxString::Format(_("The deletion of \"%s\" could not be saved."), wxString::FromUTF8(host)),
                     database.get());
        return;
    }
    // Removing a target above the selected one moves that one up: with 3 selected, deleting 1
    // selects 2. Deleting the selected target keeps the index, so the next one takes its place, or
    // the last one if there is no next.
    RefreshTargets(index < selectedIndex ? selectedIndex - 1 : selectedIndex);
}

// Brings the frame's copy, the host list and the cards back in line with the store; to be called
// after every change to the store. References into targets do not outlive this call.
void MainFrame::RefreshTargets(std::size_t indexToSelect)
{
    targets = TargetStore::instance().targets();
    hostList->SetTargets(targets);
    // Must come before the limit below, where size() - 1 would wrap around for an empty list.
    if (targets.empty()) {
        ClearDetails();
        return;
    }
    // An index past the end falls back to the last target: 4 with four targets left becomes 3.
    const std::size_t index = std::min(indexToSelect, targets.size() - 1);
    hostList->Select(index);
    SelectTarget(index);
}

// Settings, export and import.

void MainFrame::OnSettings()
{
    // The dialog reads and writes the settings object; without one there is
    // nothing to show.
    if (!config)
        return;
    ui::SettingsWindow dialog(this, config);
    // Both run while the settings dialog is still open, so an import can replace the targets
    // before ShowModal returns.
    dialog.SetOnExport([this] { ExportData(); });
    dialog.SetOnImport([this] { ImportData(); });
    const bool accepted = dialog.ShowModal() == wxID_OK;
    // Catalogue and language are checked whether or not the dialog was accepted, since either can
    // have changed before a Cancel. The tray icon is updated only after OK.
    if (dialog.HasCatalogueChanged())
        RefreshTargets(selectedIndex);
    if (dialog.HasLanguageChanged())
        Relabel();
    if (accepted)
        UpdateTrayIcon();
}

void MainFrame::ExportData()
{
    wxFileDialog chooser(this, _("Export hosts and services"), wxString(), "tallowbrook.json", fileTypes(),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (chooser.ShowModal() != wxID_OK || !database)
        return;
    std::string error;
    if (!exportHostsAndServices(chooser.GetPath().utf8_string(), *database, error)) {
        ui::MessageDialog::ShowError(this, _("Export failed"),
                                     wxString::Format(_("The file could not be written: %s."),
                                                      wxString::FromUTF8(error)));
        return;
    }
    ui::MessageDialog::ShowInfo(this, _("Export complete"),
                                wxString::Format(_("%zu hosts and the service catalogue were written to %s."),
                                                 static_cast<std::size_t>(TargetStore::instance().targetCount()),
                                                 chooser.GetFilename()));
}

void MainFrame::ImportData()
{
    if (!ui::MessageDialog::AskQuestion(this, _("Import hosts and services"),
                                        _("Importing replaces every host and service in this app with the ones "
                                          "in the file. The scan history is kept.")))
        return;
    wxFileDialog chooser(this, _("Import hosts and services"), wxString(), wxString(), fileTypes(),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (chooser.ShowModal() != wxID_OK || !database)
        return;
    std::string error;
    if (!importHostsAndServices(chooser.GetPath().utf8_string(), *database, error)) {
        ui::MessageDialog::ShowError(this, _("Import failed"),
                                     wxString::Format(_("Nothing was changed: %s."), wxString::FromUTF8(error)));
        return;
    }
    TargetStore& store = TargetStore::instance();
    // The import wrote to the database directly, past the store, so the store is given the
    // database again before RefreshTargets copies its targets. The first target is selected
    // because the old index belongs to the replaced list.
    store.setDatabase(database);
    RefreshTargets(0);
    ui::MessageDialog::ShowInfo(this, _("Import complete"),
                                wxString::Format(_("%zu hosts were read from %s."),
                                                 static_cast<std::size_t>(store.targetCount()),
                                                 chooser.GetFilename()));
}

// Help, about and log.

void MainFrame::OnHelp()
{
    {
        // The inner block destroys the help window before the browser is tried; the web page is
        // only the fallback for a help window without content.
        ui::HelpWindow help(this);
        if (help.HasContent()) {
            help.ShowModal();
            return;
        }
    }
    const wxString address = helpPageUrl();
    if (!ui::openInBrowser(address))
        gLogger.log(LogLevels::Warn, "Could not open the help page: %s", address.utf8_string().c_str());
}

void MainFrame::OnAbout()
{
    ui::AboutWindow about(this);
    about.ShowModal();
}

void MainFrame::OnShowLog()
{
    ui::LogWindow log(this, logFilePath());
    log.ShowModal();
}

// The appearance popup.

std::chrono::steady_clock::time_point MainFrame::SteadyNow() const
{
    return steadyClock ? steadyClock() : std::chrono::steady_clock::now();
}

void MainFrame::ToggleColorsPopup()
{
    // The button works as a switch: while the popup is open, a press closes it and opens nothing.
    if (colorsPopup) {
        CloseColorsPopup();
        return;
    }
    // A press on the button can first dismiss the popup and then arrive here as a click. With the
    // close at 1000 ms, a click at 1050 ms is therefore ignored instead of reopening it.
    if (withinGuard(colorsClosedAt, SteadyNow(), kColorsReopenGuard))
        return;
    if (retiredColorsPopup) {
        retiredColorsPopup->Destroy();
        retiredColorsPopup = nullptr;
    }
    colorsPopup = new ui::ColorsPopup(this);
    colorsPopup->SetOnChange([this] { ApplyTheme(); });
    colorsPopup->SetOnDismiss([this] { CloseColorsPopup(); });
    colorsButton->SetActive(true);
    // Shown from a later turn of the event loop, by which time the popup may have been closed
    // again, hence the null test.
    CallAfter([this] {
        if (colorsPopup)
            colorsPopup->ShowAbove(colorsButton);
    });
}

void MainFrame::CloseColorsPopup()
{
    if (!colorsPopup)
        return;
    // The member is cleared before the popup is hidden, so a dismiss callback raised by the hiding
    // finds null and returns at once.
    ui::ColorsPopup* closing = std::exchange(colorsPopup, nullptr);
    colorsClosedAt = SteadyNow();
    colorsButton->SetActive(false);
    closing->HidePopup();
    // The popup just closed is only parked, since this may be running inside its own dismiss
    // callback. It is destroyed at the next close or the next opening, so at most one waits here.
    if (retiredColorsPopup)
        retiredColorsPopup->Destroy();
    retiredColorsPopup = closing;
}

// The service detail popup.

void MainFrame::ShowServiceDetail(std::size_t cardIndex)
{
    // Cards and services are matched by position, so cardIndex is checked against the cards here
    // and against the target's services further down.
    if (!database || cardIndex >= serviceCards.size() || selectedIndex >= targets.size())
        return;
    ui::MetricCard* card = serviceCards[cardIndex];
    // A second click on the card whose popup is open closes it.
    if (card == detailCard) {
        CloseServiceDetail();
        return;
    }
    // Holds back only the card whose popup has just closed; a click on a different card opens its
    // popup without delay.
    if (card == lastDetailCard && withinGuard(detailClosedAt, SteadyNow(), kDetailReopenGuard))
        return;
    CloseServiceDetail();
    // CloseServiceDetail parks the popup it closes as the retired one, so this destroys the popup
    // that was open until now as well as one left from earlier.
    if (retiredDetailPopup) {
        retiredDetailPopup->Destroy();
        retiredDetailPopup = nullptr;
    }

    const Target& target = targets[selectedIndex];
    if (cardIndex >= target.services.size())
        return;
    const Service& service = target.services[cardIndex];
    const int colourKind = GetServiceColourKind(cardIndex);

    auto* popup = new ui::ServiceDetailPopup(this, wxString::FromUTF8(service.name), colourKind);
    ui::MetricCard* big = popup->GetCard();
    big->SetValueFormatter(latencyAxisLabel);
    big->SetAxisMode(1);

    const ServiceStats stats = database->loadServiceStats(target.hostname, service.name, 0);
    if (stats.hasData) {
        big->SetValue(formatMilliseconds(stats.latAvgMs), wxString::Format(_("average of %d checks"), stats.total),
                      0);
        // Multiplying by 100.0 first makes the division a floating-point one: 3 of 4 gives 75. No
        // checks gives 0 instead of a division by zero.
        const double uptime = stats.total < 1 ? 0.0 : 100.0 * stats.available / stats.total;
        std::vector<std::pair<wxString, wxString>> details = {
            {_("Uptime"), formatPercent(uptime)},
            {_("Fastest"), formatMilliseconds(stats.latMinMs)},
            {_("Slowest"), formatMilliseconds(stats.latMaxMs)},
            {_("Timed out"), wxString::Format("%d", stats.timeouts)},
            {_("Refused"), wxString::Format("%d", stats.refused)},
            {_("Errors"), wxString::Format("%d", stats.errors)},
        };
        // The row is left out unless a time is recorded; the value is in seconds since the epoch
        // and is shown in local time.
        if (stats.lastAvailableAt > 0)
            details.emplace_back(_("Last answered"),
                                 wxDateTime(static_cast<time_t>(stats.lastAvailableAt)).Format("%Y-%m-%d %H:%M"));
        popup->SetDetails(details);
    } else {
        big->SetUnavailable(_("no checks recorded yet"));
    }

    // Stored newest first; the chart runs oldest first.
    const std::vector<ScanResult> recent =
        database->loadRecentScanResults(target.hostname, service.name, kDetailChartPoints);
    ChartSeries series;
    series.values.reserve(recent.size());
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        series.values.push_back(chartLatency(*it));
    series.colourKind = colourKind;
    series.window = kDetailChartPoints;
    big->SetSeries({std::move(series)});

    // The popup compares itself with the current one, so a late dismissal from a popup already
    // replaced does not close its successor.
    popup->SetOnDismiss([this, popup] {
        if (detailPopup == popup)
            CloseServiceDetail();
    });
    detailPopup = popup;
    detailCard = card;
    popup->ShowFor(card);
    card->Highlight();
}

void MainFrame::CloseServiceDetail()
{
    if (!detailPopup)
        return;
    // Both members are cleared before ClosePopup, so that a dismissal raised by the closing no
    // longer matches detailPopup and does not enter here a second time.
    ui::MetricCard* card = std::exchange(detailCard, nullptr);
    ui::ServiceDetailPopup* closing = std::exchange(detailPopup, nullptr);
    // Kept for the reopen guard, which compares the pointer without using the card behind it.
    lastDetailCard = card;
    detailClosedAt = SteadyNow();
    closing->ClosePopup();
    if (retiredDetailPopup)
        retiredDetailPopup->Destroy();
    retiredDetailPopup = closing;
    if (card)
        card->Unhighlight();
}

// Window state.

void MainFrame::RestoreGeometry()
{
    bool stored = false;
    bool offScreen = false;
    bool maximize = false;
    wxRect wanted;
    if (config && config->hasWindowGeometry()) {
        stored = true;
        wanted = wxRect(config->getWindowPosition(), config->getWindowSize());
        offScreen = displayFromRect(wanted) == wxNOT_FOUND;
        maximize = config->getWindowMaximized();
    }
    // Where the frame goes; again once it is mapped, since a window manager
    // places a new window after its own policy (openbox ignores a position
    // asked for before), and the frame extents it adds are known only then.
    const auto place = [this, stored, offScreen, wanted] {
        // Three cases: nothing stored centres the frame at its present size, a rectangle on no
        // display keeps its size but is centred, and otherwise the stored rectangle is applied
        // unless the frame already has it. The values are captured by copy because the second call
        // can come after RestoreGeometry has returned.
        if (!stored) {
            Centre();
        } else if (offScreen) {
            SetSize(wanted.GetSize());
            Centre();
        } else if (GetRect() != wanted) {
            SetSize(wanted);
        }
    };
    place();
    normalRect = GetRect();
    // Maximized only once placed, so that restoring comes back to the
    // rectangle above rather than to where the window manager put it.
    const auto placeAgain = [this, place, maximize] {
        place();
        normalRect = GetRect();
        if (maximize)
            Maximize();
    };
    // If the callback cannot be arranged, the frame is maximized now; otherwise placeAgain does it
    // once the frame is mapped.
    if (!platform::callOnFirstMap(this, placeAgain) && maximize)
        Maximize();
    // Bound after the first placement, whose rectangle was read directly above.
    Bind(wxEVT_SIZE, &MainFrame::TrackNormalRect, this);
    Bind(wxEVT_MOVE, &MainFrame::TrackNormalRect, this);
}

void MainFrame::TrackNormalRect(wxEvent& event)
{
    // Passes the event on, so the frame's own size and move handling still runs.
    event.Skip();
    // A maximized, minimized, full-screen or hidden frame leaves the last normal rectangle alone:
    // a 1280 by 780 window maximized to 1920 by 1080 still has 1280 by 780 stored at the close.
    if (IsShown() && !IsMaximized() && !IsIconized() && !IsFullScreen())
        normalRect = GetRect();
}
