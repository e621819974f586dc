/*
 * Exercises a themed scroll bar with simulated pointer input, direct position calls and pixel
 * reads. A probe subclass reads the bar's inner state, while the fixture puts the bar in the
 * shared panel and records the positions passed to its scroll callback, so a test can compare what
 * changed with what was reported. Most tests make a bar, give it a range with SetScrollbar, which
 * reports nothing, and then send presses, drags or hovers. The colour and screenshot tests choose
 * the theme before they make a bar and read or save what it paints.
 */
#include <vector>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/scaled_accent.h"
#include "ui/controls/themed_scroll_bar.h"

namespace {

using controltest::press;
using controltest::release;

// Returns the inherited fields themselves, so a test sees the stored state even when the callback
// was not called.
class ScrollBarProbe : public ui::ThemedScrollBar {
public:
    using ThemedScrollBar::ThemedScrollBar;
    int Position() const { return position; }
    int ThumbSize() const { return thumbSize; }
    int Range() const { return range; }
    int PageSize() const { return pageSize; }
    bool Hovered() const { return thumb.IsHovered(); }
    bool Dragging() const { return thumb.IsPressed(); }
};

class ThemedScrollBarTest : public controltest::ControlFixture {
protected:
    // Height comes first, so makeBar(20) is 20 pixels tall and 10 wide. The panel is the bar's
    // parent and destroys it with its other children, so tests need not delete it.
    ScrollBarProbe* makeBar(int height = 300, int width = 10)
    {
        auto* bar = new ScrollBarProbe(panel);
        bar->SetSize(10, 10, width, height);
        // The lambda captures the fixture, so a bar may report only while the fixture is alive.
        bar->SetOnScroll([this](int position) { calls.push_back(position); });
        return bar;
    }
    // Positions in the order they were reported. All bars made by makeBar in one test append here,
    // so a test with several phases clears it in between.
    std::vector<int> calls;
};

TEST_F(ThemedScrollBarTest, NewBarIsNotScrollable)
{
    // Made without makeBar, so no size and no range have been set and the defaults show.
    auto* bar = new ScrollBarProbe(panel);
    EXPECT_FALSE(bar->IsScrollable());
    EXPECT_EQ(bar->MaxPosition(), 0);
    EXPECT_EQ(bar->ThumbRect(), wxRect(0, 0, 0, 0));
    EXPECT_EQ(bar->GetMinSize(), wxSize(10, -1));
}

TEST_F(ThemedScrollBarTest, TabNeverGivesItTheFocus)
{
    auto* before = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(10, 10), wxSize(80, -1));
    auto* bar = makeBar();
    // The wxPoint overload moves the window; the int overload used in other tests scrolls the bar.
    bar->SetPosition(wxPoint(100, 10));
    bar->SetScrollbar(0, 30, 100, 25);
    // wxWidgets tabs through siblings in the order they were created, so the bar has to be made
    // between the two text fields for Tab to have a chance of stopping on it.
    auto* after = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(120, 10), wxSize(80, -1));
    before->SetFocus();
    testsupport::pumpEvents();
    ASSERT_TRUE(controltest::hasWindowFocus(before));
    if (!controltest::pressTab(frame, false))
        GTEST_SKIP() << "the test window cannot get the display's input focus";
    EXPECT_TRUE(controltest::hasWindowFocus(after)) << controltest::focusedWindowName(frame);
    if (!controltest::pressTab(frame, true))
        GTEST_SKIP() << "the test window cannot get the display's input focus";
    EXPECT_TRUE(controltest::hasWindowFocus(before)) << controltest::focusedWindowName(frame);
}

TEST_F(ThemedScrollBarTest, SetScrollbarNormalisesSilently)
{
    ScrollBarProbe* bar = makeBar();
    struct Case {
        int position, thumb, range, page;
        int expPosition, expThumb, expRange, expPage;
        bool scrollable;
    };
    // The last position is range minus thumb: 100 - 10 = 90, so 500 becomes 90. A thumb of 0
    // leaves 4 within 0..100, yet the bar still does not count as scrollable.
    const Case cases[] = {
        {5, 10, 100, 10, 5, 10, 100, 10, true},
        {500, 10, 100, 10, 90, 10, 100, 10, true},  // beyond the end: clamped
        {-3, 10, 100, 10, 0, 10, 100, 10, true},
        {4, -5, -7, -2, 0, 0, 0, 1, false},         // negatives: sizes 0, page 1
        {4, 10, 10, 0, 0, 10, 10, 1, false},        // range equal to the thumb
        {4, 0, 100, 5, 4, 0, 100, 5, false},        // thumb 0: not scrollable (max 100)
    };
    // One bar serves all the rows, so each call must also replace whatever the row before it left
    // behind.
    for (const Case& c : cases) {
        bar->SetScrollbar(c.position, c.thumb, c.range, c.page);
        EXPECT_EQ(bar->Position(), c.expPosition);
        EXPECT_EQ(bar->ThumbSize(), c.expThumb);
        EXPECT_EQ(bar->Range(), c.expRange);
        EXPECT_EQ(bar->PageSize(), c.expPage);
        EXPECT_EQ(bar->IsScrollable(), c.scrollable);
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(ThemedScrollBarTest, ThumbGeometry)
{
    ScrollBarProbe* bar = makeBar(300, 10);
    struct Case {
        int position, thumb, range;
        wxRect rect;
    };
    // The thumb is height * thumb / range long, but at least 24, and its top is position * (height
    // - length) / (range - thumb): 35 * 210 / 70 = 105. In the fifth row 300 * 1 / 1000000 gives
    // 0, which is raised to 24 and leaves a travel of 276. Near the int limit 2147483000 * 276
    // does not fit in 32 bits, so the product needs a wider type.
    const Case cases[] = {
        {0, 30, 100, {0, 0, 10, 90}},       // 300 * 30 / 100
        {70, 30, 100, {0, 210, 10, 90}},    // at the end: bottom of the track
        {35, 30, 100, {0, 105, 10, 90}},
        {1, 30, 100, {0, 3, 10, 90}},       // 1 * 210 / 70
        {0, 1, 1000000, {0, 0, 10, 24}},    // never shorter than 24
        {999999, 1, 1000000, {0, 276, 10, 24}},
        {2147483000, 10, 2147483010, {0, 276, 10, 24}}, // no overflow near the int limit
        {0, 100, 100, {0, 0, 0, 0}},        // not scrollable
    };
    for (const Case& c : cases) {
        bar->SetScrollbar(c.position, c.thumb, c.range, 10);
        EXPECT_EQ(bar->ThumbRect(), c.rect) << c.position << " " << c.thumb << " " << c.range;
    }
}

TEST_F(ThemedScrollBarTest, TrackClicksPageAndReportOnlyChanges)
{
    ScrollBarProbe* bar = makeBar(); // thumb 90 tall, travel 210 over 70 positions
    bar->SetScrollbar(0, 30, 100, 25);
    // A press on the track moves by one page of 25 and starts no drag, so the presses below can
    // follow each other without a release.
    press(bar, 5, 200); // below the thumb (0..89)
    EXPECT_EQ(bar->Position(), 25);
    press(bar, 5, 295); // thumb at 75..164
    press(bar, 5, 295); // thumb at 150..239: 75 is clamped to the end
    EXPECT_EQ(bar->Position(), 70);
    press(bar, 5, 10); // above the thumb (210..299)
    EXPECT_EQ(bar->Position(), 45);
    // 45 goes to 20, then 20 - 25 = -5 is clamped to 0; both are real changes and both are
    // reported.
    press(bar, 5, 10);
    press(bar, 5, 10);
    EXPECT_EQ(bar->Position(), 0);
    press(bar, 5, 299); // the thumb is at 0..89: below it again
    EXPECT_EQ((std::vector<int>{25, 50, 70, 45, 20, 0, 25}), calls);
    EXPECT_FALSE(bar->Dragging());
    // At either end a move that cannot happen reports nothing.
    calls.clear();
    // SetPosition reports, unlike SetScrollbar. The bar stands at 25 here, so 0 is a change; -10
    // is clamped to 0 and changes nothing; 70 is a change; 1000 is clamped to 70 and again stays
    // silent.
    bar->SetPosition(0);
    bar->SetPosition(-10);
    bar->SetPosition(70);
    bar->SetPosition(1000);
    EXPECT_EQ((std::vector<int>{0, 70}), calls);
    EXPECT_FALSE(bar->HasCapture());
}

TEST_F(ThemedScrollBarTest, ClicksOnANonScrollableBarDoNothing)
{
    ScrollBarProbe* bar = makeBar();
    // Thumb and range are equal, so the last position is 0 and there is no thumb to hit. The press
    // must neither page nor take the capture.
    bar->SetScrollbar(0, 50, 50, 10);
    press(bar, 5, 100);
    release(bar, 5, 100);
    EXPECT_FALSE(bar->Dragging());
    EXPECT_FALSE(bar->HasCapture());
    EXPECT_TRUE(calls.empty());
}

TEST_F(ThemedScrollBarTest, DraggingMapsThePointerToPositions)
{
    ScrollBarProbe* bar = makeBar();
    bar->SetScrollbar(0, 30, 100, 25);
    // The 40 pixels between the thumb's top and the pointer are kept during the drag, so the top
    // follows at y - 40.
    press(bar, 5, 40); // 40 pixels into the thumb
    EXPECT_TRUE(bar->Dragging());
    EXPECT_TRUE(bar->HasCapture());
    controltest::drag(bar, 5, 145); // top at 105 of 210: position 35
    EXPECT_EQ(bar->Position(), 35);
    controltest::drag(bar, 5, 146); // 106 * 70 / 210 = 35.33: unchanged, no call
    controltest::drag(bar, 5, 5000);
    EXPECT_EQ(bar->Position(), 70);
    controltest::leave(bar); // leaving while dragging keeps the hover look
    // The drag goes on after the leave event because the bar still holds the capture. Far beyond
    // either end the position is clamped, here to 0.
    controltest::drag(bar, 5, -5000);
    EXPECT_EQ(bar->Position(), 0);
    release(bar, 400, 400); // the pointer is outside the bar
    EXPECT_FALSE(bar->Dragging());
    EXPECT_FALSE(bar->HasCapture());
    EXPECT_EQ((std::vector<int>{35, 70, 0}), calls);
}

TEST_F(ThemedScrollBarTest, ShortBarPagesButCannotDrag)
{
    ScrollBarProbe* bar = makeBar(20); // below the 24 pixel minimum thumb
    // The travel is 20 - 24 = -4 pixels, so there is no distance to map the pointer onto. The
    // press still starts a drag, but moving must leave the position at 5.
    bar->SetScrollbar(5, 10, 100, 10);
    const wxRect thumb = bar->ThumbRect();
    EXPECT_EQ(thumb.height, 24);
    EXPECT_GT(thumb.height, bar->GetClientSize().y);
    press(bar, 5, thumb.y + 1);
    ASSERT_TRUE(bar->Dragging());
    controltest::drag(bar, 5, 200);
    EXPECT_EQ(bar->Position(), 5);
    release(bar, 5, 200);
    EXPECT_FALSE(bar->HasCapture());
    EXPECT_TRUE(calls.empty());
}

TEST_F(ThemedScrollBarTest, HoverFollowsTheThumbAndCaptureLossEndsADrag)
{
    ScrollBarProbe* bar = makeBar();
    bar->SetScrollbar(0, 30, 100, 25);
    // The thumb covers rows 0..89, so 50 is on it and 200 is on the bare track.
    controltest::hover(bar, 5, 50);
    EXPECT_TRUE(bar->Hovered());
    controltest::hover(bar, 5, 200);
    EXPECT_FALSE(bar->Hovered());
    controltest::hover(bar, 5, 50);
    controltest::leave(bar);
    EXPECT_FALSE(bar->Hovered());

    press(bar, 5, 50);
    controltest::loseCapture(bar);
    EXPECT_FALSE(bar->Dragging());
    // Had the drag survived, the top would be at 200 and the position at 66; with the capture gone
    // the move must report nothing.
    controltest::drag(bar, 5, 250);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ThemedScrollBarTest, DestroyedDuringADragReleasesThePointer)
{
    ScrollBarProbe* bar = makeBar();
    bar->SetScrollbar(0, 30, 100, 25);
    press(bar, 5, 5);
    ASSERT_TRUE(bar->HasCapture());
    // Direct deletion runs the destructor at once, so the next line already sees its effect. A
    // capture left behind would refer to a window that no longer exists.
    delete bar;
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

TEST_F(ThemedScrollBarTest, PaintsTrackAndThumbInTheThemeColours)
{
    using controltest::pixelIs;
    useTheme(controltest::kDarkTheme);
    appearance::setSaturationLevel(5); // the accent is painted scaled, never raw
    const appearance::Theme& theme = *appearance::currentTheme();
    ScrollBarProbe* bar = makeBar(200, 10);
    bar->SetScrollbar(0, 20, 100, 10); // thumb 0..39
    ASSERT_EQ(bar->ThumbRect(), wxRect(0, 0, 10, 40));
    const wxColour idle = appearance::mix(theme.neutral(), theme.mutedText(), 0.55);

    wxImage image = controltest::grabClientArea(bar);
    EXPECT_TRUE(pixelIs(image, 5, 20, idle));
    EXPECT_TRUE(pixelIs(image, 0, 20, theme.neutral()));   // inset 2: the edge shows the track
    EXPECT_TRUE(pixelIs(image, 5, 150, theme.neutral()));  // the track itself

    controltest::hover(bar, 5, 20);
    // An image is a snapshot, so each change of the hover state needs a new grab.
    image = controltest::grabClientArea(bar);
    EXPECT_TRUE(pixelIs(image, 5, 20, ui::scaledAccent(theme)));
    EXPECT_FALSE(pixelIs(image, 5, 20, theme.accent(0), 0)) << "raw accent";
    controltest::leave(bar);
    image = controltest::grabClientArea(bar);
    EXPECT_TRUE(pixelIs(image, 5, 20, idle));
}

TEST_F(ThemedScrollBarTest, ScreenshotsOnDarkAndLightThemes)
{
    for (const auto& [theme, name] : {std::pair{controltest::kDarkTheme, "themed_scroll_bar_dark"},
                                      std::pair{controltest::kLightTheme, "themed_scroll_bar_light"}}) {
        useTheme(theme);
        ScrollBarProbe* idle = makeBar(200, 10);
        idle->SetPosition(wxPoint(20, 20));
        idle->SetScrollbar(30, 20, 100, 10);
        ScrollBarProbe* hovered = makeBar(200, 10);
        hovered->SetPosition(wxPoint(50, 20));
        hovered->SetScrollbar(80, 20, 100, 10);
        // The thumb is 40 tall and at the last position, so it covers rows 160..199 and the
        // pointer at 190 is on it.
        controltest::hover(hovered, 5, 190);
        ScrollBarProbe* empty = makeBar(200, 10); // nothing to scroll: the track alone
        empty->SetPosition(wxPoint(80, 20));
        ScrollBarProbe* wide = makeBar(200, 16); // a wider bar: the pill spans its width
        wide->SetPosition(wxPoint(110, 20));
        wide->SetScrollbar(0, 60, 100, 10);
        for (ScrollBarProbe* bar : {idle, hovered, empty, wide})
            bar->ApplyTheme();
        EXPECT_FALSE(testsupport::saveScreenshot(frame, name).empty());
        // Removed before the next pass, so the second theme's picture does not show the first
        // theme's bars.
        for (ScrollBarProbe* bar : {idle, hovered, empty, wide})
            bar->Destroy();
    }
}

} // namespace
