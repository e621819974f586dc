#pragma once

#include <cstddef>

namespace ui {

// Page arithmetic of the card page view, without a window.

// Cards on one page: the rows of cells that fit `panelHeight` (integer
// division), never fewer than `minRows`, times `columns`. A cell height
// that is not positive gives `minRows` rows.
std::size_t cardsPerPageFor(int panelHeight, int cellHeight, int minRows, int columns);

// The pages `cardCount` cards fill, rounded up; 0 without cards or without
// room on a page.
std::size_t cardPageCount(std::size_t cardCount, std::size_t perPage);

// The cards [first, end) shown on `page`.
struct CardPageRange {
    std::size_t first = 0;
    std::size_t end = 0;
};
CardPageRange cardPageRange(std::size_t page, std::size_t perPage, std::size_t cardCount);

// The page that holds the first card of `page` once a page takes
// `newPerPage` cards instead of `oldPerPage`.
std::size_t pageKeepingFirstCard(std::size_t page, std::size_t oldPerPage, std::size_t newPerPage);

} // namespace ui
