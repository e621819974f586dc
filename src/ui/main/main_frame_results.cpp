// Stand-in for the frame's selection, cards and live results, until that concern is built.
#include "ui/main/main_frame.h"

#include "core/app_config.h"
#include "scan/scan_scheduler.h"
#include "ui/main/chart_series.h"
#include "ui/main/card_page_view.h"
#include "ui/main/outage_notifier.h"

void MainFrame::SelectTarget(std::size_t index)
{
    if (index < targets.size())
        selectedIndex = index;
}

void MainFrame::ClearDetails()
{
    cardPages->Clear();
    uptimeCard = nullptr;
    uptimeRefreshedAt = 0;
    serviceCards.clear();
    cardIndexByService.clear();
    latencyHistory.clear();
    selectedIndex = 0;
    content->Layout();
    content->Refresh();
}

void MainFrame::UpdateServiceCard(const Service&, const Target&, const ScanResult*) {}

void MainFrame::OnScanResults(wxCommandEvent&)
{
    if (!scheduler)
        return;
    // Taking the batch re-arms the scheduler's one outstanding event.
    const std::vector<ScanResult> batch = scheduler->takeResults();
    if (notifier)
        notifier->onScanResults(batch, targets, this);
    if (trayIcon && GetTrayStatus() != trayStatus)
        UpdateTrayIcon();
}

void MainFrame::RefreshUptimeCard(bool) {}

int MainFrame::GetServiceColourKind(std::size_t index) const
{
    return cardColourKind(index + 1);
}

std::size_t MainFrame::InitialTargetIndex() const
{
    if (!config || config->getSelectedHost().empty())
        return 0;
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (wxString::FromUTF8(targets[i].hostname) == config->getSelectedHost())
            return i;
    return 0;
}
