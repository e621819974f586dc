#include "ui/dialogs/popup_placement.h"

#include <algorithm>
#include <array>

namespace ui {

namespace {
enum class Side { Right, Left, Below, Above };
} // namespace

wxRect ComputePlacement(const wxRect& anchor, const wxRect& container, const wxSize& size, const wxRect& workArea,
                        int margin)
{
    const wxPoint centre(anchor.x + anchor.width / 2, anchor.y + anchor.height / 2);
    const double across =
        container.width > 0 ? static_cast<double>(centre.x - container.x) / container.width : 0.5;
    const bool upperHalf = container.height <= 0 || centre.y - container.y < container.height / 2;
    const Side first = upperHalf ? Side::Below : Side::Above;
    const Side second = upperHalf ? Side::Above : Side::Below;

    std::array<Side, 4> order{first, second, Side::Right, Side::Left};
    if (across < 1.0 / 3.0)
        order = {Side::Right, Side::Left, first, second};
    else if (across > 2.0 / 3.0)
        order = {Side::Left, Side::Right, first, second};

    // Room minus need: how far the popup fits (or, negative, lacks room) there.
    const auto spare = [&](Side side) {
        switch (side) {
        case Side::Right:
            return workArea.GetRight() - margin - anchor.GetRight() - size.x;
        case Side::Left:
            return anchor.x - margin - workArea.x - size.x;
        case Side::Below:
            return workArea.GetBottom() - margin - anchor.GetBottom() - size.y;
        case Side::Above:
            return anchor.y - margin - workArea.y - size.y;
        }
        return 0;
    };

    const auto fitting = std::find_if(order.begin(), order.end(), [&](Side side) { return spare(side) >= 0; });
    Side chosen = order.front();
    if (fitting != order.end()) {
        chosen = *fitting;
    } else {
        for (Side side : order)
            if (spare(side) > spare(chosen))
                chosen = side;
    }

    wxPoint position;
    switch (chosen) {
    case Side::Right:
        position = wxPoint(anchor.x + anchor.width + margin, centre.y - size.y / 2);
        break;
    case Side::Left:
        position = wxPoint(anchor.x - margin - size.x, centre.y - size.y / 2);
        break;
    case Side::Below:
        position = wxPoint(centre.x - size.x / 2, anchor.y + anchor.height + margin);
        break;
    case Side::Above:
        position = wxPoint(centre.x - size.x / 2, anchor.y - margin - size.y);
        break;
    }
    position.x = std::max(workArea.x, std::min(position.x, workArea.x + workArea.width - size.x));
    position.y = std::max(workArea.y, std::min(position.y, workArea.y + workArea.height - size.y));
    return wxRect(position, size);
}

} // namespace ui
