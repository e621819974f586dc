#include <gtest/gtest.h>

#include "ui/dialogs/popup_placement.h"

namespace {

struct PlacementCase {
    const char* what;
    wxRect anchor;
    wxRect container;
    wxSize size;
    wxRect workArea;
    wxRect expected;
};

const wxRect kScreen(0, 0, 1920, 1040);
const wxRect kCards(100, 300, 900, 600);
const wxSize kPopup(660, 430);

TEST(PopupPlacementTest, ChoosesTheSideAndKeepsThePopupOnTheWorkArea)
{
    const PlacementCase cases[] = {
        // Thirds of the container: centre 210, 399 (t < 1/3), 400 (t = 1/3),
        // 700 (t = 2/3), 801 (t > 2/3, left lacks room: right), 1775 (left).
        {"left third opens right", {110, 320, 200, 100}, kCards, kPopup, kScreen, {318, 155, 660, 430}},
        {"just left of a third", {299, 320, 200, 100}, kCards, kPopup, kScreen, {507, 155, 660, 430}},
        {"on the first third: middle, below", {300, 320, 200, 100}, kCards, kPopup, kScreen, {70, 428, 660, 430}},
        {"on the second third: middle, below", {600, 320, 200, 100}, kCards, kPopup, kScreen, {370, 428, 660, 430}},
        {"right third, no room on the left", {601, 320, 200, 100}, kCards, kPopup, kScreen, {809, 155, 660, 430}},
        {"right third opens left", {1700, 320, 150, 100}, {1000, 300, 900, 600}, kPopup, kScreen,
         {1032, 155, 660, 430}},
        {"left third, no room on the right", {1250, 320, 200, 100}, {1200, 300, 700, 600}, kPopup, kScreen,
         {582, 155, 660, 430}},
        // Halves: centre 599 is above the middle (300 + 600 / 2), 600 is not.
        {"just above the middle line opens below", {450, 549, 200, 100}, kCards, {300, 200}, kScreen,
         {400, 657, 300, 200}},
        {"middle line counts as lower", {450, 550, 200, 100}, kCards, {300, 200}, kScreen, {400, 342, 300, 200}},
        {"lower half opens above", {450, 700, 200, 100}, kCards, kPopup, kScreen, {220, 262, 660, 430}},
        {"middle, no room above or below: right", {450, 700, 200, 100}, {100, 100, 900, 900}, {300, 700}, kScreen,
         {658, 340, 300, 700}},
        {"zero-sized container: middle, upper", {500, 300, 100, 50}, {0, 0, 0, 0}, kPopup, kScreen,
         {220, 358, 660, 430}},
        {"left third, clamped to the top", {110, 100, 200, 100}, kCards, kPopup, kScreen, {318, 0, 660, 430}},
        // Nothing fits: the least shortfall, pushed inside the work area.
        {"no side fits: below lacks least", {300, 200, 200, 100}, {0, 0, 800, 600}, {700, 500}, {0, 0, 800, 600},
         {50, 100, 700, 500}},
        {"no side fits: tie goes to the earlier side", {300, 250, 200, 100}, {0, 0, 800, 600}, {700, 500},
         {0, 0, 800, 600}, {50, 0, 700, 500}},
        {"larger than the work area", {100, 100, 50, 50}, {0, 0, 800, 600}, {1000, 700}, {0, 0, 800, 600},
         {0, 0, 1000, 700}},
        // A second display beside the first, its work area under a panel.
        {"work area with an offset", {1950, 100, 100, 60}, {1920, 40, 1280, 984}, kPopup, {1920, 40, 1280, 984},
         {2058, 40, 660, 430}},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(ui::ComputePlacement(c.anchor, c.container, c.size, c.workArea, 8), c.expected) << c.what;
}

} // namespace
