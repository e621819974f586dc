/*
 * Drives the popup through a probe subclass inside a real frame holding two cards, one near each
 * side, so placement, zoom and dismissal are checked against live windows. A test builds a popup
 * with makePopup, opens it with ShowFor on a card, and waits in settle until it is open or hidden.
 * The dismissal callback adds to a counter in the fixture, which tells a click outside from a
 * close asked for by the owner. Events have to be pumped between steps, because the zoom and the
 * simulated mouse input advance through the event loop.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "appearance/theme_registry.h"
#include "support/gui/gui_environment.h"
#include "ui/controls/control_test_support.h"
#include "ui/dialogs/screen_capture.h"
#include "ui/dialogs/service_detail_popup.h"
#include "ui/main/metric_card.h"

namespace {

// The bullet is not ASCII, so the bytes are decoded as UTF-8 explicitly and not by the current
// locale.
const wxString kTitle = wxString::FromUTF8("example.org \u2022 HTTPS");

// Makes the dismissal entry point public and gives read access to the details panel and the
// closing state, so tests can look at the popup's inner state without the popup offering it to
// normal callers.
class PopupProbe : public ui::ServiceDetailPopup {
public:
    using ServiceDetailPopup::ServiceDetailPopup;
    using ServiceDetailPopup::DismissAndNotify;
    wxPanel* Details() const { return details; }
    bool Closing() const { return zoom.IsClosing(); }
};

// Makes predictable statistics whose text tells their index: pair 3 is "Label 3" with "30 ms". A
// count of zero gives an empty list.
std::vector<std::pair<wxString, wxString>> pairs(int count)
{
    std::vector<std::pair<wxString, wxString>> result;
    for (int i = 0; i < count; ++i)
        result.emplace_back(wxString::Format("Label %d", i), wxString::Format("%d ms", 10 * i));
    return result;
}

// The top-left corners of the details' texts, in creation order.
std::vector<wxPoint> textPositions(wxPanel* details)
{
    // wxWidgets appends a child to its parent's list when it is created, so the list order is the
    // creation order. With a label created before its value, pair p sits at indexes 2p and 2p + 1.
    std::vector<wxPoint> positions;
    for (wxWindow* child : details->GetChildren())
        positions.push_back(child->GetPosition());
    return positions;
}

class ServiceDetailPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Remembered because a test may select another theme, and the selection outlives the
        // fixture.
        savedTheme = appearance::currentThemeIndex();
        frame = new wxFrame(nullptr, wxID_ANY, "cards", wxPoint(0, 0), wxSize(1500, 900));
        cards = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(1500, 900));
        // The two cards leave room on opposite sides: the left one covers x 20 to 303 of the
        // panel, the right one starts at 1180. With a popup at least 660 wide, each card has just
        // one side within the panel where it fits.
        leftCard = new wxPanel(cards, wxID_ANY, wxPoint(20, 20), wxSize(284, 189));
        rightCard = new wxPanel(cards, wxID_ANY, wxPoint(1180, 20), wxSize(284, 189));
        frame->Show();
        testsupport::pumpEvents();
    }
    void TearDown() override
    {
        // Destroying a top-level window is deferred to the event loop, so the events are pumped
        // before the theme is put back. Google Test runs this after a failed ASSERT too, so a
        // broken test does not hand its theme to the next one.
        frame->Destroy();
        testsupport::pumpEvents();
        appearance::selectTheme(savedTheme);
    }

    // Gives a hidden popup with eight statistics whose dismissals are counted. The caller ends it
    // with Destroy. The counter belongs to the fixture, so it adds up over all popups made in one
    // test.
    PopupProbe* makePopup()
    {
        auto* popup = new PopupProbe(frame, kTitle, 1);
        popup->SetDetails(pairs(8));
        popup->SetOnDismiss([this] { ++dismissals; });
        return popup;
    }
    // Waits (bounded) until the popup's zoom has run out.
    static bool settle(PopupProbe* popup, bool shown)
    {
        // A popup stays shown while its closing zoom runs, so IsShown alone cannot tell an open
        // popup from one on its way out; hence the second condition. After 300 rounds the result
        // is false, which lets callers fail with ASSERT_TRUE and not hang.
        for (int i = 0; i < 300; ++i) {
            testsupport::pumpEvents(1);
            if (popup->IsShown() == shown && !popup->Closing())
                return true;
        }
        return false;
    }

    int savedTheme = 0;
    wxFrame* frame = nullptr;
    wxPanel* cards = nullptr;
    wxPanel* leftCard = nullptr;
    wxPanel* rightCard = nullptr;
    int dismissals = 0;
};

TEST_F(ServiceDetailPopupTest, CardOverThreeStatisticsPairsARow)
{
    PopupProbe* popup = makePopup();
    const wxSize cardSize = popup->GetCard()->GetSize();
    EXPECT_GE(cardSize.x, 660);
    EXPECT_GE(cardSize.y, 430);
    EXPECT_EQ(popup->GetCard()->GetTitle(), kTitle);
    // FromUTF8 gives an empty string for invalid UTF-8. Without this check the title comparison
    // above could pass with both sides empty.
    EXPECT_FALSE(kTitle.empty());
    EXPECT_EQ(popup->GetCard()->GetColourKind(), 1);
    EXPECT_EQ(popup->GetBackgroundColour(), appearance::currentTheme()->background());

    // Eight pairs: two full rows and two pairs of a third.
    const std::vector<wxPoint> at = textPositions(popup->Details());
    // Eight pairs make 16 texts. This has to be an ASSERT, since the loop below indexes up to 15.
    ASSERT_EQ(at.size(), 16u);
    for (int pair = 0; pair < 8; ++pair) {
        const wxPoint label = at[2 * pair];
        const wxPoint value = at[2 * pair + 1];
        EXPECT_LT(label.x, value.x) << pair;
        // Pairs fill the rows from left to right, three to a row. Pair 4 has its label at index 8
        // and belongs to column 4 % 3 = 1, so it must share its x with index 2, the label of pair
        // 1.
        EXPECT_EQ(label.x, at[2 * (pair % 3)].x) << "column of pair " << pair;
        // Index 6 is the label of pair 3, which opens the second row, and index 12 that of pair 6,
        // which opens the third. Pair 4 must therefore not lie above the first mark but must lie
        // above the second.
        EXPECT_EQ(label.y < at[6].y, pair < 3) << pair;
        EXPECT_EQ(label.y < at[12].y, pair < 6) << pair;
    }
    const auto* label = static_cast<wxStaticText*>(popup->Details()->GetChildren()[0]);
    const auto* value = static_cast<wxStaticText*>(popup->Details()->GetChildren()[1]);
    EXPECT_EQ(label->GetLabel(), "Label 0");
    EXPECT_EQ(value->GetLabel(), "0 ms");
    EXPECT_EQ(label->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(value->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(label->GetForegroundColour(), appearance::currentTheme()->mutedText());
    EXPECT_EQ(value->GetForegroundColour(), appearance::currentTheme()->text());
    // The statistics lie below the card, inside the popup.
    EXPECT_GT(popup->Details()->GetPosition().y, popup->GetCard()->GetRect().GetBottom());
    EXPECT_LE(popup->Details()->GetRect().GetBottom(), popup->GetClientSize().y);

    // New statistics replace the old ones.
    popup->SetDetails(pairs(2));
    // Two pairs make four texts, so a count of 20 would mean the earlier 16 had been left in the
    // panel.
    EXPECT_EQ(popup->Details()->GetChildren().size(), 4u);
    popup->Destroy();
}

TEST_F(ServiceDetailPopupTest, OpensBesideTheCardWithRoomAndZoomsIn)
{
    struct Case {
        wxPanel* card;
        bool toTheRight;
    };
    // A fresh popup for each card, so the second placement cannot be influenced by the first.
    for (const Case& c : {Case{leftCard, true}, Case{rightCard, false}}) {
        PopupProbe* popup = makePopup();
        popup->ShowFor(c.card);
        EXPECT_TRUE(popup->IsShown());
        const wxRect anchor = c.card->GetScreenRect();
        const wxRect placed = popup->GetRect();
        // GetRight is the last pixel inside the rectangle, so adding 1 gives the first one past
        // it, and 8 is the gap. A card covering x 20 to 303 puts the popup at 312. On the other
        // side, a card starting at 1180 makes the popup's last pixel 1171.
        if (c.toTheRight)
            EXPECT_EQ(placed.x, anchor.GetRight() + 1 + 8);
        else
            EXPECT_EQ(placed.GetRight() + 1, anchor.x - 8);
        ASSERT_TRUE(settle(popup, true));
        popup->ClosePopup();
        ASSERT_TRUE(settle(popup, false));
        EXPECT_EQ(dismissals, 0); // the owner's own close reports nothing
        popup->Destroy();
    }
}

TEST_F(ServiceDetailPopupTest, AClickOutsideClosesWithTheZoomAndTellsTheOwnerOnce)
{
    PopupProbe* popup = makePopup();
    // Replaces the callback set by makePopup, so that the owner closes the popup from inside the
    // notification. The close must neither restart the zoom nor cause a second notification.
    popup->SetOnDismiss([&] {
        ++dismissals;
        popup->ClosePopup(); // finds the closing zoom running: nothing
    });
    popup->ShowFor(leftCard);
    ASSERT_TRUE(settle(popup, true));

    wxUIActionSimulator input;
    const wxPoint outside = cards->ClientToScreen(wxPoint(700, 850));
    // Guards the test's own geometry: if the popup covered this point, the click would land inside
    // it and the wait below would run out for the wrong reason.
    ASSERT_FALSE(popup->GetScreenRect().Contains(outside));
    input.MouseMove(outside);
    // Lets the pointer movement be handled before the button goes down, so the click is delivered
    // at the new position.
    testsupport::pumpEvents(2);
    input.MouseClick();
    // Simulated input arrives through the window system some time later, so the wait is for the
    // effect, with 200 rounds as the limit.
    for (int i = 0; i < 200 && dismissals == 0; ++i)
        testsupport::pumpEvents(1);
    EXPECT_EQ(dismissals, 1);
    ASSERT_TRUE(settle(popup, false));
    // Checked again after the popup is hidden, because the end of the zoom is another moment at
    // which a notification could slip out.
    EXPECT_EQ(dismissals, 1);
    popup->ClosePopup(); // hidden: nothing
    testsupport::pumpEvents();
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(dismissals, 1);
    popup->Destroy();
}

TEST_F(ServiceDetailPopupTest, MoreClicksDuringTheClosingZoomTellTheOwnerNoMore)
{
    PopupProbe* popup = makePopup();
    popup->ShowFor(leftCard);
    ASSERT_TRUE(settle(popup, true));
    // Each click outside comes in as a dismissal while the pointer is held,
    // which it still is while the closing zoom runs.
    for (int click = 0; click < 3; ++click) {
        // Called directly, with no events pumped in between, so the second and third calls find
        // the zoom of the first still running.
        popup->DismissAndNotify();
        EXPECT_TRUE(popup->IsShown());
        EXPECT_TRUE(popup->Closing());
    }
    EXPECT_EQ(dismissals, 1);
    ASSERT_TRUE(settle(popup, false));
    EXPECT_EQ(dismissals, 1);
    popup->Destroy();

    // A new opening is told again.
    PopupProbe* next = makePopup();
    next->ShowFor(leftCard);
    ASSERT_TRUE(settle(next, true));
    next->DismissAndNotify();
    // The counter still holds the 1 from the first popup, so one more notification makes 2.
    EXPECT_EQ(dismissals, 2);
    ASSERT_TRUE(settle(next, false));
    next->Destroy();
}

TEST_F(ServiceDetailPopupTest, ClosingDuringTheOpeningTurnsTheZoomAround)
{
    PopupProbe* popup = makePopup();
    popup->ShowFor(leftCard);
    // Only a little event time, so that the close below meets an opening still in progress.
    // Calling settle here would test an ordinary close.
    testsupport::pumpEvents(2);
    popup->ClosePopup();
    EXPECT_TRUE(popup->Closing());
    EXPECT_TRUE(popup->IsShown());
    popup->ClosePopup(); // already closing
    ASSERT_TRUE(settle(popup, false));
    EXPECT_EQ(dismissals, 0);
    popup->Destroy();
}

TEST_F(ServiceDetailPopupTest, ScreenshotsOnDarkAndLightThemes)
{
    for (const auto& [theme, name] : {std::pair{controltest::kDarkTheme, "service_detail_popup_dark"},
                                      std::pair{controltest::kLightTheme, "service_detail_popup_light"}}) {
        // Selected before the popup is built, so the popup is created under the theme the picture
        // is named after.
        appearance::selectTheme(theme);
        PopupProbe* popup = makePopup();
        ui::MetricCard* card = popup->GetCard();
        card->SetValue("42 ms", wxString::FromUTF8("available \u2022 last check 12:04:31"));
        std::vector<double> samples;
        // A wavy line with gaps in its range: -1.0 at index 0, 47, 94 and so on, seven times in
        // 300, and otherwise values between 28 and 58. Index 1 gives 40 + 1.33 + 1, about 42.3.
        // The statistics set below are fixed texts and are not computed from these samples.
        for (int i = 0; i < 300; ++i)
            samples.push_back(i % 47 == 0 ? -1.0 : 40.0 + 12.0 * std::sin(i / 9.0) + (i % 7));
        card->SetSeries({ChartSeries{samples, 1, "Latency", 300}});
        card->SetValueFormatter([](double v) { return wxString::Format("%.0f ms", v); });
        popup->SetDetails({{"Checks", "300"},
                           {"Available", "296"},
                           {"Timeouts", "3"},
                           {"Refused", "1"},
                           {"Errors", "0"},
                           {"Uptime", "98.7 %"},
                           {"Minimum", "31 ms"},
                           {"Average", "46 ms"}});
        popup->ShowFor(leftCard);
        // A frame of the opening zoom, for a person to look at.
        testsupport::pumpEvents(4);
        // Adding two wxRects gives the smallest rectangle that holds both, so the picture shows
        // the card and the popup growing beside it.
        screencapture::saveScreenArea(leftCard->GetScreenRect() + popup->GetScreenRect(), std::string(name) + "_zooming");
        ASSERT_TRUE(settle(popup, true));
        EXPECT_FALSE(testsupport::saveScreenshot(popup, name).empty());
        popup->ClosePopup();
        ASSERT_TRUE(settle(popup, false));
        popup->Destroy();
    }
}

} // namespace
