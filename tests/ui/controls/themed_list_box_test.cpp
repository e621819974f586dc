/*
 * Drives the themed list box with synthetic mouse events and checks its scroll offset, selection,
 * hover, drag state and painted pixels. The expected numbers share one geometry: rows are 24
 * pixels high, the offset counts pixels from the top and runs from 0 to content height minus
 * client height, and a strip 10 pixels wide on the right holds the thumb only while the content is
 * taller than the client area. The mouse helpers return true when the list used the event up and
 * false when it was skipped. Selecting by click sends an event, selecting by call does not.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "ui/controls/scaled_accent.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/themed_list_box.h"

namespace {

using controltest::press;
using controltest::release;

// Opens the list box's geometry and state to the tests.
class ListBoxProbe : public ui::ThemedListBox {
public:
    using ThemedListBox::ThemedListBox;
    using ThemedListBox::MaxScroll;
    using ThemedListBox::RowAt;
    using ThemedListBox::ThumbRect;
    using ThemedListBox::TrackRect;
    int ScrollY() const { return scrollY; }
    int HoveredRow() const { return hoveredRow; }
    bool ThumbHovered() const { return thumb.IsHovered(); }
    bool Dragging() const { return thumb.IsPressed(); }
    // Goes through the control's own ScrollTo, so offsets set by a test are clamped like those
    // from the mouse.
    void ScrollToForTest(int offset) { ScrollTo(offset); }
};

class ThemedListBoxTest : public controltest::ControlFixture {
protected:
    // A list box of `width` x `height` client pixels with `count` rows.
    ListBoxProbe* makeList(int count, int width = 200, int height = 240)
    {
        auto* list = new ListBoxProbe(panel, 10);
        list->SetSize(10, 10, width, height);
        // Rows 0, 3, 6 and so on get a detail and the others an empty one, so both kinds occur in
        // each list of two or more rows.
        for (int i = 0; i < count; ++i)
            list->Append(wxString::Format("row %d", i), i % 3 == 0 ? wxString("detail") : wxString());
        return list;
    }
};

TEST_F(ThemedListBoxTest, HundredRowsInA240PixelList)
{
    ListBoxProbe* list = makeList(100);
    // The numbers below hold only for a client area of exactly this size, without a border taking
    // pixels from it.
    ASSERT_EQ(list->GetClientSize(), wxSize(200, 240));
    EXPECT_TRUE(list->IsScrollable());
    // 100 rows of 24 make 2400 pixels, less the 240 that are visible.
    EXPECT_EQ(list->MaxScroll(), 2160);
    EXPECT_EQ(list->TrackRect(), wxRect(190, 0, 10, 240));
    // The thumb takes the visible share of the track: 240 * 240 / 2400 = 24.
    EXPECT_EQ(list->ThumbRect(), wxRect(190, 0, 10, 24));
    list->ScrollToForTest(2160);
    EXPECT_EQ(list->ThumbRect(), wxRect(190, 216, 10, 24)); // travels 216 pixels
    // Offsets past either end are brought back to the nearest limit and not refused.
    list->ScrollToForTest(99999);
    EXPECT_EQ(list->ScrollY(), 2160);
    list->ScrollToForTest(-5);
    EXPECT_EQ(list->ScrollY(), 0);
}

TEST_F(ThemedListBoxTest, ThumbLengthFollowsTheVisibleShare)
{
    ListBoxProbe* list = makeList(20, 200, 240); // content 480: thumb 240*240/480 = 120
    EXPECT_EQ(list->ThumbRect(), wxRect(190, 0, 10, 120));
    list->ScrollToForTest(240);
    // 240 is the largest offset here (480 - 240), so the thumb's lower edge meets the end of the
    // track.
    EXPECT_EQ(list->ThumbRect(), wxRect(190, 120, 10, 120));
    list->ScrollToForTest(1);
    EXPECT_EQ(list->ThumbRect().y, 0); // 1 * 120 / 240 truncated
}

TEST_F(ThemedListBoxTest, FittingRowsShowNoThumbAndLeaveTheWheelAlone)
{
    // The edge case: content exactly as high as the list does not scroll, so the comparison behind
    // IsScrollable has to be strict.
    ListBoxProbe* list = makeList(10); // exactly 240 pixels
    EXPECT_FALSE(list->IsScrollable());
    EXPECT_TRUE(list->TrackRect().IsEmpty());
    EXPECT_TRUE(list->ThumbRect().IsEmpty());
    EXPECT_EQ(list->RowAt(wxPoint(195, 5)), 0); // no strip is reserved
    EXPECT_FALSE(controltest::wheel(list, -120)); // skipped: default handling
    EXPECT_EQ(list->ScrollY(), 0);
}

TEST_F(ThemedListBoxTest, RowHitTesting)
{
    ListBoxProbe* list = makeList(100);
    struct Case {
        int scroll;
        wxPoint point;
        int row;
    };
    // The row comes from (y + offset) / 24: at offset 30, y 17 gives 47 / 24 = 1 and y 18 gives 48
    // / 24 = 2. A y of -1 needs a check of its own, because integer division turns -1 / 24 into 0,
    // a real row. From x 190 on the strip begins, which belongs to no row.
    const Case cases[] = {
        {0, {5, 0}, 0},      {0, {5, 23}, 0},       {0, {5, 24}, 1},     {0, {189, 239}, 9},
        {0, {5, -1}, -1},    {0, {190, 5}, -1},     {0, {199, 100}, -1}, {30, {5, 0}, 1},
        {30, {5, 17}, 1},    {30, {5, 18}, 2},      {2160, {5, 239}, 99}, {2160, {5, 240}, -1},
        {2160, {5, 10000}, -1},
    };
    for (const Case& c : cases) {
        list->ScrollToForTest(c.scroll);
        EXPECT_EQ(list->RowAt(c.point), c.row) << "scroll " << c.scroll << " at " << c.point.x << "," << c.point.y;
    }
}

TEST_F(ThemedListBoxTest, TrackClicksPageByTheClientHeight)
{
    ListBoxProbe* list = makeList(100);
    // A click above the thumb goes back by 240 and one below goes forward by 240, limited to 0 and
    // 2160. At offset 2000 the thumb covers 200 to 223, so a click at 230 asks for 2240 and gets
    // 2160; at 100 it starts at 10, so a click at 5 asks for -140 and gets 0.
    struct Case {
        int scrollBefore;
        int y;
        int scrollAfter;
    };
    // Thumb at 0..23 for scroll 0; at 216 for 2160; at 108 for 1080.
    const Case cases[] = {
        {0, 100, 240},       {240, 200, 480},   {2000, 230, 2160}, {1950, 236, 2160},
        {2160, 100, 1920},   {100, 5, 0},       {1080, 50, 840},   {1080, 200, 1320},
    };
    for (const Case& c : cases) {
        list->ScrollToForTest(c.scrollBefore);
        EXPECT_TRUE(press(list, 195, c.y)); // not skipped
        EXPECT_EQ(list->ScrollY(), c.scrollAfter) << "from " << c.scrollBefore << " click at " << c.y;
        // Ends the press, so that the next case starts without a button held down.
        release(list, 195, c.y);
    }
}

TEST_F(ThemedListBoxTest, ClicksSelectRowsAndSendTheListBoxEvent)
{
    ListBoxProbe* list = makeList(100);
    // Listens on the parent panel, so it counts only events that travel up from the list.
    controltest::CommandRecorder events(panel, wxEVT_LISTBOX);
    int onControl = 0;
    list->Bind(wxEVT_LISTBOX, [&](wxCommandEvent& event) {
        ++onControl;
        event.Skip(); // let it travel on to the parent like a native list box
    });

    // Row 30 / 24 = 1. The press is skipped after the selection, so the toolkit's default handling
    // still takes place.
    EXPECT_FALSE(press(list, 20, 30)); // skipped
    EXPECT_EQ(list->Selection(), 1);
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(onControl, 1);
    EXPECT_EQ(events.lastInt, 1);
    EXPECT_EQ(events.lastObject, list);

    // y 40 is still row 1. Choosing the selected row again sends nothing, so listeners hear of
    // changes only.
    press(list, 20, 40); // the selected row again
    EXPECT_EQ(events.count, 1);

    press(list, 195, 30); // beside the thumb in the strip: never a row
    press(list, 195, 10); // on the thumb
    release(list, 195, 10);
    EXPECT_EQ(list->Selection(), 1);
    EXPECT_EQ(events.count, 1);

    list->ScrollToForTest(2160);
    // The offset counts in the hit test: (2160 + 239) / 24 = 99.
    press(list, 20, 239);
    EXPECT_EQ(list->Selection(), 99);
    EXPECT_EQ(events.lastInt, 99);
    EXPECT_EQ(events.count, 2);
}

TEST_F(ThemedListBoxTest, ClickBelowTheLastRowChangesNothing)
{
    ListBoxProbe* list = makeList(3);
    controltest::CommandRecorder events(panel, wxEVT_LISTBOX);
    list->SetSelection(2);
    // Three rows end at y 72. A press in the empty space below keeps the selection and does not
    // clear it.
    press(list, 20, 200);
    EXPECT_EQ(list->Selection(), 2);
    EXPECT_EQ(events.count, 0);
}

TEST_F(ThemedListBoxTest, SetSelectionIsSilentAndRejectsOutOfRange)
{
    ListBoxProbe* list = makeList(5);
    controltest::CommandRecorder events(panel, wxEVT_LISTBOX);
    // An index outside 0 to 4 clears the selection and is not ignored. Valid indices stand between
    // the bad ones, so each -1 must come from its own call and not from the one before.
    const std::pair<int, int> cases[] = {{3, 3}, {4, 4}, {5, -1}, {0, 0}, {-7, -1}, {2, 2}};
    for (const auto& [index, expected] : cases) {
        list->SetSelection(index);
        EXPECT_EQ(list->Selection(), expected) << index;
    }
    EXPECT_EQ(events.count, 0);
    EXPECT_EQ(list->ScrollY(), 0); // never scrolls into view
}

TEST_F(ThemedListBoxTest, RemoveKeepsTheSelectionIndexWithinTheRows)
{
    struct Case {
        const char* what;
        int rows;
        int selected;
        std::size_t removed;
        int selectedAfter;
        std::size_t countAfter;
    };
    // The index stays where it is as long as a row is left there: removing selected row 1 of 4
    // leaves 1, now naming the row that followed. Removing the last row moves the selection from 3
    // to 2, and removing the only row leaves -1. An index equal to the row count removes nothing.
    const Case cases[] = {
        {"selected last row", 4, 3, 3, 2, 3},
        {"selected middle row selects the next", 4, 1, 1, 1, 3},
        {"only row", 1, 0, 0, -1, 0},
        {"index beyond the rows", 4, 2, 4, 2, 4},
        {"no selection stays none", 4, -1, 0, -1, 3},
        {"row after the selection", 4, 1, 3, 1, 3},
    };
    for (const Case& c : cases) {
        ListBoxProbe* list = makeList(c.rows);
        list->SetSelection(c.selected);
        list->Remove(c.removed);
        EXPECT_EQ(list->Selection(), c.selectedAfter) << c.what;
        EXPECT_EQ(list->GetCount(), c.countAfter) << c.what;
        list->Destroy();
    }
}

TEST_F(ThemedListBoxTest, RemoveClampsTheScrollOffsetAndClearResetsAll)
{
    ListBoxProbe* list = makeList(12); // content 288, max 48
    list->ScrollToForTest(48);
    list->SetSelection(11);
    list->Remove(0);
    // 11 rows are 264 pixels high, so the largest offset falls from 48 to 24 and the current one
    // must follow; with 10 rows it is 0.
    EXPECT_EQ(list->ScrollY(), 24);
    list->Remove(0);
    EXPECT_EQ(list->ScrollY(), 0);
    EXPECT_FALSE(list->IsScrollable());
    // The selection went from 11 to 10 and then to 9, the last valid index each time.
    EXPECT_EQ(list->Selection(), 9);

    ListBoxProbe* other = makeList(50);
    other->ScrollToForTest(500);
    other->SetSelection(7);
    // Sets a hovered row, so that Clear has something to reset besides the selection and the
    // offset.
    controltest::hover(other, 20, 20);
    other->Clear();
    EXPECT_EQ(other->GetCount(), 0u);
    EXPECT_EQ(other->Selection(), -1);
    EXPECT_EQ(other->HoveredRow(), -1);
    EXPECT_EQ(other->ScrollY(), 0);
}

TEST_F(ThemedListBoxTest, ShrinkingUntilTheContentFitsResetsTheOffset)
{
    ListBoxProbe* list = makeList(10, 200, 120); // content 240 in 120
    list->ScrollToForTest(120);
    // The list grows from 120 to 300 pixels around content of 240, so the old offset of 120 would
    // leave blank space under the rows.
    list->SetSize(200, 300);
    testsupport::pumpEvents();
    EXPECT_EQ(list->ScrollY(), 0);
    EXPECT_FALSE(list->IsScrollable());
}

TEST_F(ThemedListBoxTest, WheelScrollsByWholeNotches)
{
    ListBoxProbe* list = makeList(100);
    // The cases build on each other: each starts at the offset the one before it left. One notch
    // is 3 * 24 = 72 pixels, so -240 goes from 72 to 216. The half notch is dropped and not saved
    // up: the +120 after it moves the full 72 back to 144. The last two cases run far past the
    // ends and stop at 0 and 2160.
    struct Case {
        int rotation;
        int delta;
        bool horizontal;
        int scrollAfter;
    };
    // Each notch moves lines-per-action (3) rows of 24 pixels.
    const Case cases[] = {
        {-120, 120, false, 72}, {-240, 120, false, 216}, {-60, 120, false, 216}, // half a notch: nothing
        {120, 120, false, 144}, {-120, 0, false, 144},                           // no delta: no division
        {-120, 120, true, 144},                                                  // a horizontal swipe is not ours
        {12000, 120, false, 0}, {-120000, 120, false, 2160},
    };
    for (const Case& c : cases) {
        controltest::wheel(list, c.rotation, c.delta, 3, c.horizontal);
        EXPECT_EQ(list->ScrollY(), c.scrollAfter) << c.rotation << "/" << c.delta << (c.horizontal ? " h" : "");
    }
    // An event the list has no use for is handed back, so that something else can act on it.
    EXPECT_FALSE(controltest::wheel(list, -120, 120, 3, true)); // skipped
    EXPECT_FALSE(controltest::wheel(list, -120, 0));             // skipped
}

TEST_F(ThemedListBoxTest, DraggingTheThumbScrolls)
{
    ListBoxProbe* list = makeList(100);
    // The distance between the pointer and the thumb's top is kept for the whole drag, so the
    // thumb does not jump to the pointer.
    EXPECT_TRUE(press(list, 195, 10)); // 10 pixels into the thumb
    EXPECT_TRUE(list->Dragging());
    EXPECT_TRUE(list->HasCapture());
    EXPECT_TRUE(controltest::drag(list, 195, 118)); // thumb top at 108 of 216
    // The top is at 118 - 10 = 108, and 108 * 2160 / 216 = 1080.
    EXPECT_EQ(list->ScrollY(), 1080);
    // Only y matters during a drag; the pointer may leave the strip sideways.
    controltest::drag(list, 50, 1000); // far below, off the strip
    EXPECT_EQ(list->ScrollY(), 2160);
    controltest::drag(list, 195, -500);
    EXPECT_EQ(list->ScrollY(), 0);
    // The top is at 11 - 10 = 1, and one pixel of travel stands for 2160 / 216 = 10 pixels of
    // content.
    controltest::drag(list, 195, 11); // 1 pixel: 10 units
    EXPECT_EQ(list->ScrollY(), 10);
    // The release lies outside the list and reaches it only thanks to the mouse capture, which
    // must then be given back.
    release(list, 300, 300);
    EXPECT_FALSE(list->Dragging());
    EXPECT_FALSE(list->HasCapture());
    controltest::hover(list, 195, 150); // no drag any more: hover only
    EXPECT_EQ(list->ScrollY(), 10);
}

TEST_F(ThemedListBoxTest, CaptureLossEndsTheDrag)
{
    ListBoxProbe* list = makeList(100);
    press(list, 195, 5);
    ASSERT_TRUE(list->Dragging());
    // The system can take the capture away without a button release, so this has to end the drag
    // as well; the pointer move below must no longer scroll.
    controltest::loseCapture(list);
    EXPECT_FALSE(list->Dragging());
    controltest::drag(list, 195, 150);
    EXPECT_EQ(list->ScrollY(), 0);
}

TEST_F(ThemedListBoxTest, DestroyedDuringADragReleasesThePointer)
{
    ListBoxProbe* list = makeList(100);
    press(list, 195, 5);
    ASSERT_TRUE(list->HasCapture());
    // Deleting directly runs the destructor at once. It also takes the list off its parent, so the
    // panel does not delete it a second time.
    delete list; // the toolkit asserts when a window dies holding the capture
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

TEST_F(ThemedListBoxTest, HoverFollowsRowsAndThumb)
{
    ListBoxProbe* list = makeList(100);
    // y 50 lies in row 50 / 24 = 2. Over the strip, as in the next step, the row highlight has to
    // go while the thumb's comes on.
    controltest::hover(list, 20, 50);
    EXPECT_EQ(list->HoveredRow(), 2);
    EXPECT_FALSE(list->ThumbHovered());
    controltest::hover(list, 195, 5);
    EXPECT_EQ(list->HoveredRow(), -1);
    EXPECT_TRUE(list->ThumbHovered());
    controltest::leave(list);
    EXPECT_FALSE(list->ThumbHovered());
    EXPECT_EQ(list->HoveredRow(), -1);
}

TEST_F(ThemedListBoxTest, PaintsRowsAndThumbInTheThemeColours)
{
    using controltest::pixelIs;
    useTheme(controltest::kLightTheme);
    const appearance::Theme& theme = *appearance::currentTheme();
    auto* list = new ListBoxProbe(panel, 10);
    list->SetSize(10, 10, 200, 240);
    for (int i = 0; i < 20; ++i)
        list->Append("r"); // short texts: the right part of every row is its fill
    list->ApplyTheme();
    list->SetSelection(1);
    controltest::hover(list, 20, 60); // row 2
    const wxColour idleThumb = appearance::mix(theme.neutral(), theme.mutedText(), 0.55);

    wxImage image = controltest::grabClientArea(list);
    // y 12, 36 and 60 are the middles of rows 0, 1 and 2; x 150 is past the short text and left of
    // the strip at 190.
    EXPECT_TRUE(pixelIs(image, 150, 12, theme.neutral()));
    EXPECT_TRUE(pixelIs(image, 150, 36, theme.selection()));
    EXPECT_TRUE(pixelIs(image, 150, 60, theme.hover()));
    EXPECT_TRUE(pixelIs(image, 195, 60, idleThumb));          // thumb 0..119
    EXPECT_TRUE(pixelIs(image, 191, 60, theme.neutral()));    // inset: not the row fill
    EXPECT_TRUE(pixelIs(image, 195, 200, theme.neutral()));   // the track shows the background

    controltest::hover(list, 20, 36); // the selected row keeps its colour while hovered
    image = controltest::grabClientArea(list);
    EXPECT_TRUE(pixelIs(image, 150, 36, theme.selection()));
    EXPECT_TRUE(pixelIs(image, 150, 60, theme.neutral()));

    // Over the thumb the idle mix gives way to the accent, scaled by the saturation level.
    controltest::hover(list, 195, 60);
    image = controltest::grabClientArea(list);
    EXPECT_TRUE(pixelIs(image, 195, 60, ui::scaledAccent(theme)));
}

// A main text longer than its row stops short of the detail: the columns
// just left of the detail show the row's fill, and the detail stays whole.
TEST_F(ThemedListBoxTest, ALongTextEndsBeforeTheDetail)
{
    useTheme(controltest::kLightTheme);
    const appearance::Theme& theme = *appearance::currentTheme();
    struct Case {
        const char* text;
        const char* detail;
    };
    // The last case has no detail, so there the text has to stop at the right padding.
    const Case cases[] = {{"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "HTTP:8443"},
                          {"Intranet-portal-behind-the-office-VPN-gateway", "ICMP"},
                          {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto* list = new ListBoxProbe(panel, 2);
        // One row in 48 pixels does not scroll, so no strip is taken off and the row is the full
        // 200 wide.
        list->SetSize(10, 10, 200, 48);
        list->Append(c.text, c.detail);
        const wxImage image = controltest::grabClientArea(list);
        int detailWidth = 0;
        list->GetTextExtent(c.detail, &detailWidth, nullptr);
        const int pad = list->FromDIP(8);
        // Where the detail starts (or, without one, the right padding).
        const int edge = 200 - pad - (detailWidth > 0 ? detailWidth : 0);
        // Tests the half padding left of the edge: with a padding of 8 and no detail, the edge is
        // 192 and columns 188 to 191 must be bare.
        for (int x = edge - pad / 2; x < edge; ++x)
            for (int y = 0; y < 24; ++y)
                ASSERT_TRUE(controltest::pixelIs(image, x, y, theme.neutral())) << x << "," << y;
        // Without this a list that drew no text at all would pass the check above.
        bool inked = false;
        for (int x = pad; x < pad + 40 && !inked; ++x)
            for (int y = 0; y < 24 && !inked; ++y)
                inked = !controltest::pixelIs(image, x, y, theme.neutral());
        EXPECT_TRUE(inked) << "the text still shows";
        list->Destroy();
    }
}

TEST_F(ThemedListBoxTest, ScreenshotsOnDarkAndLightThemes)
{
    for (const auto& [theme, name] : {std::pair{controltest::kDarkTheme, "themed_list_box_dark"},
                                      std::pair{controltest::kLightTheme, "themed_list_box_light"}}) {
        useTheme(theme);
        auto* list = new ListBoxProbe(panel, 6);
        // 144 pixels show 6 of the 10 rows, so the picture includes the thumb.
        list->SetSize(20, 20, 260, 144);
        const char* texts[][2] = {{"ICMP echo", "ICMP"},   {"HTTP", "TCP 80"},  {"HTTPS", "TCP 443"},
                                  {"DNS", "UDP 53"},       {"SSH", "TCP 22"},   {"NTP", "UDP 123"},
                                  {"SNMP", "UDP 161"},     {"SMTP", "TCP 25"},  {"IMAP", "TCP 143"},
                                  {"A row without detail", ""}};
        for (const auto& row : texts)
            list->Append(row[0], row[1]);
        list->ApplyTheme();
        list->SetSelection(1);
        controltest::hover(list, 40, 60);  // row 2 hovered
        controltest::hover(list, 255, 5);  // then the thumb
        controltest::hover(list, 40, 60);  // back on row 2
        // Less than a row's height, so the picture shows the top row cut off.
        list->ScrollToForTest(10);
        EXPECT_FALSE(testsupport::saveScreenshot(frame, name).empty());
        list->Destroy();
    }
}

} // namespace
