#pragma once

// The three looks of the themed choice side by side, for screenshots: no
// selection, an item chosen, and an editable one with a typed value.

#include <array>

#include <wx/window.h>

#include "ui/controls/themed_choice.h"

namespace controltest {

// Placed at x 20, 220 wide and 30 high, at y 20, 70 and 120 of `parent`.
inline std::array<ui::ThemedChoice*, 3> addChoiceSamples(wxWindow* parent)
{
    auto* empty = new ui::ThemedChoice(parent, false);
    auto* chosen = new ui::ThemedChoice(parent, false);
    auto* editable = new ui::ThemedChoice(parent, true);
    for (ui::ThemedChoice* c : {empty, chosen, editable}) {
        c->Append("ICMP echo");
        c->Append("HTTPS (443)");
        c->Append("DNS (53)");
    }
    chosen->SetSelection(1);
    editable->SetValue("Servers");
    empty->SetSize(20, 20, 220, 30);
    chosen->SetSize(20, 70, 220, 30);
    editable->SetSize(20, 120, 220, 30);
    return {empty, chosen, editable};
}

} // namespace controltest
