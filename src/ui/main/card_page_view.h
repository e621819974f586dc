#pragma once

#include <cstddef>
#include <vector>

#include <wx/panel.h>

class wxGridSizer;

namespace ui {

class PageIndicator;
class PagerArrowButton;

// The metric cards of the selected target in a grid of fixed columns, a page
// at a time, with arrows at the sides and a page indicator underneath. The
// grid grows rows when its panel is tall enough. The owner creates the cards
// on GetPagePanel() and hands them over with SetCards; Clear destroys them.
class CardPageView : public wxPanel {
public:
    // `cardSize` in device-independent pixels; columns and rows below 1 count as 1.
    CardPageView(wxWindow* parent, int columns, int rows, const wxSize& cardSize);
    ~CardPageView() override;

    // The parent of every card.
    wxPanel* GetPagePanel() const { return pagePanel; }
    // Shows the cards (children of the page panel), in page order, from the first page.
    void SetCards(std::vector<wxWindow*> cards);
    // Shows page `p`, limited to the last page; nothing without cards.
    void SetPage(std::size_t p);
    // Destroys every card and shows an empty pager.
    void Clear();
    void ApplyTheme();

    const std::vector<wxWindow*>& GetCards() const { return cards; }
    std::size_t GetPage() const { return page; }
    std::size_t GetCardsPerPage() const { return cardsPerPage; }
    int GetColumns() const { return columns; }
    int GetRows() const { return rows; }
    std::size_t PageCount() const;
    // One grid cell in pixels: the card and a 4 DIP border on every side.
    wxSize CellSize() const;
    std::size_t ComputeCardsPerPage() const;

    PagerArrowButton* GetPreviousButton() const { return previousButton; }
    PagerArrowButton* GetNextButton() const { return nextButton; }
    PageIndicator* GetIndicator() const { return indicator; }

private:
    void ShowPage();
    void UpdatePager();
    void OnPagePanelSize(wxSizeEvent& event);

    int columns;
    int rows;
    wxSize cardSize;
    wxPanel* pagePanel = nullptr;
    wxGridSizer* grid = nullptr;
    PagerArrowButton* previousButton = nullptr;
    PagerArrowButton* nextButton = nullptr;
    PageIndicator* indicator = nullptr;
    std::vector<wxWindow*> cards;
    std::size_t page = 0;
    std::size_t cardsPerPage = 0;
};

} // namespace ui
