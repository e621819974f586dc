#include "ui/main/card_page_view.h"

#include <algorithm>
#include <utility>

#include <wx/sizer.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/page_indicator.h"
#include "ui/controls/pager_arrow_button.h"
#include "ui/main/card_paging.h"

namespace ui {

CardPageView::CardPageView(wxWindow* parent, int columnCount, int rowCount, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxPanelNameStr)
    , columns(std::max(1, columnCount))
    , rows(std::max(1, rowCount))
    , cardSize(size)
{
    pagePanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                            wxPanelNameStr);
    grid = new wxGridSizer(1, columns, 0, 0);
    pagePanel->SetSizer(grid);

    previousButton = new PagerArrowButton(this, wxLEFT);
    nextButton = new PagerArrowButton(this, wxRIGHT);
    indicator = new PageIndicator(this);
    previousButton->SetOnClick([this] { SetPage(page == 0 ? 0 : page - 1); });
    nextButton->SetOnClick([this] { SetPage(page + 1); });
    indicator->SetOnPageSelected([this](std::size_t chosen) { SetPage(chosen); });

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(previousButton, 0, wxEXPAND);
    row->Add(pagePanel, 1, wxEXPAND);
    row->Add(nextButton, 0, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND);
    column->Add(indicator, 0, wxEXPAND);
    SetSizer(column);

    const wxSize cell = CellSize();
    SetMinSize(wxSize(columns * cell.x + previousButton->GetMinSize().x + nextButton->GetMinSize().x,
                      rows * cell.y + indicator->GetMinSize().y));

    pagePanel->Bind(wxEVT_SIZE, &CardPageView::OnPagePanelSize, this);
    ApplyTheme();
    UpdatePager();
}

CardPageView::~CardPageView() = default;

wxSize CardPageView::CellSize() const
{
    const int border = FromDIP(4);
    return wxSize(FromDIP(cardSize.x) + 2 * border, FromDIP(cardSize.y) + 2 * border);
}

std::size_t CardPageView::ComputeCardsPerPage() const
{
    return cardsPerPageFor(pagePanel->GetClientSize().y, CellSize().y, rows, columns);
}

std::size_t CardPageView::PageCount() const
{
    return cardPageCount(cards.size(), cardsPerPage != 0 ? cardsPerPage : ComputeCardsPerPage());
}

void CardPageView::SetCards(std::vector<wxWindow*> newCards)
{
    cards = std::move(newCards);
    page = 0;
    cardsPerPage = ComputeCardsPerPage();
    ShowPage();
}

void CardPageView::SetPage(std::size_t p)
{
    const std::size_t n = PageCount();
    if (n == 0)
        return;
    p = std::min(p, n - 1);
    if (p != page) {
        page = p;
        ShowPage();
    }
}

void CardPageView::Clear()
{
    grid->Clear(false);
    for (wxWindow* card : cards)
        card->Destroy();
    cards.clear();
    page = 0;
    UpdatePager();
}

void CardPageView::ApplyTheme()
{
    if (const appearance::Theme* theme = appearance::currentTheme()) {
        SetBackgroundColour(theme->background());
        pagePanel->SetBackgroundColour(theme->background());
    }
    Refresh();
    previousButton->Refresh();
    nextButton->Refresh();
    indicator->Refresh();
}

void CardPageView::ShowPage()
{
    if (cardsPerPage == 0)
        cardsPerPage = ComputeCardsPerPage();
    const std::size_t n = PageCount();
    page = n > 0 ? std::min(page, n - 1) : 0;
    grid->Clear(false);
    grid->SetRows(static_cast<int>(cardsPerPage / static_cast<std::size_t>(columns)));
    const CardPageRange shown = cardPageRange(page, cardsPerPage, cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const bool visible = i >= shown.first && i < shown.end;
        cards[i]->Show(visible);
        if (visible)
            grid->Add(cards[i], 1, wxEXPAND | wxALL, FromDIP(4));
    }
    pagePanel->Layout();
    UpdatePager();
}

void CardPageView::UpdatePager()
{
    const std::size_t n = PageCount();
    previousButton->Enable(page != 0);
    nextButton->Enable(page + 1 < n);
    const CardPageRange shown = cardPageRange(page, cardsPerPage, cards.size());
    indicator->SetPages(n, page);
    indicator->SetRange(shown.first + 1, shown.end, cards.size());
}

void CardPageView::OnPagePanelSize(wxSizeEvent& event)
{
    event.Skip();
    const std::size_t k = ComputeCardsPerPage();
    if (k == cardsPerPage)
        return;
    page = pageKeepingFirstCard(page, cardsPerPage, k);
    cardsPerPage = k;
    ShowPage();
}

} // namespace ui
