#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "core/target.h"
#include "support/gui/gui_environment.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/offscreen_paint.h"
#include "ui/controls/scaled_accent.h"
#include "ui/main/host_list_panel.h"

namespace {

using controltest::press;
using controltest::release;
using paintprobe::near;
using paintprobe::pixel;
using ui::HostListLayout;
using ui::HostListPanel;

std::vector<Target> makeTargets(int count, const std::vector<std::string>& groups = {})
{
    std::vector<Target> targets;
    for (int i = 0; i < count; ++i) {
        Target t;
        t.hostname = "host" + std::to_string(i) + ".example.net";
        t.ipAddress = "192.0.2." + std::to_string(i + 1);
        if (!groups.empty())
            t.group = groups[i % groups.size()];
        targets.push_back(t);
    }
    return targets;
}

// Stock cursors are made anew on every construction: compare their kinds.
int cursorType(const wxCursor& cursor)
{
    auto* handle = cursor.GetCursor();
    return handle ? static_cast<int>(gdk_cursor_get_cursor_type(handle)) : -1;
}

void sendTimer(wxWindow* window)
{
    // A timer of the same owner and id that never runs: its event is the tick.
    wxTimer standIn(window, HostListPanel::kScrollTimerId);
    wxTimerEvent event(standIn);
    window->GetEventHandler()->ProcessEvent(event);
}

class HostListPanelTest : public controltest::ControlFixture {
protected:
    HostListPanel* make(std::vector<Target> targets, int width = 240, int height = 200)
    {
        auto* list = new HostListPanel(panel, std::move(targets));
        list->SetSize(10, 10, width, height);
        list->SetOnSelect([this](std::size_t i) { selects.push_back(i); });
        list->SetOnEdit([this](std::size_t i) { edits.push_back(i); });
        list->SetOnDelete([this](std::size_t i) { deletes.push_back(i); });
        return list;
    }

    wxImage paint(HostListPanel* list)
    {
        const wxSize size = list->GetClientSize();
        return paintprobe::paintOffscreen(size.x, size.y, [&](wxDC& dc) { list->PaintTo(dc); });
    }

    // Puts the real pointer on the list's client point: the held arrow's
    // timer reads where the pointer is, not where the last event was.
    ::testing::AssertionResult pointerAt(wxWindow* window, wxPoint point)
    {
        window->WarpPointer(point.x, point.y);
        const wxPoint at = window->ScreenToClient(wxGetMousePosition());
        if (at == point)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pointer at " << at.x << "," << at.y;
    }

    const appearance::Theme& theme() const { return *appearance::currentTheme(); }

    std::vector<std::size_t> selects;
    std::vector<std::size_t> edits;
    std::vector<std::size_t> deletes;
};

TEST_F(HostListPanelTest, Construction)
{
    HostListPanel* list = make(makeTargets(3));
    EXPECT_EQ(list->GetMinSize(), list->FromDIP(wxSize(220, -1)));
    EXPECT_EQ(list->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_EQ(list->GetRows().size(), 3u);
    EXPECT_EQ(list->GetSelected(), 0u);
    EXPECT_EQ(list->GetHoveredRow(), -1);
    EXPECT_FALSE(list->IsScrollable());

    // One target in a group: the others under the translated, upper-cased "Ungrouped", last.
    std::vector<Target> targets = makeTargets(3);
    targets[1].group = "lab";
    list->SetTargets(targets);
    ASSERT_EQ(list->GetRows().size(), 5u);
    EXPECT_EQ(list->GetRows()[0].text, "LAB");
    EXPECT_EQ(list->GetRows()[1].targetIndex, 1u);
    EXPECT_TRUE(list->GetRows()[2].isHeader);
    EXPECT_EQ(list->GetRows()[2].text, "UNGROUPED");
}

TEST_F(HostListPanelTest, ClickOnARowSelectsAndTellsAtOnce)
{
    HostListPanel* list = make(makeTargets(4, {"b", "a"}), 240, 300); // rows: [A] 1 3 [B] 0 2
    ASSERT_EQ(list->GetRows().size(), 6u);

    EXPECT_FALSE(press(list, 40, 30 + 10)) << "a selecting click is skipped";
    EXPECT_EQ(list->GetSelected(), 1u);
    EXPECT_EQ(selects, std::vector<std::size_t>{1});

    press(list, 40, 30 + 10); // the selected row again: nothing
    EXPECT_EQ(selects.size(), 1u);

    EXPECT_FALSE(press(list, 40, 5)) << "a header click is skipped";
    EXPECT_FALSE(press(list, 40, 110 + 5));
    EXPECT_FALSE(press(list, 40, 299)) << "below the last row";
    EXPECT_EQ(list->GetSelected(), 1u);
    EXPECT_EQ(selects.size(), 1u);

    press(list, 40, 140 + 10); // target 0 under [B]
    EXPECT_EQ(list->GetSelected(), 0u);
    EXPECT_EQ(selects, (std::vector<std::size_t>{1, 0}));
    testsupport::pumpEvents();
    EXPECT_TRUE(edits.empty());
    EXPECT_TRUE(deletes.empty());
}

TEST_F(HostListPanelTest, IconsRunTheirCallbackLaterAndKeepTheSelection)
{
    HostListPanel* list = make(makeTargets(3)); // no groups: row = target
    const int editX = 187 + 7;
    const int deleteX = 211 + 7;

    EXPECT_TRUE(press(list, editX, 40 + 20)) << "an icon click is not skipped";
    EXPECT_TRUE(edits.empty()) << "queued, not run inside the click";
    // A callback set after the click does not replace the queued copy.
    list->SetOnEdit([](std::size_t) { ADD_FAILURE() << "the replaced callback ran"; });
    testsupport::pumpEvents();
    EXPECT_EQ(edits, std::vector<std::size_t>{1});
    EXPECT_EQ(list->GetSelected(), 0u) << "the selection stays";
    EXPECT_TRUE(selects.empty());

    press(list, deleteX, 80 + 39);
    testsupport::pumpEvents();
    EXPECT_EQ(deletes, std::vector<std::size_t>{2});
    EXPECT_EQ(list->GetSelected(), 0u);

    // No callback: nothing queued, nothing selected.
    list->SetOnDelete({});
    EXPECT_TRUE(press(list, deleteX, 20));
    testsupport::pumpEvents();
    EXPECT_EQ(deletes.size(), 1u);
    EXPECT_TRUE(selects.empty());
}

// An icon click queued before the list was replaced acts only on the host
// it was made on, never on whatever row now has its index.
TEST_F(HostListPanelTest, AQueuedIconClickOnAReplacedListActsOnNothingElse)
{
    struct Case {
        const char* name;
        std::vector<Target> replacement;
        std::vector<std::size_t> expectedDeletes;
    };
    std::vector<Target> shifted = makeTargets(3);
    shifted.erase(shifted.begin()); // host1, host2: index 1 is now host2
    std::vector<Target> same = makeTargets(3);
    same[0].hostname = "other.example.net"; // row 1 still host1
    const Case cases[] = {
        {"rows shifted up", shifted, {}},
        {"list shorter than the index", makeTargets(1), {}},
        {"same host still at the index", same, {1}},
    };
    const int deleteX = 211 + 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deletes.clear();
        HostListPanel* list = make(makeTargets(3));
        press(list, deleteX, 40 + 20); // target 1
        list->SetTargets(c.replacement);
        testsupport::pumpEvents();
        EXPECT_EQ(deletes, c.expectedDeletes);
        list->Destroy();
    }
}

TEST_F(HostListPanelTest, ProgrammaticChangesRunNoCallback)
{
    HostListPanel* list = make(makeTargets(20)); // content 800, viewport 156, max 644
    ASSERT_TRUE(list->IsScrollable());
    list->Select(10); // row 10 at 400..439: scrolled so that it ends at the viewport's bottom
    EXPECT_EQ(list->GetSelected(), 10u);
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 440.0 - 156.0);
    list->ScrollTo(0);
    list->Select(10); // already selected: no scrolling
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 0.0);
    list->Select(20); // beyond the list
    EXPECT_EQ(list->GetSelected(), 10u);

    list->SetTargets(makeTargets(5)); // selection limited to the new list
    EXPECT_EQ(list->GetSelected(), 4u);
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 0.0);
    list->SetTargets({});
    EXPECT_EQ(list->GetSelected(), 0u);
    EXPECT_TRUE(list->GetRows().empty());
    const wxImage empty = paint(list);
    EXPECT_EQ(paintprobe::countUnlike(empty, theme().sidebarBackground(), 0), 0) << "only the background";
    testsupport::pumpEvents();
    EXPECT_TRUE(selects.empty());
    EXPECT_TRUE(edits.empty());
    EXPECT_TRUE(deletes.empty());
}

TEST_F(HostListPanelTest, SetTargetsClampsTheScrollAndForgetsTheHover)
{
    HostListPanel* list = make(makeTargets(20));
    list->ScrollTo(600);
    controltest::hover(list, 190, 100);
    EXPECT_NE(list->GetHoveredRow(), -1);
    EXPECT_EQ(list->GetHoveredAction(), HostListLayout::kEdit);
    list->SetTargets(makeTargets(8)); // content 320: max 164
    EXPECT_EQ(list->GetHoveredRow(), -1);
    EXPECT_EQ(list->GetHoveredAction(), 0);
    // Clamped to 164, then row 0 (selected) is scrolled into view.
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 0.0);
    list->Select(7);
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 164.0);
    list->SetTargets(makeTargets(7)); // selection 6 (240..279), max 124
    EXPECT_EQ(list->GetSelected(), 6u);
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 124.0);
}

TEST_F(HostListPanelTest, HoverAndCursor)
{
    HostListPanel* list = make(makeTargets(20));
    struct Step {
        wxPoint point;
        int row, action, arrow;
        bool hand;
    };
    const Step steps[] = {
        {{40, 40}, 0, 0, 0, false},
        {{195, 40}, 0, 1, 0, true},
        {{215, 100}, 1, 2, 0, true},    // 100 - 22 = 78: the second row
        {{100, 190}, -1, 0, 2, true},   // enabled down arrow
        {{100, 5}, -1, 0, 1, false},    // up arrow disabled at the top
    };
    for (const Step& step : steps) {
        controltest::hover(list, step.point.x, step.point.y);
        EXPECT_EQ(list->GetHoveredRow(), step.row) << step.point.x << "," << step.point.y;
        EXPECT_EQ(list->GetHoveredAction(), step.action) << step.point.x << "," << step.point.y;
        EXPECT_EQ(list->GetHoveredArrow(), step.arrow) << step.point.x << "," << step.point.y;
        EXPECT_EQ(cursorType(list->GetCursor()), cursorType(wxCursor(step.hand ? wxCURSOR_HAND : wxCURSOR_ARROW)))
            << step.point.x << "," << step.point.y;
    }
    EXPECT_TRUE(controltest::leave(list)) << "leaving is not skipped";
    EXPECT_EQ(list->GetHoveredRow(), -1);
    EXPECT_EQ(list->GetHoveredArrow(), 0);
}

TEST_F(HostListPanelTest, WheelScrollsWholeNotchesAndKeepsTouchpadParts)
{
    HostListPanel* list = make(makeTargets(3));
    EXPECT_FALSE(controltest::wheel(list, -120)) << "short content leaves the wheel alone";
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 0.0);
    list->SetSize(240, 60); // now scrollable: max 120 - 16
    EXPECT_TRUE(controltest::wheel(list, -120));
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 104.0);
    list->SetSize(240, 400); // and no longer: the offset is 0 after the resize
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 0.0);

    list->SetTargets(makeTargets(20)); // max 800 - 356 = 444
    struct Step {
        int rotation, delta;
        bool horizontal;
        bool consumed;
        double scroll;
    };
    const Step steps[] = {
        {-120, 120, false, true, 120},  // one notch, three lines of 40
        {-40, 120, false, true, 120},   // a touchpad's third of a notch...
        {-40, 120, false, true, 120},
        {-40, 120, false, true, 240},   // ...adds up to one
        {-120, 0, false, false, 240},   // no delta: ignored, no division
        {-120, 120, true, false, 240},  // a horizontal swipe is not ours
        {-1200, 120, false, true, 444}, // clamped at the end
        {360, 120, false, true, 84},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(controltest::wheel(list, step.rotation, step.delta, 3, step.horizontal), step.consumed)
            << step.rotation << "/" << step.delta;
        EXPECT_DOUBLE_EQ(list->GetScrollY(), step.scroll) << step.rotation << "/" << step.delta;
    }
}

TEST_F(HostListPanelTest, HoldingAnArrowRepeatsUntilTheEnd)
{
    HostListPanel* list = make(makeTargets(8)); // content 320, viewport 156, max 164
    ASSERT_DOUBLE_EQ(list->MaxScroll(), 164.0);
    const wxPoint down(100, 190);
    ASSERT_TRUE(pointerAt(list, down));

    EXPECT_FALSE(press(list, 100, 5)) << "the disabled up arrow is skipped";
    EXPECT_EQ(list->GetPressedArrow(), 0);

    // 0 ms: one step at once, capture taken, the first wait is 400 ms.
    EXPECT_TRUE(press(list, down.x, down.y));
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 40.0);
    EXPECT_EQ(list->GetPressedArrow(), HostListLayout::kDown);
    EXPECT_TRUE(list->HasCapture());
    EXPECT_TRUE(list->IsRepeating());
    EXPECT_EQ(list->RepeatInterval(), HostListPanel::kRepeatDelayMs);

    // 400 ms, 460 ms and on: a step each, then every 60 ms.
    const double expected[] = {80, 120, 160, 164};
    for (double scroll : expected) {
        sendTimer(list);
        EXPECT_DOUBLE_EQ(list->GetScrollY(), scroll);
        EXPECT_TRUE(list->IsRepeating());
        EXPECT_EQ(list->RepeatInterval(), HostListPanel::kRepeatIntervalMs);
    }
    // At the end the arrow is disabled: the repetition stops, the button is still held.
    sendTimer(list);
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 164.0);
    EXPECT_FALSE(list->IsRepeating());
    EXPECT_EQ(list->GetPressedArrow(), HostListLayout::kDown);
    EXPECT_TRUE(list->HasCapture());
    const wxImage atEnd = paint(list);
    EXPECT_TRUE(paintprobe::anyNear(atEnd, wxRect(112, 184, 17, 10),
                                    appearance::mix(theme().sidebarBackground(), theme().mutedText(), 0.35), 30))
        << "disabled chevron";
    EXPECT_FALSE(paintprobe::anyNear(atEnd, wxRect(0, 178, 240, 22), theme().hover(), 0)) << "no pressed frame";

    EXPECT_FALSE(release(list, down.x, down.y)) << "release is skipped";
    EXPECT_EQ(list->GetPressedArrow(), 0);
    EXPECT_FALSE(list->HasCapture());
}

TEST_F(HostListPanelTest, PointerOffTheStripPausesTheRepetition)
{
    HostListPanel* list = make(makeTargets(8));
    const wxPoint up(100, 5);
    list->ScrollTo(164);
    ASSERT_TRUE(pointerAt(list, up));
    press(list, up.x, up.y);
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 124.0);

    ASSERT_TRUE(pointerAt(list, wxPoint(100, 100)));
    sendTimer(list);
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 124.0) << "off the strip: no step";
    EXPECT_TRUE(list->IsRepeating()) << "but the timer is armed again";

    ASSERT_TRUE(pointerAt(list, up));
    sendTimer(list);
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 84.0) << "back on the strip: resumed";

    controltest::loseCapture(list);
    EXPECT_EQ(list->GetPressedArrow(), 0);
    EXPECT_FALSE(list->IsRepeating());
    sendTimer(list); // a late tick does nothing
    EXPECT_DOUBLE_EQ(list->GetScrollY(), 84.0);
}

TEST_F(HostListPanelTest, DestroyedWhileHoldingAnArrow)
{
    HostListPanel* list = make(makeTargets(8));
    ASSERT_TRUE(pointerAt(list, wxPoint(100, 190)));
    press(list, 100, 190);
    ASSERT_TRUE(list->HasCapture());
    wxWeakRef<wxWindow> ref(list);
    list->Destroy();
    EXPECT_FALSE(ref);
    EXPECT_EQ(wxWindow::GetCapture(), nullptr) << "the capture went with the panel";
    testsupport::pumpEvents(); // no timer of the gone panel fires into it
}

TEST_F(HostListPanelTest, PaintsSelectionHoverAndIcons)
{
    for (int themeIndex : {controltest::kLightTheme, controltest::kDarkTheme}) {
        useTheme(themeIndex);
        HostListPanel* list = make(makeTargets(3));
        list->Select(1);
        controltest::hover(list, 215, 100); // delete icon of row 2
        const wxImage image = paint(list);
        const wxColour accent = ui::scaledAccent(theme());

        EXPECT_TRUE(near(pixel(image, 1, 60), accent, 1)) << "selection bar";
        EXPECT_TRUE(near(pixel(image, 5, 60), theme().selection(), 1)) << "selected row";
        EXPECT_TRUE(near(pixel(image, 5, 100), theme().hover(), 1)) << "hovered row";
        EXPECT_TRUE(near(pixel(image, 5, 20), theme().sidebarBackground(), 1)) << "plain row";
        EXPECT_TRUE(near(pixel(image, 5, 150), theme().sidebarBackground(), 1)) << "below the rows";
        // The hovered icon is in the accent, the others muted.
        EXPECT_TRUE(paintprobe::anyNear(image, wxRect(211, 92, 16, 16), accent, 30));
        EXPECT_TRUE(paintprobe::anyNear(image, wxRect(187, 92, 16, 16), theme().mutedText(), 30));
        EXPECT_FALSE(paintprobe::anyNear(image, wxRect(187, 92, 16, 16), accent, 10));
        EXPECT_TRUE(paintprobe::anyNear(image, wxRect(211, 12, 16, 16), theme().mutedText(), 30))
            << "icons on every row, hovered or not";
        list->Destroy();
    }
}

TEST_F(HostListPanelTest, HeadersGlowOnlyWithBloom)
{
    useTheme(controltest::kDarkTheme);
    const bool bloom = appearance::bloomEnabled();
    HostListPanel* list = make(makeTargets(2, {"lab"})); // [LAB] 0 1
    const wxRect header(0, 0, 240, 28);                 // above the rule
    const wxColour accent = ui::scaledAccent(theme());
    appearance::setBloomEnabled(false);
    const wxImage plain = paint(list).GetSubImage(header);
    appearance::setBloomEnabled(true);
    const wxImage glowing = paint(list).GetSubImage(header);
    appearance::setBloomEnabled(bloom);

    EXPECT_TRUE(paintprobe::anyNear(plain, wxRect(150, 0, 90, 28), accent, 40)) << "caption at the right";
    EXPECT_FALSE(paintprobe::anyNear(plain, wxRect(0, 0, 120, 28), accent, 40)) << "right-aligned";
    const int plainInk = paintprobe::countUnlike(plain, theme().sidebarBackground(), 3);
    const int glowInk = paintprobe::countUnlike(glowing, theme().sidebarBackground(), 3);
    EXPECT_GT(glowInk, plainInk + 20) << "the glow spreads around the caption";
    // The rule under the caption, inset at both sides.
    const wxImage full = paint(list);
    EXPECT_TRUE(near(pixel(full, 120, 29), theme().neutral(), 2));
    EXPECT_TRUE(near(pixel(full, 5, 29), theme().sidebarBackground(), 2));
}

TEST_F(HostListPanelTest, LongNamesEndBeforeTheIcons)
{
    std::vector<Target> targets = makeTargets(1);
    targets[0].hostname = "a-very-long-host-name-that-cannot-fit.example.net";
    HostListPanel* list = make(targets);
    const wxImage image = paint(list);
    // Text left of the icons' gap only: the columns between the text's end
    // (edit at 187, minus the 9-pixel gap) and the edit icon keep the
    // selected row's fill.
    for (int x = 180; x < 186; ++x)
        for (int y = 0; y < 40; ++y)
            ASSERT_TRUE(near(pixel(image, x, y), theme().selection(), 4)) << x << "," << y;
}

// The cut texts are kept between paints: new targets and a new width cut anew.
TEST_F(HostListPanelTest, CutTextsFollowNewTargetsAndWidths)
{
    const std::string longName = "a-very-long-host-name-that-cannot-fit.example.net";
    std::vector<Target> targets = makeTargets(1);
    targets[0].hostname = "a";
    HostListPanel* list = make(targets);
    auto inkIn = [&](const wxRect& area) {
        return paintprobe::countUnlike(paint(list).GetSubImage(area), theme().selection(), 24);
    };
    const wxRect nameMiddle(60, 2, 100, 20);
    EXPECT_EQ(inkIn(nameMiddle), 0) << "a short name";

    targets[0].hostname = longName;
    list->SetTargets(targets);
    EXPECT_GT(inkIn(nameMiddle), 0) << "the new name is drawn, not the kept one";

    list->SetSize(400, 200); // room for more of the name, right of where it was cut
    EXPECT_GT(inkIn(wxRect(190, 2, 120, 20)), 0);
    list->SetSize(240, 200);
    EXPECT_EQ(inkIn(wxRect(180, 2, 6, 20)), 0) << "cut again for the narrower panel";
}

// Screenshots for a person to look at: ellipsis, selection bar, hovered icon,
// headers with and without bloom, the disabled up chevron and a hovered down strip.
TEST_F(HostListPanelTest, Screenshots)
{
    frame->SetSize(600, 480);
    const bool bloom = appearance::bloomEnabled();
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        for (bool withBloom : {true, false}) {
            useTheme(themeIndex);
            appearance::setBloomEnabled(withBloom);
            std::vector<Target> targets = makeTargets(12, {"lab", "", "Office"});
            targets[0].hostname = "a-very-long-host-name-that-cannot-fit.example.net";
            HostListPanel* list = make(targets, 260, 420);
            list->Select(3);
            controltest::hover(list, 100, 410);
            testsupport::pumpEvents();
            const std::string name = std::string("host_list_") + (themeIndex == controltest::kDarkTheme ? "dark" : "light")
                                     + (withBloom ? "_bloom" : "_plain");
            EXPECT_FALSE(testsupport::saveScreenshot(list, name).empty());
            // The end: the ungrouped header, the down chevron disabled, the up one hovered.
            list->ScrollTo(list->MaxScroll());
            controltest::hover(list, 100, 5);
            EXPECT_FALSE(testsupport::saveScreenshot(list, name + "_end").empty());
            list->Destroy();
        }
    }
    appearance::setBloomEnabled(bloom);
}

} // namespace
