// The network adapter area of the main frame: the INTERFACE and NETWORK
// INTERFACE cards, the pager through the adapters and the re-enumeration.
#include "ui/main/main_frame.h"

#include <wx/intl.h>

#include <utility>

#include "core/app_config.h"
#include "ui/controls/page_indicator.h"
#include "ui/controls/pager_arrow_button.h"
#include "ui/main/metric_card.h"
#include "ui/main/traffic_monitor.h"

namespace {

// Neither the chart nor the bar of an adapter shown before.
void clearTraffic(ui::MetricCard* card)
{
    card->SetSeries({});
    if (card->IsProgressVisible())
        card->SetProgress(0, wxVERTICAL);
}

} // namespace

// Builds the monitor without a card; SelectAdapter attaches networkCard to the one on show, so the
// others run without drawing. A replaced counter source is set before Start, so the monitor has it
// from its first reading.
std::unique_ptr<net::TrafficMonitor> MainFrame::CreateMonitor(const NetworkAdapter& adapter)
{
    auto monitor = std::make_unique<net::TrafficMonitor>(adapter, nullptr);
    if (counterSource)
        monitor->SetCounterSource(counterSource);
    monitor->Start();
    return monitor;
}

void MainFrame::StartAdapters()
{
    adapters = adapterSource ? adapterSource() : enumerateAdapters();
    // Rebuilt from nothing in the order of adapters, because one index addresses both lists.
    monitors.clear();
    for (const NetworkAdapter& adapter : adapters)
        monitors.push_back(CreateMonitor(adapter));
    // The selection is saved here, so a stored name that matches no adapter gives way to the name
    // of adapter 0.
    if (adapters.empty())
        ShowNoAdapter();
    else
        SelectAdapter(InitialAdapterIndex(), true);
}

void MainFrame::UpdateInterfaceCard(const NetworkAdapter& adapter)
{
    // ShowNoAdapter also comes through here, with a default-constructed adapter.
    if (!adapter.valid) {
        interfaceCard->SetUnavailable(noAdapterText());
        // No facts of an adapter shown before.
        interfaceCard->SetRows({});
        return;
    }
    interfaceCard->SetValue(adapter.ipv4Address, adapter.description, 0);
    std::vector<ui::MetricCard::Row> rows;
    rows.emplace_back(_("Adapter"), adapter.name);
    rows.emplace_back(_("MAC"), adapter.macAddress);
    if (!adapter.subnetMask.empty())
        rows.emplace_back(_("Subnet mask"), adapter.subnetMask);
    if (!adapter.gateway.empty())
        rows.emplace_back(_("Gateway"), adapter.gateway);
    if (!adapter.dnsServers.empty()) {
        wxString servers;
        // The separator goes before each server except the first, so A and B become "A, B".
        for (const wxString& server : adapter.dnsServers)
            servers += (servers.empty() ? "" : ", ") + server;
        rows.emplace_back(_("DNS"), servers);
    }
    if (!adapter.linkSpeedText.empty())
        rows.emplace_back(_("Link speed"), adapter.linkSpeedText);
    interfaceCard->SetRows(std::move(rows));
}

void MainFrame::UpdateAdapterPager()
{
    const std::size_t count = adapters.size();
    const std::size_t index = adapterIndex;
    prevAdapterButton->Enable(index != 0);
    // Adding to index rather than subtracting from count keeps the unsigned arithmetic from
    // wrapping when there are no adapters.
    nextAdapterButton->Enable(index + 1 < count);
    adapterPages->SetPages(count, index);
    // One adapter fills a page, so both ends of the range are the same one-based number: index 1
    // of 3 gives 2, 2, 3.
    adapterPages->SetRange(index + 1, index + 1, count);
}

void MainFrame::SelectAdapter(std::size_t index, bool save)
{
    if (index >= adapters.size() || index >= monitors.size())
        return;
    // The previous monitor lets go of the card first, or two monitors would draw into networkCard.
    if (adapterIndex < monitors.size())
        monitors[adapterIndex]->SetCard(nullptr);
    adapterIndex = index;
    monitors[index]->SetCard(networkCard);
    // An adapter whose counters cannot be read draws only "unavailable".
    if (!monitors[index]->GetSampler().present())
        clearTraffic(networkCard);
    UpdateInterfaceCard(adapters[index]);
    UpdateAdapterPager();
    if (save && config)
        config->setAdapter(adapters[index].name);
}

void MainFrame::ShowNoAdapter()
{
    UpdateInterfaceCard(NetworkAdapter());
    networkCard->SetUnavailable(noAdapterText());
    clearTraffic(networkCard);
    // The caller has emptied adapters already; the pager reads that count, so both arrows end up
    // disabled.
    adapterIndex = 0;
    UpdateAdapterPager();
}

void MainFrame::RefreshAdapters()
{
    std::vector<NetworkAdapter> fresh = adapterSource ? adapterSource() : enumerateAdapters();
    // An unchanged list leaves the monitors, the cards and the selection as they are, which keeps
    // the repeated timer call from disturbing the display.
    if (fresh == adapters)
        return;
    // Remembered before the lists are replaced, since adapterIndex means nothing in the new order;
    // 0 stands for no adapter shown.
    const std::uint64_t shown = adapterIndex < adapters.size() ? adapters[adapterIndex].luid : 0;

    std::vector<std::unique_ptr<net::TrafficMonitor>> kept;
    for (const NetworkAdapter& adapter : fresh) {
        std::unique_ptr<net::TrafficMonitor> monitor;
        // A monitor taken by an earlier adapter leaves a null pointer behind, hence the test
        // before its adapter is read.
        for (auto& existing : monitors)
            if (existing && existing->GetAdapter().luid == adapter.luid) {
                // Moved over, so its history and timer go on.
                monitor = std::move(existing);
                // SelectAdapter detaches only the monitor at the old adapterIndex, which may be
                // another one after reordering, so every kept monitor gives up the card here.
                monitor->SetCard(nullptr);
                monitor->UpdateAdapter(adapter);
                break;
            }
        kept.push_back(monitor ? std::move(monitor) : CreateMonitor(adapter));
    }
    // Monitors of adapters that are gone stop with their destruction.
    monitors = std::move(kept);
    adapters = std::move(fresh);

    if (adapters.empty()) {
        ShowNoAdapter();
        return;
    }
    // Follows the shown adapter to its new place: with A, B, C and C shown, losing A moves the
    // selection from 2 to 1. If the shown one is gone, the first is taken.
    std::size_t select = 0;
    for (std::size_t i = 0; i < adapters.size(); ++i)
        if (shown != 0 && adapters[i].luid == shown) {
            select = i;
            break;
        }
    // Not saved, so an adapter that disappears for a while does not cost the user the stored
    // choice.
    SelectAdapter(select, false);
}

void MainFrame::OnAdapterTimer(wxTimerEvent&)
{
    RefreshAdapters();
}

std::size_t MainFrame::InitialAdapterIndex() const
{
    if (!config || config->getAdapter().empty())
        return 0;
    const wxString stored = config->getAdapter();
    // Compared by name because that is what SelectAdapter stores; of two adapters with the same
    // name the first wins.
    for (std::size_t i = 0; i < adapters.size(); ++i)
        if (adapters[i].name == stored)
            return i;
    return 0;
}

void MainFrame::SetAdapterSource(std::function<std::vector<NetworkAdapter>()> enumerate,
                                 net::TrafficMonitor::CounterSource counters)
{
    // Nothing is enumerated here; the new source is first asked by the next StartAdapters or
    // RefreshAdapters.
    adapterSource = std::move(enumerate);
    counterSource = std::move(counters);
}
