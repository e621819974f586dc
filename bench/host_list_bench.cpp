// The host list with 500 targets in 50 groups: building the rows, handing
// the panel new targets, one full paint of a sidebar-high panel, and the hit
// tests of one mouse move. The window benchmarks need a display (run under
// Xvfb); without one only the pure ones run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>

#include "core/target.h"
#include "gui_bench_environment.h"
#include "ui/main/host_list_layout.h"
#include "ui/main/host_list_panel.h"

namespace {

// Times the host list on two levels: row building and hit tests on plain data, and target changes,
// paints and mouse moves on a live panel. The first kind registers itself statically, the second
// is registered in main once the toolkit has started and the panel exists. The window benchmarks
// share that one panel through a global, so the targets and selection set by one remain for the
// next.
std::vector<Target> fiveHundredTargets()
{
    std::vector<Target> targets;
    for (int i = 0; i < 500; ++i) {
        Target t;
        t.hostname = "host-" + std::to_string(i) + ".branch-office.example.net";
        t.ipAddress = "198.51.100." + std::to_string(i % 250 + 1);
        // 7 and 50 share no factor, so each group gets exactly ten hosts and neighbours in the
        // input land in different groups: hosts 0, 1 and 8 go to groups 0, 7 and 6.
        t.group = "group " + std::to_string((i * 7) % 50);
        targets.push_back(t);
    }
    return targets;
}

void BM_BuildRows(benchmark::State& state)
{
    const std::vector<Target> targets = fiveHundredTargets();
    for (auto _ : state) {
        std::vector<ui::HostListRow> rows = ui::buildHostListRows(targets, "Ungrouped");
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMicrosecond);

// What a mouse move asks of the geometry: the strip, the row and the icon.
void BM_HitTest(benchmark::State& state)
{
    ui::HostListLayout layout;
    layout.SetRows(ui::buildHostListRows(fiveHundredTargets(), "Ungrouped"));
    layout.SetSize(wxSize(260, 800));
    // Set after the rows and the size, since the scroll range depends on both. Halfway down, the
    // hit tests work with a scroll offset.
    layout.SetScrollY(layout.MaxScroll() / 2);
    int y = 0;
    for (auto _ : state) {
        // y sweeps from 30 to 769 and starts over, which stays inside the height of 800 while
        // hitting different rows.
        const wxPoint point(200, 30 + (y++ % 740));
        const int arrow = layout.ArrowAt(point);
        const int row = layout.RowAt(point);
        const int action = layout.ActionAt(point, row);
        // Using the sum keeps the compiler from dropping any of the three lookups.
        benchmark::DoNotOptimize(arrow + row + action);
    }
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kNanosecond);

// Filled by main before the benchmarks run. The frame is the panel's parent and destroys it, so
// only the frame is destroyed at the end.
struct Window {
    wxFrame* frame = nullptr;
    ui::HostListPanel* list = nullptr;
};
Window window;

void BM_SetTargets(benchmark::State& state)
{
    const std::vector<Target> targets = fiveHundredTargets();
    for (auto _ : state)
        window.list->SetTargets(targets);
}

void BM_FullPaint(benchmark::State& state)
{
    // Done once before the loop, so the selection is part of the picture but its cost is not
    // timed.
    window.list->Select(250);
    const wxSize size = window.list->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    for (auto _ : state) {
        wxMemoryDC dc(bitmap);
        window.list->PaintTo(dc);
    }
}

// The same without the glow on the group headers.
void BM_FullPaintWithoutBloom(benchmark::State& state)
{
    // The switch is global, so it is turned on again for the benchmarks that follow. Calling
    // BM_FullPaint keeps everything else equal.
    appearance::setBloomEnabled(false);
    BM_FullPaint(state);
    appearance::setBloomEnabled(true);
}

// The first paint after new targets, which measures and cuts every shown text.
void BM_FirstPaint(benchmark::State& state)
{
    const std::vector<Target> targets = fiveHundredTargets();
    const wxSize size = window.list->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    for (auto _ : state) {
        // Handing over the targets is kept out of the time; BM_SetTargets measures that on its
        // own.
        state.PauseTiming();
        window.list->SetTargets(targets);
        state.ResumeTiming();
        wxMemoryDC dc(bitmap);
        window.list->PaintTo(dc);
    }
}

void BM_MouseMove(benchmark::State& state)
{
    int y = 0;
    for (auto _ : state) {
        // The event goes straight to the panel's handler and is processed before the call returns,
        // with no event loop or real pointer involved.
        wxMouseEvent event(wxEVT_MOTION);
        event.SetEventObject(window.list);
        event.SetPosition(wxPoint(200, 30 + (y++ % 740)));
        window.list->GetEventHandler()->ProcessEvent(event);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const GuiBenchEnvironment toolkit(argc, argv);
    if (toolkit.started()) {
        window.frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(300, 860));
        window.list = new ui::HostListPanel(window.frame, fiveHundredTargets());
        // The same 260 by 800 that BM_HitTest gives its bare layout.
        window.list->SetSize(0, 0, 260, 800);
        window.frame->Show();
        benchmark::RegisterBenchmark("BM_SetTargets", BM_SetTargets)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_FirstPaint", BM_FirstPaint)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_FullPaint", BM_FullPaint)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_FullPaintWithoutBloom", BM_FullPaintWithoutBloom)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_MouseMove", BM_MouseMove)->Unit(benchmark::kMicrosecond);
    } else {
        std::fprintf(stderr, "no display: the window benchmarks are left out\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroy may put off the deletion until idle time, so it must come before `toolkit` leaves
    // scope, whose destructor runs the idle processing and then shuts the toolkit down.
    if (toolkit.started())
        window.frame->Destroy();
    return 0;
}
