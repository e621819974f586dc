/*
 * Checks a themed slider's mapping between pointer positions and values, its events and its
 * painting. A probe subclass opens up the mapping functions and the stored values, and the fixture
 * records the number carried by each slider event. Pointer tests press, drag and release at known
 * x positions and compare the recorded events with the stored value, which shows that an event is
 * sent only when the value changes. The colour and screenshot tests set the theme first and then
 * call ApplyTheme on the slider before they take a picture.
 */
#include <vector>

#include <gtest/gtest.h>

#include "appearance/theme.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/scaled_accent.h"
#include "ui/controls/themed_slider.h"

namespace {

using controltest::press;
using controltest::release;

// The using declarations make ThumbCentreX and ValueAtX public here, so both directions of the
// mapping can be tested without pointer events.
class SliderProbe : public ui::ThemedSlider {
public:
    using ThemedSlider::ThemedSlider;
    using ThemedSlider::ThumbCentreX;
    using ThemedSlider::ValueAtX;
    int Value() const { return value; }
    int Maximum() const { return maximum; }
};

class ThemedSliderTest : public controltest::ControlFixture {
protected:
    SliderProbe* makeSlider(int value, int maximum, int width = 300)
    {
        auto* slider = new SliderProbe(panel, value, maximum);
        slider->SetSize(10, 10, width, 20);
        slider->Bind(wxEVT_SLIDER, [this](wxCommandEvent& event) {
            values.push_back(event.GetInt());
            // A handled command event stops here unless it is skipped, and the parent's recorder
            // in the press test would then count nothing.
            event.Skip();
        });
        return slider;
    }
    // Values in the order their events arrived, from all sliders made by makeSlider in one test.
    std::vector<int> values;
};

TEST_F(ThemedSliderTest, ConstructorKeepsTheValueAndLimitsTheMaximum)
{
    struct Case {
        int value, maximum, expValue, expMaximum;
    };
    // The maximum is raised to at least 1, but the value is stored as given: 20 stays 20 with a
    // maximum of 11.
    for (const Case& c : {Case{4, 11, 4, 11}, Case{3, 0, 3, 1}, Case{0, -5, 0, 1}, Case{20, 11, 20, 11}}) {
        auto* slider = new SliderProbe(panel, c.value, c.maximum);
        EXPECT_EQ(slider->Value(), c.expValue);
        EXPECT_EQ(slider->Maximum(), c.expMaximum);
        EXPECT_EQ(slider->GetMinSize(), wxSize(-1, 20));
        EXPECT_DOUBLE_EQ(slider->ThumbRadius(), 7.0);
        slider->Destroy();
    }
}

TEST_F(ThemedSliderTest, ValueFromPointerPosition)
{
    SliderProbe* slider = makeSlider(0, 11); // usable width 286: 26 pixels a step
    struct Case {
        int x;
        double width;
        int value;
    };
    // The value is (x - 7) * 11 / (width - 14), rounded and kept within 0..11. At width 300, x =
    // 19 gives 12 / 26 = 0.46 and so 0, while x = 21 gives 14 / 26 = 0.54 and so 1. At width 14 or
    // less the divisor is zero or negative, so the side of x = 7 decides instead.
    const Case cases[] = {
        {7, 300, 0},    {0, 300, 0},     {-100, 300, 0},  {293, 300, 11}, {300, 300, 11},
        {5000, 300, 11}, {19, 300, 0},   {21, 300, 1},    {33, 300, 1},   {137, 300, 5},
        {150, 300, 6},  // 5.5: halves round away from zero
        {7, 14, 0},     {8, 14, 11},     {0, 10, 0},      {8, 10, 11}, // at most 2r wide: 0 or the maximum
    };
    for (const Case& c : cases)
        EXPECT_EQ(slider->ValueAtX(c.x, c.width), c.value) << "x " << c.x << " width " << c.width;
}

TEST_F(ThemedSliderTest, PressJumpsAndDragFollows)
{
    SliderProbe* slider = makeSlider(4, 11);
    controltest::CommandRecorder onParent(panel, wxEVT_SLIDER);
    // x = 293 is the right end of the thumb's travel, so the press alone jumps from 4 to 11 and
    // sends the event, before any drag.
    EXPECT_TRUE(press(slider, 293, 10));
    EXPECT_TRUE(slider->HasCapture());
    EXPECT_EQ(slider->Value(), 11);
    EXPECT_EQ(onParent.count, 1); // travels to the parent
    EXPECT_EQ(onParent.lastObject, slider);

    controltest::drag(slider, 137, 10);
    controltest::drag(slider, 138, 10); // still 5
    // Left of the track is clamped to 0 and right of it to 11. A second move beyond the same end
    // changes nothing, so it sends nothing.
    controltest::drag(slider, -40, 10);
    controltest::drag(slider, -400, 10); // stays at 0: nothing more
    controltest::drag(slider, 1000, 40);
    controltest::drag(slider, 3000, 40);
    EXPECT_TRUE(release(slider, 3000, 40));
    EXPECT_FALSE(slider->HasCapture());
    controltest::drag(slider, 137, 10); // no capture any more
    controltest::hover(slider, 20, 10);
    EXPECT_EQ((std::vector<int>{11, 5, 0, 11}), values);
    EXPECT_EQ(slider->Value(), 11);
}

TEST_F(ThemedSliderTest, MotionWithCaptureButNoButtonMovesNothing)
{
    SliderProbe* slider = makeSlider(4, 11);
    // 7 + 4 * 26 = 111 is where the thumb already stands. The press takes the capture all the
    // same, so the motion below arrives while the slider holds it.
    press(slider, 111, 10); // value 4 already: no event
    EXPECT_TRUE(values.empty());
    controltest::hover(slider, 293, 10); // not a drag
    EXPECT_EQ(slider->Value(), 4);
    release(slider, 111, 10);
    controltest::loseCapture(slider); // changes nothing
    EXPECT_EQ(slider->Value(), 4);
    EXPECT_TRUE(values.empty());
}

TEST_F(ThemedSliderTest, OutOfRangeValuesAreDrawnOnTheTrack)
{
    struct Case {
        int value;
        double centre;
    };
    // Only the drawing is clamped: the centre stays within 7..293, so the whole thumb fits in a
    // width of 300, even for -3 or 40.
    for (const Case& c : {Case{-3, 7}, Case{0, 7}, Case{11, 293}, Case{40, 293}}) {
        SliderProbe* slider = makeSlider(c.value, 11);
        EXPECT_DOUBLE_EQ(slider->ThumbCentreX(300), c.centre) << c.value;
        slider->Destroy();
    }
}

TEST_F(ThemedSliderTest, DestroyedDuringADragReleasesThePointer)
{
    SliderProbe* slider = makeSlider(4, 11);
    press(slider, 100, 10);
    ASSERT_TRUE(slider->HasCapture());
    // Deleting runs the destructor immediately; it has to give the capture back, because the
    // release event can no longer reach the slider.
    delete slider;
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

TEST_F(ThemedSliderTest, PaintsTrackFillAndThumbInTheThemeColours)
{
    using controltest::pixelIs;
    useTheme(controltest::kLightTheme);
    appearance::setSaturationLevel(7);
    const appearance::Theme& theme = *appearance::currentTheme();
    SliderProbe* slider = makeSlider(4, 11); // thumb centre 7 + 4 / 11 * 286 = 111
    slider->ApplyTheme();
    const wxImage image = controltest::grabClientArea(slider);
    const wxColour fill = ui::scaledAccent(theme);
    EXPECT_TRUE(pixelIs(image, 50, 10, fill));            // filled part of the track
    EXPECT_TRUE(pixelIs(image, 111, 10, fill));           // the thumb
    // The 4 pixel track is centred on y = 10, so y = 14 lies beyond it and shows the fill only
    // where the thumb is.
    EXPECT_TRUE(pixelIs(image, 111, 14, fill));           // r = 7: the thumb rises above the track
    EXPECT_TRUE(pixelIs(image, 200, 10, theme.neutral())); // the rest of the track
    EXPECT_TRUE(pixelIs(image, 200, 3, theme.surface()));  // off the 4 pixel track
    EXPECT_TRUE(pixelIs(image, 2, 10, theme.surface()));   // the track starts at r
}

TEST_F(ThemedSliderTest, ScreenshotsOnDarkAndLightThemes)
{
    for (const auto& [theme, name] : {std::pair{controltest::kDarkTheme, "themed_slider_dark"},
                                      std::pair{controltest::kLightTheme, "themed_slider_light"}}) {
        useTheme(theme);
        std::vector<SliderProbe*> sliders;
        int y = 20;
        for (int value : {0, 4, 8, 11, 15}) { // the last one out of range
            SliderProbe* slider = makeSlider(value, 11, 300);
            // Replaces the place set by makeSlider, so the five sliders stand 30 pixels apart
            // instead of on top of each other.
            slider->SetSize(20, y, 300, 20);
            slider->ApplyTheme();
            sliders.push_back(slider);
            y += 30;
        }
        EXPECT_FALSE(testsupport::saveScreenshot(frame, name).empty());
        // Without this the next theme's sliders would be added on top of these in the same places.
        for (SliderProbe* slider : sliders)
            slider->Destroy();
    }
}

} // namespace
