/*
 * Tests a round button with a chevron that points left or right. The geometry tests check pen
 * widths and chevron points as pure functions of scale and direction. The others create the button
 * on the fixture's panel at 44 x 34, so its centre is (22, 17), and probe fixed pixels of an
 * offscreen paint for the idle, hovered and disabled looks. Clicks, enabling and repaints are
 * checked through real events.
 */
#include <gtest/gtest.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/offscreen_paint.h"
#include "ui/controls/pager_arrow_button.h"
#include "ui/controls/scaled_accent.h"

namespace {

using paintprobe::near;
using paintprobe::pixel;
using ui::PagerArrowButton;

TEST(PagerArrowGeometry, PenWidths)
{
    struct Case {
        double s;
        int outline, chevron;
    };
    // The outline is 1.5 * s and the chevron 2 * s, both rounded and never below 1: at 1.25 they
    // are 1.875 and 2.5, giving 2 and 3.
    const Case cases[] = {
        {1.0, 2, 2},   // round(1.5) = 2 (halves away from zero)
        {0.5, 1, 1},   // round(0.75) = 1
        {0.3, 1, 1},   // round(0.45) = 0 -> at least 1
        {1.25, 2, 3},  // round(1.875) = 2, round(2.5) = 3
        {2.0, 3, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PagerArrowButton::OutlinePenWidth(c.s), c.outline) << c.s;
        EXPECT_EQ(PagerArrowButton::ChevronPenWidth(c.s), c.chevron) << c.s;
    }
}

TEST(PagerArrowGeometry, Chevron)
{
    struct Case {
        int direction;
        double s;
        double tipX, baseX;
    };
    // The tip and the base lie 2.5 * s either side of the centre at 22, so a left chevron has its
    // tip at 19.5 at scale 1 and at 17 at scale 2.
    const Case cases[] = {
        {wxLEFT, 1.0, 19.5, 24.5},
        {wxRIGHT, 1.0, 24.5, 19.5},
        {wxUP, 1.0, 24.5, 19.5},   // anything but wxLEFT points right
        {0, 1.0, 24.5, 19.5},
        {wxLEFT, 2.0, 17.0, 27.0},
    };
    for (const Case& c : cases) {
        // The arms start and end on the base line, 7.5 * s above and below the tip, so only x
        // depends on the direction.
        const PagerArrowButton::Chevron chevron = PagerArrowButton::ChevronFor(c.direction, 22.0, 17.0, c.s);
        EXPECT_DOUBLE_EQ(chevron.tip.m_x, c.tipX) << c.direction;
        EXPECT_DOUBLE_EQ(chevron.tip.m_y, 17.0);
        EXPECT_DOUBLE_EQ(chevron.from.m_x, c.baseX) << c.direction;
        EXPECT_DOUBLE_EQ(chevron.to.m_x, c.baseX) << c.direction;
        EXPECT_DOUBLE_EQ(chevron.from.m_y, 17.0 - 7.5 * c.s);
        EXPECT_DOUBLE_EQ(chevron.to.m_y, 17.0 + 7.5 * c.s);
    }
}

class PagerArrowButtonTest : public controltest::ControlFixture {
protected:
    PagerArrowButton* make(int direction)
    {
        auto* button = new PagerArrowButton(panel, direction);
        // The pixel probes below and the size in paint() are written for exactly this size; change
        // them together.
        button->SetSize(10, 10, 44, 34);
        return button;
    }
    wxImage paint(PagerArrowButton* button)
    {
        // Goes through PaintTo, so a state change shows in the next image without pumping events.
        return paintprobe::paintOffscreen(44, 34, [&](wxDC& dc) { button->PaintTo(dc); });
    }
    const appearance::Theme& theme() const { return *appearance::currentTheme(); }
};

TEST_F(PagerArrowButtonTest, Construction)
{
    PagerArrowButton* button = make(wxRIGHT);
    EXPECT_EQ(button->GetMinSize(), button->FromDIP(wxSize(44, 34)));
    // This style tells wxWidgets that the paint handler covers the whole window, so the background
    // is not erased first. The corners outside the circle must therefore be painted too.
    EXPECT_EQ(button->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_EQ(button->GetToolTip(), nullptr);
    EXPECT_EQ(button->GetDirection(), wxRIGHT);
}

TEST_F(PagerArrowButtonTest, ClickRunsTheCallback)
{
    PagerArrowButton* button = make(wxLEFT);
    // No callback is set yet, so this click must simply do nothing.
    EXPECT_FALSE(controltest::press(button, 22, 17));
    int clicks = 0;
    button->SetOnClick([&] { ++clicks; });
    EXPECT_FALSE(controltest::press(button, 22, 17));
    button->SetOnClick([&] { clicks += 10; }); // replaced, not added
    controltest::press(button, 22, 17);
    // The first callback adds 1 and the second 10. Had the second been added beside the first, the
    // total would be 12.
    EXPECT_EQ(clicks, 11);
}

TEST_F(PagerArrowButtonTest, ColoursByState)
{
    for (int themeIndex : {controltest::kLightTheme, controltest::kDarkTheme}) {
        useTheme(themeIndex);
        PagerArrowButton* button = make(wxLEFT);
        const wxColour accent = ui::scaledAccent(theme());

        // Taken before any mouse event, since the enter event below changes the state for the
        // images that follow.
        const wxImage idle = paint(button);
        // The corner is far outside the circle, so no smoothing reaches it and the colour has to
        // match exactly.
        EXPECT_TRUE(near(pixel(idle, 0, 0), theme().background(), 0));
        EXPECT_TRUE(near(pixel(idle, 13, 17), theme().surface(), 1)) << "fill inside the circle, left of the chevron";
        // Three columns around the centre and two rows, so the check does not depend on which
        // pixel the outline's edge falls on.
        EXPECT_TRUE(paintprobe::anyNear(idle, wxRect(21, 0, 3, 2), theme().neutral(), 6)) << "outline at the top";
        // The chevron's tip at (19.5, 17).
        EXPECT_TRUE(paintprobe::anyNear(idle, wxRect(18, 16, 4, 3), theme().text(), 30)) << "chevron tip";
        // At the height of the tip the arms are 7.5 pixels away above and below, so right of the
        // base at 24.5 there is only fill.
        EXPECT_TRUE(near(pixel(idle, 26, 17), theme().surface(), 1)) << "open side of the chevron";

        // Sent straight to the button, so the hover does not depend on where the real pointer is.
        controltest::sendMouse(button, wxEVT_ENTER_WINDOW, 22, 17);
        const wxImage hovered = paint(button);
        EXPECT_TRUE(near(pixel(hovered, 13, 17), appearance::mix(theme().surface(), accent, 0.22), 1));
        EXPECT_TRUE(paintprobe::anyNear(hovered, wxRect(21, 0, 3, 2), accent, 6)) << "accent outline";

        // Disabling a hovered arrow draws it unhovered and dimmed at once.
        button->Enable(false);
        // No leave event was sent, so Enable itself has to drop the hover.
        EXPECT_FALSE(button->IsHovered());
        const wxImage disabled = paint(button);
        // The fill is now mixed from background and surface, with no accent left, and the outline
        // is back to neutral.
        EXPECT_TRUE(near(pixel(disabled, 13, 17), appearance::mix(theme().background(), theme().surface(), 0.4), 1));
        EXPECT_TRUE(paintprobe::anyNear(disabled, wxRect(21, 0, 3, 2), theme().neutral(), 6));
        EXPECT_TRUE(paintprobe::anyNear(disabled, wxRect(18, 16, 4, 3),
                                        appearance::mix(theme().neutral(), theme().mutedText(), 0.35), 30));
        button->Destroy();
    }
}

TEST_F(PagerArrowButtonTest, DirectionMirrorsTheChevron)
{
    PagerArrowButton* left = make(wxLEFT);
    PagerArrowButton* right = make(wxRIGHT);
    // Stands for the directions that are neither left nor right.
    PagerArrowButton* other = make(wxDOWN);
    const wxImage l = paint(left);
    const wxImage r = paint(right);
    const wxImage o = paint(other);
    int mirrorMismatches = 0;
    int otherMismatches = 0;
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 44; ++x) {
            // The axis lies at x = 22, between columns 21 and 22, so column x mirrors to 43 - x: 0
            // to 43 and 21 to 22. The tolerance of 40 allows for edges smoothed differently on the
            // two sides.
            if (!near(pixel(l, x, y), pixel(r, 43 - x, y), 40))
                ++mirrorMismatches;
            // Compared without tolerance, because the same chevron at the same place has to give
            // the same pixels.
            if (!near(pixel(r, x, y), pixel(o, x, y), 0))
                ++otherMismatches;
        }
    // A few edge pixels may differ even beyond the tolerance; a chevron that was not mirrored
    // would differ in far more.
    EXPECT_LE(mirrorMismatches, 6);
    EXPECT_EQ(otherMismatches, 0) << "a direction other than wxLEFT points right";
}

TEST_F(PagerArrowButtonTest, EnableRepaintsOnlyOnChange)
{
    PagerArrowButton* button = make(wxRIGHT);
    paintprobe::PaintCounter paints(button);
    // Runs the first paints of the new button, so they are not taken for an answer to Enable.
    testsupport::pumpEvents();
    paints.count = 0;

    // Enable returns whether the state changed, so the return value and the paint count have to
    // agree in each step.
    EXPECT_FALSE(button->Enable(true)); // already enabled
    testsupport::pumpEvents();
    EXPECT_EQ(paints.count, 0);

    EXPECT_TRUE(button->Enable(false));
    testsupport::pumpEvents();
    EXPECT_GT(paints.count, 0);
    EXPECT_FALSE(button->IsEnabled());

    paints.count = 0;
    EXPECT_FALSE(button->Enable(false)); // already disabled
    testsupport::pumpEvents();
    EXPECT_EQ(paints.count, 0);

    // Enabling again must repaint as well, or the button would keep its dimmed look.
    paints.count = 0;
    EXPECT_TRUE(button->Enable(true));
    testsupport::pumpEvents();
    EXPECT_GT(paints.count, 0);
}

TEST_F(PagerArrowButtonTest, Screenshots)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        panel->SetBackgroundColour(theme().background());
        PagerArrowButton* left = make(wxLEFT);
        PagerArrowButton* right = make(wxRIGHT);
        PagerArrowButton* hovered = make(wxRIGHT);
        PagerArrowButton* disabled = make(wxLEFT);
        left->SetPosition(wxPoint(20, 20));
        // Each button is 44 wide with a gap of 10, so the positions step by 54: 20, 74, 128, 182.
        right->SetPosition(wxPoint(74, 20));
        hovered->SetPosition(wxPoint(128, 20));
        disabled->SetPosition(wxPoint(182, 20));
        controltest::sendMouse(hovered, wxEVT_ENTER_WINDOW, 5, 5);
        const controltest::PointerOver pointer({hovered});
        disabled->Enable(false);
        // The moves, the hover and the disabling have to be painted before the window is captured.
        testsupport::pumpEvents();
        EXPECT_FALSE(testsupport::saveScreenshot(frame, themeIndex == controltest::kDarkTheme
                                                            ? "pager_arrow_button_dark"
                                                            : "pager_arrow_button_light")
                         .empty());
        // The next theme places its buttons at the same positions, so these must not remain
        // underneath.
        for (PagerArrowButton* b : {left, right, hovered, disabled})
            b->Destroy();
    }
}

} // namespace
