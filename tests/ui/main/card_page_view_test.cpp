/*
 * Checks how cards are split into pages, first as plain arithmetic and then in a live wxWidgets
 * view. The table tests feed sizes and counts to free functions that return rows times columns,
 * page counts, card ranges and the page to show after a resize. The fixture tests build a view on
 * a shared panel, hand it plain child panels as cards, and read back which cards, arrows and
 * caption it shows. A view has to be sized and laid out before its cards per page mean anything,
 * so the fixture's helper does both. Expected values assume a cell 197 pixels high.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "support/gui/gui_environment.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/page_indicator.h"
#include "ui/controls/pager_arrow_button.h"
#include "ui/main/card_page_view.h"
#include "ui/main/card_paging.h"

namespace {

using ui::CardPageView;

// Whole rows only: the panel height is divided by the cell height, rounded down, raised to the
// least rows and multiplied by the columns. 591 / 197 gives 3 rows, times 3 columns is 9; 590
// gives 2 rows and so 6.
TEST(CardPaging, CardsPerPage)
{
    struct Case {
        int panelHeight, cellHeight, minRows, columns;
        std::size_t perPage;
    };
    const Case cases[] = {
        {394, 197, 2, 3, 6},  // exactly two rows of cells
        {590, 197, 2, 3, 6},  // one pixel short of a third
        {591, 197, 2, 3, 9},  // a taller panel grows rows
        {100, 197, 2, 3, 6},  // never fewer than the least rows
        {0, 197, 2, 3, 6},
        {-20, 197, 2, 3, 6},
        {1000, 0, 2, 3, 6},   // no cell height: the least rows
        {1000, -5, 1, 4, 4},
        {1000, 197, 1, 1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::cardsPerPageFor(c.panelHeight, c.cellHeight, c.minRows, c.columns), c.perPage)
            << c.panelHeight << " / " << c.cellHeight;
}

TEST(CardPaging, PagesRangesAndResizing)
{
    // `end` is one past the last card, so page 1 of 8 cards by 6 is 6 to 8 and holds cards 6 and
    // 7. With no cards or no room the range is empty and there are no pages.
    struct Case {
        std::size_t cards, perPage, page;
        std::size_t pages, first, end;
    };
    const Case cases[] = {
        {8, 6, 0, 2, 0, 6},
        {8, 6, 1, 2, 6, 8},
        {1, 6, 0, 1, 0, 1},
        {6, 6, 0, 1, 0, 6},
        {7, 6, 1, 2, 6, 7},
        {0, 6, 0, 0, 0, 0},
        {5, 0, 0, 0, 0, 0}, // no room on a page
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::cardPageCount(c.cards, c.perPage), c.pages) << c.cards << "/" << c.perPage;
        const ui::CardPageRange range = ui::cardPageRange(c.page, c.perPage, c.cards);
        EXPECT_EQ(range.first, c.first) << c.cards << "/" << c.perPage << " page " << c.page;
        EXPECT_EQ(range.end, c.end) << c.cards << "/" << c.perPage << " page " << c.page;
    }

    // The expected page is page * oldPerPage / newPerPage, rounded down: page 3 of threes starts
    // at card 9, and 9 / 6 is page 1. A size of 0 on either side gives page 0.
    struct Resize {
        std::size_t page, oldPerPage, newPerPage, expected;
    };
    const Resize resizes[] = {
        {1, 6, 9, 0},  // card 6 is on the first page of nine
        {2, 6, 9, 1},  // card 12 on the second
        {1, 9, 6, 1},  // card 9 on the second page of six
        {3, 3, 6, 1},
        {4, 0, 6, 0},  // not computed before: the first page
        {4, 6, 0, 0},
    };
    for (const Resize& r : resizes)
        EXPECT_EQ(ui::pageKeepingFirstCard(r.page, r.oldPerPage, r.newPerPage), r.expected)
            << r.page << " " << r.oldPerPage << "->" << r.newPerPage;
}

class CardPageViewTest : public controltest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        frame->SetSize(1400, 900);
    }

    // A view whose page panel is `pageHeight` pixels tall.
    CardPageView* make(int columns, int rows, int pageHeight)
    {
        // The panel owns the view as its child window, so tests need not delete it.
        auto* view = new CardPageView(panel, columns, rows, wxSize(284, 189));
        // The indicator takes its height out of the view, so it is added on top to leave the page
        // panel exactly `pageHeight`.
        const int indicatorHeight = view->GetIndicator()->GetMinSize().y;
        view->SetSize(0, 0, view->GetMinSize().x, pageHeight + indicatorHeight);
        // Laid out directly, so the sizes are settled before the caller reads them, without
        // running the event loop.
        view->Layout();
        return view;
    }

    std::vector<wxWindow*> makeCards(CardPageView* view, int count)
    {
        // The vector only lists the cards; their parent is the page panel, which owns them.
        std::vector<wxWindow*> cards;
        for (int i = 0; i < count; ++i)
            cards.push_back(new wxPanel(view->GetPagePanel(), wxID_ANY));
        return cards;
    }

    static std::vector<int> shownCards(const CardPageView* view)
    {
        std::vector<int> shown;
        // IsShown reads a window's own flag and ignores its parents, so the result does not depend
        // on the frame being on screen.
        for (std::size_t i = 0; i < view->GetCards().size(); ++i)
            if (view->GetCards()[i]->IsShown())
                shown.push_back(static_cast<int>(i));
        return shown;
    }

    static int cellHeight(const CardPageView* view) { return view->CellSize().y; }
};

TEST_F(CardPageViewTest, ConstructionClampsAndSizes)
{
    struct Case {
        int columns, rows;
        int expectedColumns, expectedRows;
    };
    const Case cases[] = {{3, 2, 3, 2}, {0, 0, 1, 1}, {-4, 1, 1, 1}, {2, -1, 2, 1}};
    for (const Case& c : cases) {
        auto* view = new CardPageView(panel, c.columns, c.rows, wxSize(284, 189));
        EXPECT_EQ(view->GetColumns(), c.expectedColumns);
        EXPECT_EQ(view->GetRows(), c.expectedRows);
        const wxSize cell = view->CellSize();
        // Each term is scaled apart, since rounding the scaled sum once could differ by a pixel.
        EXPECT_EQ(cell, wxSize(view->FromDIP(284) + 2 * view->FromDIP(4), view->FromDIP(189) + 2 * view->FromDIP(4)));
        const int arrows
            = view->GetPreviousButton()->GetMinSize().x + view->GetNextButton()->GetMinSize().x;
        EXPECT_EQ(view->GetMinSize(), wxSize(c.expectedColumns * cell.x + arrows,
                                             c.expectedRows * cell.y + view->GetIndicator()->GetMinSize().y));
        EXPECT_EQ(view->GetPagePanel()->GetParent(), view);
        view->Destroy();
    }
}

TEST_F(CardPageViewTest, EightCardsOnPagesOfSix)
{
    CardPageView* view = make(3, 2, 2 * 197 + 50);
    // The literal heights in these tests hold only where 189 + 2 * 4 stays 197, so a scaled
    // display stops the test here.
    ASSERT_EQ(cellHeight(view), 197);
    view->SetCards(makeCards(view, 8));
    EXPECT_EQ(view->GetCardsPerPage(), 6u);
    EXPECT_EQ(view->PageCount(), 2u);

    struct Step {
        std::size_t request; // SetPage argument
        std::size_t page;
        std::vector<int> shown;
        bool previous, next;
        const char* caption;
    };
    // Each step starts from the page the last one left. The final step returns to page 0, where
    // the arrow presses below begin.
    const Step steps[] = {
        {0, 0, {0, 1, 2, 3, 4, 5}, false, true, "1-6/8"},
        {1, 1, {6, 7}, true, false, "7-8/8"},
        {99, 1, {6, 7}, true, false, "7-8/8"}, // beyond the end: the last page
        {0, 0, {0, 1, 2, 3, 4, 5}, false, true, "1-6/8"},
    };
    for (const Step& step : steps) {
        view->SetPage(step.request);
        EXPECT_EQ(view->GetPage(), step.page) << step.request;
        EXPECT_EQ(shownCards(view), step.shown) << step.request;
        EXPECT_EQ(view->GetPreviousButton()->IsThisEnabled(), step.previous) << step.request;
        EXPECT_EQ(view->GetNextButton()->IsThisEnabled(), step.next) << step.request;
        EXPECT_EQ(view->GetIndicator()->GetCaption(), step.caption) << step.request;
        EXPECT_EQ(view->GetIndicator()->GetPageCount(), 2u);
        EXPECT_EQ(view->GetIndicator()->GetCurrent(), step.page);
    }

    // The arrows and the dots page too.
    controltest::press(view->GetNextButton(), 22, 17);
    EXPECT_EQ(view->GetPage(), 1u);
    controltest::press(view->GetPreviousButton(), 22, 17);
    EXPECT_EQ(view->GetPage(), 0u);
    // Shown cards are laid out in the grid, in order, inside the page panel.
    testsupport::pumpEvents();
    const wxWindow* first = view->GetCards()[0];
    // With three columns, index 3 opens the second row.
    const wxWindow* fourth = view->GetCards()[3];
    EXPECT_EQ(first->GetPosition(), wxPoint(view->FromDIP(4), view->FromDIP(4)));
    EXPECT_GT(fourth->GetPosition().y, first->GetPosition().y);
}

TEST_F(CardPageViewTest, OneCardAndNoCards)
{
    CardPageView* view = make(3, 2, 2 * 197);
    view->SetPage(3); // no cards: nothing happens
    // With no pages there is no last page to fall back to, so the request leaves page 0.
    EXPECT_EQ(view->GetPage(), 0u);
    EXPECT_FALSE(view->GetPreviousButton()->IsThisEnabled());
    EXPECT_FALSE(view->GetNextButton()->IsThisEnabled());

    view->SetCards(makeCards(view, 1));
    EXPECT_EQ(view->GetIndicator()->GetCaption(), "1/1");
    EXPECT_FALSE(view->GetPreviousButton()->IsThisEnabled());
    EXPECT_FALSE(view->GetNextButton()->IsThisEnabled());
    EXPECT_EQ(shownCards(view), std::vector<int>{0});
}

TEST_F(CardPageViewTest, ClearDestroysEveryCard)
{
    CardPageView* view = make(3, 2, 2 * 197);
    std::vector<wxWindow*> cards = makeCards(view, 8);
    // A weak reference turns null when its window is destroyed, where a raw pointer would dangle.
    std::vector<wxWeakRef<wxWindow>> refs(cards.begin(), cards.end());
    view->SetCards(cards);
    // Leaving page 0 makes the reset visible, and Clear then has both hidden cards (0 to 5) and
    // shown ones (6 and 7) to destroy.
    view->SetPage(1);
    view->Clear();
    // No events are pumped before this check, so the cards must be gone by the time Clear returns.
    for (const wxWeakRef<wxWindow>& ref : refs)
        EXPECT_FALSE(ref) << "a card outlived Clear";
    EXPECT_TRUE(view->GetCards().empty());
    EXPECT_TRUE(view->GetPagePanel()->GetChildren().empty());
    EXPECT_EQ(view->GetPage(), 0u);
    // The count comes from the panel's height, not from the cards.
    EXPECT_EQ(view->GetCardsPerPage(), 6u) << "kept";
    EXPECT_FALSE(view->GetPreviousButton()->IsThisEnabled());
    EXPECT_FALSE(view->GetNextButton()->IsThisEnabled());
    EXPECT_EQ(view->GetIndicator()->GetPageCount(), 0u);
    EXPECT_EQ(view->GetIndicator()->GetCaption(), "");
    testsupport::pumpEvents(); // the grid holds nothing of the gone cards

    // The view takes new cards afterwards.
    view->SetCards(makeCards(view, 2));
    EXPECT_EQ(view->GetIndicator()->GetCaption(), "1-2/2");
}

TEST_F(CardPageViewTest, GrowingRowsKeepsTheFirstCardOfThePage)
{
    CardPageView* view = make(3, 2, 2 * 197 + 10);
    view->SetCards(makeCards(view, 20));
    view->SetPage(1); // cards 6..11
    ASSERT_EQ(view->GetCardsPerPage(), 6u);

    struct Step {
        int pageHeight;
        std::size_t perPage, page;
        const char* caption;
    };
    // The steps build on each other: once the page starts at card 0, shrinking back to six stays
    // on page 0 and does not return to card 6.
    const Step steps[] = {
        {3 * 197, 9, 0, "1-9/20"},      // 6 / 9 = 0: the page that holds card 6
        {3 * 197 + 100, 9, 0, "1-9/20"}, // same rows: nothing changes
        {100, 6, 0, "1-6/20"},          // shrinking keeps the least rows
    };
    for (const Step& step : steps) {
        const int indicatorHeight = view->GetIndicator()->GetMinSize().y;
        view->SetSize(view->GetSize().x, step.pageHeight + indicatorHeight);
        view->Layout();
        EXPECT_EQ(view->GetCardsPerPage(), step.perPage) << step.pageHeight;
        EXPECT_EQ(view->GetPage(), step.page) << step.pageHeight;
        EXPECT_EQ(view->GetIndicator()->GetCaption(), step.caption) << step.pageHeight;
    }

    view->SetPage(2); // cards 12..17
    view->SetSize(view->GetSize().x, 4 * 197 + view->GetIndicator()->GetMinSize().y);
    view->Layout();
    // 4 rows of 3. Page 1 then starts at card 12, which the one-based caption writes as 13.
    EXPECT_EQ(view->GetCardsPerPage(), 12u);
    EXPECT_EQ(view->GetPage(), 1u) << "12 / 12";
    EXPECT_EQ(view->GetIndicator()->GetCaption(), "13-20/20");
}

// For a person to look at: cards on the second page, arrows and indicator.
TEST_F(CardPageViewTest, Screenshots)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        // The theme is chosen before the view and its cards are built, as the card colour is read
        // from the current theme.
        useTheme(themeIndex);
        CardPageView* view = make(3, 2, 2 * 197);
        std::vector<wxWindow*> cards = makeCards(view, 8);
        for (wxWindow* card : cards)
            card->SetBackgroundColour(appearance::currentTheme()->surface());
        view->SetCards(cards);
        view->SetPage(1);
        testsupport::pumpEvents();
        const std::string name = themeIndex == controltest::kDarkTheme ? "card_pages_dark" : "card_pages_light";
        // Only a non-empty result is checked; the picture itself is compared with nothing.
        EXPECT_FALSE(testsupport::saveScreenshot(view, name).empty());
        // Otherwise the next theme's view would share the panel with this one, at the same
        // position.
        view->Destroy();
    }
}

} // namespace
