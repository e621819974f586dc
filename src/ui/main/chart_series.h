#pragma once

#include <cstddef>
#include <vector>

#include <wx/string.h>

// One chart line of a metric card.
struct ChartSeries {
    // The samples, oldest first; a negative sample is a gap (nothing measured).
    std::vector<double> values;
    // Accent variant of the line (appearance::Theme::accent).
    int colourKind = 0;
    // Legend text; empty gives no legend entry.
    wxString label;
    // Sample slots the time axis spans; a shorter series starts part-way across.
    std::size_t window = 0;
};

// " • ", the joint between the parts of card titles and details.
const wxString& titleSeparator();

// The colour kind of card number i: 2, 0, 1, 2, ... (service card i takes
// cardColourKind(i + 1), so service cards run 0, 1, 2, 0, ...).
int cardColourKind(std::size_t i);

namespace ui {
using ::ChartSeries;
using ::cardColourKind;
using ::titleSeparator;
} // namespace ui
