// Cost of one result batch in the outage notifier: 500 targets with three
// services each, none or all of them timing out, with an announcer that
// costs nothing (the WARN lines are formatted; the logger has no sinks).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/init.h>

#include "core/app_config.h"
#include "ui/main/outage_notifier.h"

namespace {

class SilentAnnouncer : public OutageAnnouncer {
public:
    void playAlarmSound() override {}
    void showNotification(const wxString&, const wxString&, wxWindow*) override {}
    void setTrayIcon(wxTaskBarIcon*) override {}
};

constexpr int kTargets = 500;
const char* const kServices[] = {"ICMP", "HTTP", "HTTPS"};

std::vector<Target> makeTargets()
{
    std::vector<Target> targets;
    for (int i = 0; i < kTargets; ++i) {
        Target target;
        target.hostname = "host-" + std::to_string(i) + ".example.net";
        std::uint16_t port = 0;
        for (const char* name : kServices) {
            Service service;
            service.name = name;
            service.protocol = Protocol::TCP;
            service.port = ++port;
            target.services.push_back(service);
        }
        targets.push_back(std::move(target));
    }
    return targets;
}

std::vector<ScanResult> makeResults(const std::vector<Target>& targets, ScanStatus status)
{
    std::vector<ScanResult> results;
    for (const Target& target : targets) {
        for (const Service& service : target.services) {
            ScanResult r;
            r.hostname = target.hostname;
            r.svcName = service.name;
            r.protocol = service.protocol;
            r.port = service.port;
            r.status = status;
            results.push_back(r);
        }
    }
    return results;
}

// Arguments: per cent of services timing out (0 or 100), results per batch
// (1 or 1500), alarm mode (0 every pass: every timeout is announced; 1 once
// per outage: after the first pass nothing is).
void BM_OnScanResults(benchmark::State& state)
{
    const bool down = state.range(0) == 100;
    const auto batchSize = static_cast<std::size_t>(state.range(1));
    const wxString file = wxFileName::CreateTempFileName("tb-bench-notifier");
    AppConfig config(file);
    config.setAlarmMode(static_cast<int>(state.range(2)));
    config.setOsNotifications(true);

    const std::vector<Target> targets = makeTargets();
    const std::vector<ScanResult> all = makeResults(targets, down ? ScanStatus::Timeout : ScanStatus::Available);
    // Batches cut from the full list in turn, so single results visit every key.
    std::vector<std::vector<ScanResult>> batches;
    for (std::size_t i = 0; i < all.size(); i += batchSize)
        batches.emplace_back(all.begin() + i, all.begin() + std::min(all.size(), i + batchSize));

    std::int64_t now = 0;
    OutageNotifier notifier(&config, std::make_unique<SilentAnnouncer>(), [&now] { return now; });
    for (const auto& batch : batches)  // the outage is already running
        notifier.onScanResults(batch, targets, nullptr);
    std::size_t next = 0;
    for (auto _ : state) {
        now += 60;
        notifier.onScanResults(batches[next], targets, nullptr);
        next = (next + 1) % batches.size();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batchSize));
    wxRemoveFile(file);
}
BENCHMARK(BM_OnScanResults)
    ->ArgNames({"outage%", "batch", "mode"})
    ->ArgsProduct({{0, 100}, {1, 1500}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    if (!initializer.IsOk()) {
        std::fprintf(stderr, "the toolkit's base library could not be initialised\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
