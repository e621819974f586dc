/*
 * Works out how many cards fit a page, then page counts, card ranges and page changes on plain
 * numbers, keeping no state between calls.
 */
#include "ui/main/card_paging.h"

#include <algorithm>

namespace ui {

std::size_t cardsPerPageFor(int panelHeight, int cellHeight, int minRows, int columns)
{
    int pageRows = minRows;
    if (cellHeight > 0)
        pageRows = std::max(minRows, std::max(0, panelHeight) / cellHeight);
    return static_cast<std::size_t>(std::max(0, pageRows)) * static_cast<std::size_t>(std::max(0, columns));
}

std::size_t cardPageCount(std::size_t cardCount, std::size_t perPage)
{
    if (cardCount == 0 || perPage == 0)
        return 0;
    // Adding perPage - 1 first rounds the division up: 7 cards at 3 per page give 9 / 3 = 3 pages.
    return (cardCount + perPage - 1) / perPage;
}

CardPageRange cardPageRange(std::size_t page, std::size_t perPage, std::size_t cardCount)
{
    const std::size_t first = page * perPage;
    return CardPageRange{first, std::min(cardCount, first + perPage)};
}

std::size_t pageKeepingFirstCard(std::size_t page, std::size_t oldPerPage, std::size_t newPerPage)
{
    if (newPerPage == 0)
        return 0;
    // Multiplying first finds the card, then its new page: page 2 of 6 starts at card 12, which at
    // 4 per page is on page 3.
    return page * oldPerPage / newPerPage;
}

} // namespace ui
