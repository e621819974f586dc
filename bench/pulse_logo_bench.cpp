// One frame of the pulse logo, 260 x 74, painted offscreen into a bitmap,
// bloom on and off, at successive moments of the pulse. Needs a display (run
// under scripts/with-xvfb.sh). What a frame costs on the screen, X server
// included, is measured by bench/logo_cost/logo_cost.sh.
#include <benchmark/benchmark.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "appearance/theme.h"
#include "gui_bench_environment.h"
#include "ui/controls/pulse_logo.h"

namespace {

void BM_PaintLogoFrame(benchmark::State& state)
{
    appearance::setBloomEnabled(state.range(0) != 0);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(400, 200));
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(appearance::currentTheme()->sidebarBackground());
    auto* logo = new ui::PulseLogo(panel);
    logo->SetSize(0, 0, 260, 74);
    frame->Show();
    wxBitmap bitmap(260, 74, 24);
    double t = 0;
    for (auto _ : state) {
        wxMemoryDC dc(bitmap);
        logo->PaintTo(dc, t);
        t += 0.033;
    }
    state.SetLabel(state.range(0) ? "bloom" : "no bloom");
    frame->Destroy();
    appearance::setBloomEnabled(true);
}
BENCHMARK(BM_PaintLogoFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runPaintBenchmarks(argc, argv);
}
