// Selection, cards and live results of the main frame.
#include "ui/main/main_frame.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/panel.h>

#include <algorithm>
#include <ctime>

#include "core/app_config.h"
#include "core/database_manager.h"
#include "core/traffic_rate.h"
#include "scan/scan_scheduler.h"
#include "ui/controls/message_dialog.h"
#include "ui/main/card_page_view.h"
#include "ui/main/chart_series.h"
#include "ui/main/host_list_panel.h"
#include "ui/main/metric_card.h"
#include "ui/main/outage_notifier.h"
#include "ui/main/result_text.h"

namespace {

// Chart points of a service card: one per result, the newest last.
constexpr std::size_t kLatencyHistoryLength = 145;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsPerWeek = 604800;
// How often the database's news waits for the dialogs open over the window.
constexpr int kDatabaseMovedRetryMs = 250;

std::vector<ChartSeries> latencySeries(const std::vector<double>& history, int colourKind)
{
    return {ChartSeries{history, colourKind, wxString(), kLatencyHistoryLength}};
}

std::int64_t wallClockSeconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace

void MainFrame::SelectTarget(std::size_t index)
{
    if (index >= targets.size())
        return;
    selectedIndex = index;
    const Target target = targets[index];
    if (config)
        config->setSelectedHost(wxString::FromUTF8(target.hostname));
    PruneOutages();

    DropCards();

    wxPanel* page = cardPages->GetPagePanel();
    uptimeCard = new ui::MetricCard(page, _("UPTIME"), 2);
    uptimeThrottle.reset();
    RefreshUptimeCard(true);

    for (std::size_t k = 0; k < target.services.size(); ++k) {
        const Service& service = target.services[k];
        auto* card = new ui::MetricCard(page, wxString::FromUTF8(service.name), GetServiceColourKind(k));
        card->SetValueFormatter(latencyAxisLabel);
        cardIndexByService[service.name] = k;
        serviceCards.push_back(card);
        card->SetOnClick([this, k] { ShowServiceDetail(k); });

        std::vector<ScanResult> recent;
        if (database)
            recent = database->loadRecentScanResults(target.hostname, service.name,
                                                     static_cast<int>(kLatencyHistoryLength));
        std::vector<double>& history = latencyHistory[service.name];
        history.clear();
        // The database hands the newest first; the chart wants them oldest first.
        for (auto it = recent.rbegin(); it != recent.rend(); ++it)
            history.push_back(chartLatency(*it));
        if (!recent.empty())
            newestLoadedAt[service.name] = recent.front().scannedAt;
        UpdateServiceCard(service, target, recent.empty() ? nullptr : &recent.front());
    }

    std::vector<wxWindow*> cards{uptimeCard};
    cards.insert(cards.end(), serviceCards.begin(), serviceCards.end());
    cardPages->SetCards(std::move(cards));
    content->Layout();
    content->Refresh();
}

void MainFrame::ClearDetails()
{
    PruneOutages();
    DropCards();
    selectedIndex = 0;
    content->Layout();
    content->Refresh();
}

void MainFrame::DropCards()
{
    // The detail popup shows one of the cards about to go.
    if (detailPopup)
        CloseServiceDetail();
    lastDetailCard = nullptr;
    cardPages->Clear();
    uptimeCard = nullptr;
    uptimeThrottle.reset();
    uptimeHasFigures = false;
    serviceCards.clear();
    cardIndexByService.clear();
    latencyHistory.clear();
    newestLoadedAt.clear();
}

void MainFrame::UpdateServiceCard(const Service& service, const Target& target, const ScanResult* latest)
{
    const auto found = cardIndexByService.find(service.name);
    if (found == cardIndexByService.end() || found->second >= serviceCards.size())
        return;
    const std::size_t index = found->second;
    const std::vector<double>& history = latencyHistory[service.name];
    const wxString value = latest ? resultText(*latest) : wxString("--");
    const int failing = latest && !latest->isAvailable() ? 1 : 0;
    ui::MetricCard* card = serviceCards[index];
    card->SetValue(value, serviceDetailLine(target.hostname, service.protocol, service.port), failing);
    card->SetSeries(latencySeries(history, GetServiceColourKind(index)));
}

void MainFrame::OnScanResults(wxCommandEvent&)
{
    if (!scheduler)
        return;
    // Taking the batch re-arms the scheduler's one outstanding event, so it
    // is taken even when nothing is selected.
    const std::vector<ScanResult> batch = scheduler->takeResults();
    if (notifier)
        notifier->onScanResults(batch, targets, this);
    if (trayIcon && GetTrayStatus() != trayStatus)
        UpdateTrayIcon();
    if (selectedIndex >= targets.size())
        return;

    const std::string host = targets[selectedIndex].hostname;
    bool changed = false;
    bool forSelected = false;
    for (const ScanResult& result : batch) {
        if (result.hostname != host)
            continue;
        forSelected = true;
        const auto history = latencyHistory.find(result.svcName);
        if (history == latencyHistory.end())
            continue;  // a service without a card
        if (const auto loaded = newestLoadedAt.find(result.svcName);
            loaded != newestLoadedAt.end() && result.scannedAt <= loaded->second)
            continue;  // recorded before the selection loaded it
        std::vector<double>& values = history->second;
        pushHistory(values, chartLatency(result), kLatencyHistoryLength);
        const auto found = cardIndexByService.find(result.svcName);
        if (found == cardIndexByService.end() || found->second >= serviceCards.size())
            continue;
        ui::MetricCard* card = serviceCards[found->second];
        card->SetValue(resultText(result), serviceDetailLine(result.hostname, result.protocol, result.port),
                       result.isAvailable() ? 0 : 1);
        card->SetSeries(latencySeries(values, GetServiceColourKind(found->second)));
        changed = true;
    }
    // The refresh forced at the selection ran before any result existed: a
    // card without figures takes the first ones at once, and the minute's
    // throttle runs from then on.
    if (forSelected && !uptimeHasFigures)
        RefreshUptimeCard(true);
    else if (changed)
        RefreshUptimeCard(false);
    if (changed)
        content->Refresh(false);
}

void MainFrame::RefreshUptimeCard(bool force)
{
    if (!uptimeCard || selectedIndex >= targets.size())
        return;
    if (!database) {
        uptimeHasFigures = false;
        uptimeCard->SetUnavailable(_("no scan history available"));
        return;
    }
    // Throttled on the steady clock: a wall clock set back must not hold
    // the figures until it has caught up again.
    if (!uptimeThrottle.due(steadyClock ? steadyClock() : std::chrono::steady_clock::now(), force))
        return;
    const std::string& host = targets[selectedIndex].hostname;
    const std::int64_t now = wallClockSeconds();
    const double allTime = database->loadHostUptime(host, 0);
    const double day = database->loadHostUptime(host, now - kSecondsPerDay);
    const double week = database->loadHostUptime(host, now - kSecondsPerWeek);
    uptimeHasFigures = allTime >= 0;
    if (allTime < 0) {
        uptimeCard->SetUnavailable(_("no scans recorded yet"));
        uptimeCard->SetRows({});
        return;
    }
    uptimeCard->SetValue(formatPercent(allTime), wxString::FromUTF8(host) + titleSeparator() + _("all time"), 0);
    uptimeCard->SetRows({{_("Last 24 hours"), formatPercent(day)}, {_("Last 7 days"), formatPercent(week)}});
    uptimeCard->SetProgress(allTime / 100, wxHORIZONTAL);
}

int MainFrame::GetServiceColourKind(std::size_t index) const
{
    return cardColourKind(index + 1);
}

std::size_t MainFrame::InitialTargetIndex() const
{
    if (!config || config->getSelectedHost().empty())
        return 0;
    const wxString stored = config->getSelectedHost();
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (wxString::FromUTF8(targets[i].hostname) == stored)
            return i;
    return 0;
}

void MainFrame::SetUptimeClock(std::function<std::chrono::steady_clock::time_point()> clock)
{
    steadyClock = std::move(clock);
}

void MainFrame::ShowDatabaseMoved()
{
    if (databaseMovedShown)
        return;
    // Only from the main loop: a box opened inside another dialog's loop
    // would have to end before that dialog could, and a close then destroys
    // the dialogs under it.
    if (wxEventLoopBase::GetActive() != wxTheApp->GetMainLoop()) {
        databaseMovedRetry.StartOnce(kDatabaseMovedRetryMs);
        return;
    }
    databaseMovedShown = true;
    ui::MessageDialog::ShowError(
        this, _("Database file moved"),
        _("The database file was moved or replaced while Tallowbrook was running. Restart Tallowbrook to use it."));
}
