// Offscreen paint of metric cards: one card with two series of 145 or 300
// samples, bloom on and off, and the eight cards that one results batch
// repaints. Needs a display (run under scripts/with-xvfb.sh).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/panel.h>

#include "appearance/theme.h"
#include "gui_bench_environment.h"
#include "ui/main/metric_card.h"

namespace {

// Measures how long metric cards take to paint into a memory bitmap, without the window system's
// own paint events. Each benchmark hands a card count to paintCards, which sets the bloom switch,
// builds a CardBench with filled cards and then times nothing but its PaintAll. Building and
// showing the frame therefore stay outside the timed loop.
const wxSize kCardSize(320, 210);

// Every 41st value, from index 7 on, is -1, outside the 12 to 54 that the others span; 145 points
// hold four of them (7, 48, 89 and 130).
std::vector<double> samples(std::size_t n, double phase)
{
    std::vector<double> values;
    values.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        values.push_back(i % 41 == 7 ? -1.0 : 30 + 18 * std::sin(static_cast<double>(i) / 6.0 + phase) + (i % 7));
    return values;
}

// A shown frame holding the cards, and a bitmap to paint them into.
class CardBench {
public:
    CardBench(std::size_t cards, std::size_t points)
        : frame_(new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1400, 500)))
        , bitmap_(kCardSize.x, kCardSize.y, 24)
    {
        auto* panel = new wxPanel(frame_);
        panel->SetBackgroundColour(appearance::currentTheme()->background());
        for (std::size_t i = 0; i < cards; ++i) {
            auto* card = new ui::MetricCard(panel, "SERVICE" + titleSeparator() + "HTTPS 443", cardColourKind(i + 1));
            // Four cards to a row: the sixth (i = 5) sits at x = 320, y = 210. Eight cards take
            // 1280 x 420, within the 1400 x 500 frame.
            card->SetSize(static_cast<int>(i % 4) * kCardSize.x, static_cast<int>(i / 4) * kCardSize.y, kCardSize.x,
                          kCardSize.y);
            card->SetValue("42 ms", "Available" + titleSeparator() + "checked 3 s ago", 0);
            card->SetSeries({ChartSeries{samples(points, 0.0), cardColourKind(i + 1), "Latency", points},
                             ChartSeries{samples(points, 1.3), 1, "Average", points}});
            card->SetValueFormatter([](double v) { return wxString::Format("%g ms", v); });
            cards_.push_back(card);
        }
        frame_->Show();
    }
    // The cards are descendants of the frame and go with it, so cards_ holds plain pointers that
    // nothing here deletes.
    ~CardBench() { frame_->Destroy(); }

    void PaintAll()
    {
        // The cards share one bitmap of a single card's size, so its memory does not grow with
        // their number.
        wxMemoryDC dc(bitmap_);
        for (ui::MetricCard* card : cards_)
            card->PaintTo(dc);
    }

private:
    wxFrame* frame_;
    wxBitmap bitmap_;
    std::vector<ui::MetricCard*> cards_;
};

void paintCards(benchmark::State& state, std::size_t cards)
{
    const auto points = static_cast<std::size_t>(state.range(0));
    const bool bloom = state.range(1) != 0;
    // The switch is global and outlives the run, so each run sets it for itself before its cards
    // are made.
    appearance::setBloomEnabled(bloom);
    CardBench bench(cards, points);
    for (auto _ : state)
        bench.PaintAll();
    state.SetLabel(bloom ? "bloom" : "no bloom");
}

void BM_PaintCard(benchmark::State& state)
{
    paintCards(state, 1);
}
// Each pair is the number of points per series, then bloom on (1) or off (0).
BENCHMARK(BM_PaintCard)->Args({145, 1})->Args({145, 0})->Args({300, 1})->Args({300, 0})->Unit(benchmark::kMicrosecond);

void BM_PaintEightCards(benchmark::State& state)
{
    paintCards(state, 8);
}
BENCHMARK(BM_PaintEightCards)->Args({145, 1})->Args({145, 0})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runPaintBenchmarks(argc, argv);
}
