// The paint the three round controls share: a hover whose leave went to a
// window that covered the control is forgotten at the next paint on screen
// without the pointer over the control, for each of the three alike.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "ui/controls/circle_icon_button.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/offscreen_paint.h"
#include "ui/controls/page_indicator.h"
#include "ui/controls/pager_arrow_button.h"
#include "ui/controls/round_control.h"

namespace {

using ui::RoundControl;

// One row of the table that lets both tests run the same steps on unrelated control classes. The
// hover and hovered functions cast the base pointer down to the concrete class, so they may only
// be given a window that the same row's `make` returned.
struct Control {
    const char* name;
    std::function<RoundControl*(wxWindow*)> make;
    // The synthetic events that hover it, at its client point `at`.
    std::function<void(RoundControl*)> hover;
    std::function<bool(RoundControl*)> hovered;
    // The centre of the client area set in `make`, for example (13, 13) in 26 by 26. The real
    // pointer is sent here, while the synthetic hover may use another point.
    wxPoint at;
};

std::vector<Control> roundControls()
{
    return {
        {"circle icon button",
         [](wxWindow* parent) -> RoundControl* {
             auto* button = new ui::CircleIconButton(parent, wxString::FromUTF8("\xE2\x89\xA1"), "Application log");
             button->SetSize(10, 10, 26, 26);
             return button;
         },
         [](RoundControl* c) { controltest::sendMouse(c, wxEVT_ENTER_WINDOW, 13, 13); },
         [](RoundControl* c) { return static_cast<ui::CircleIconButton*>(c)->IsHovered(); }, wxPoint(13, 13)},
        {"pager arrow",
         [](wxWindow* parent) -> RoundControl* {
             auto* arrow = new ui::PagerArrowButton(parent, wxRIGHT);
             arrow->SetSize(10, 10, 44, 34);
             return arrow;
         },
         [](RoundControl* c) { controltest::sendMouse(c, wxEVT_ENTER_WINDOW, 22, 17); },
         [](RoundControl* c) { return static_cast<ui::PagerArrowButton*>(c)->IsHovered(); }, wxPoint(22, 17)},
        {"page indicator",
         [](wxWindow* parent) -> RoundControl* {
             auto* pages = new ui::PageIndicator(parent);
             pages->SetSize(10, 10, 300, 30);
             pages->SetPages(5, 0);
             return pages;
         },
         [](RoundControl* c) {
             auto* pages = static_cast<ui::PageIndicator*>(c);
             // The x comes from FirstDotX(), so the event follows the dots wherever the control
             // places them. Any index other than -1 then counts as hovered.
             controltest::hover(pages, static_cast<int>(pages->FirstDotX() + 2 * 15.0 + 3.5), 15);
         },
         [](RoundControl* c) { return static_cast<ui::PageIndicator*>(c)->GetHoveredDot() != -1; },
         wxPoint(150, 15)},
    };
}

// Lets the control paint on screen at least once.
bool paintOnScreen(wxWindow* window)
{
    // The counter is in place before the refresh, so the paint it brings is counted. Refresh only
    // queues a paint, hence the pumping of events afterwards.
    paintprobe::PaintCounter paints(window);
    window->Refresh();
    return testsupport::pumpUntil([&] { return paints.count > 0; });
}

class RoundControlTest : public controltest::ControlFixture {};

TEST_F(RoundControlTest, HoverWithoutThePointerIsForgottenAtThePaintOnScreen)
{
    // The first two flags set up the situation and `hoveredAfter` is the expected result. Each
    // case gets a fresh control, so no hover carries over from one to the next.
    struct Case {
        const char* what;
        bool pointerOver;
        bool onScreen;
        bool hoveredAfter;
    };
    const Case cases[] = {
        {"on screen, the pointer still over it", true, true, true},
        {"on screen, the pointer gone", false, true, false},
        {"offscreen, for a check: the pointer is not asked", false, false, true},
    };
    for (const Control& control : roundControls()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(control.name) + ", " + c.what);
            RoundControl* window = control.make(panel);
            testsupport::pumpEvents();
            control.hover(window);
            ASSERT_TRUE(control.hovered(window));
            // Decides what counts as under the pointer, wherever the real one is; the empty list
            // means nothing is. It must be a named variable: a temporary would be gone before the
            // paint below.
            const controltest::PointerOver pointer(c.pointerOver ? std::vector<const wxWindow*>{window}
                                                                 : std::vector<const wxWindow*>{});
            // The first branch goes through a real paint event. The second calls PaintTo directly,
            // and there the hover must survive even with the pointer elsewhere.
            if (c.onScreen)
                ASSERT_TRUE(paintOnScreen(window));
            else
                paintprobe::paintOffscreen(60, 40, [&](wxDC& dc) { window->PaintTo(dc); });
            EXPECT_EQ(control.hovered(window), c.hoveredAfter);
            window->Destroy();
            testsupport::pumpEvents();
        }
    }
}

// With the real pointer: hovered while it is over the control; a hover left
// behind once it has gone (its leave taken by a window that covered the
// control) goes with the next paint.
TEST_F(RoundControlTest, RealPointerDecides)
{
    wxUIActionSimulator input;
    for (const Control& control : roundControls()) {
        SCOPED_TRACE(control.name);
        RoundControl* window = control.make(panel);
        testsupport::pumpEvents();
        const wxPoint over = window->ClientToScreen(control.at);
        // The controls are at most 34 pixels high, so 200 pixels further down is clear of each of
        // them.
        const wxPoint away = over + wxPoint(0, 200);

        input.MouseMove(over);
        // The simulated move reaches the program as events, so the test waits until the new
        // position is seen before relying on it.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return RoundControl::PointerIsOver(*window); }));
        control.hover(window);
        ASSERT_TRUE(paintOnScreen(window));
        EXPECT_TRUE(control.hovered(window));

        input.MouseMove(away);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !RoundControl::PointerIsOver(*window); }));
        control.hover(window);  // no leave came
        // No refresh is requested here, unlike above: the hover has to go with a paint that the
        // control gets by itself.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !control.hovered(window); }))
            << "the hover outlived the pointer";

        // The pointer is brought back first, so that the false answer after Hide() can only come
        // from the hiding.
        input.MouseMove(over);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return RoundControl::PointerIsOver(*window); }));
        window->Hide();
        EXPECT_FALSE(RoundControl::PointerIsOver(*window)) << "a hidden control is under no pointer";
        // The next control is created at the same place, so the pointer leaves before that to keep
        // it from starting out under the pointer.
        input.MouseMove(away);
        testsupport::pumpEvents();
        window->Destroy();
        testsupport::pumpEvents();
    }
}

} // namespace
