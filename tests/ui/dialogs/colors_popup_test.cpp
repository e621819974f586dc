#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "appearance/colour_arithmetic.h"
#include "appearance/theme_registry.h"
#include "support/gui/gui_environment.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/themed_check_box.h"
#include "ui/controls/themed_list_box.h"
#include "ui/controls/themed_slider.h"
#include "ui/dialogs/colors_popup.h"

namespace {

class PopupProbe : public ui::ColorsPopup {
public:
    using ColorsPopup::ColorsPopup;
    ui::ThemedListBox* List() const { return themeList; }
    ui::ThemedSlider* Slider() const { return saturationSlider; }
    ui::ThemedCheckBox* Bloom() const { return bloomCheck; }
    ui::ThemedCheckBox* BoldBorders() const { return boldBordersCheck; }
    wxPanel* Panel() const { return panel; }
    const std::vector<wxStaticText*>& Labels() const { return labels; }
};

// The x at which the slider's value `value` of 0..11 lies.
int sliderX(ui::ThemedSlider* slider, int value)
{
    const double r = slider->ThumbRadius();
    return static_cast<int>(r + value / 11.0 * (slider->GetClientSize().x - 2 * r) + 0.5);
}

class ColorsPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = {appearance::currentThemeIndex(), appearance::saturationLevel(), appearance::bloomEnabled(),
                 appearance::boldBordersEnabled()};
        frame = new wxFrame(nullptr, wxID_ANY, "colors", wxPoint(200, 300), wxSize(600, 400));
        anchor = new wxButton(new wxPanel(frame), wxID_ANY, "Colors", wxPoint(40, 300), wxSize(100, 30));
        frame->Show();
        testsupport::pumpEvents();
    }
    void TearDown() override
    {
        frame->Destroy();
        testsupport::pumpEvents();
        appearance::selectTheme(saved.theme);
        appearance::setSaturationLevel(saved.saturation);
        appearance::setBloomEnabled(saved.bloom);
        appearance::setBoldBordersEnabled(saved.bold);
    }

    PopupProbe* makePopup()
    {
        auto* popup = new PopupProbe(frame);
        popup->SetOnChange([this] { changes.push_back(describeState()); });
        popup->SetOnDismiss([this] { ++dismissals; });
        return popup;
    }
    static std::string describeState()
    {
        return "theme " + std::to_string(appearance::currentThemeIndex()) + " saturation "
               + std::to_string(appearance::saturationLevel()) + " bloom " + std::to_string(appearance::bloomEnabled())
               + " bold " + std::to_string(appearance::boldBordersEnabled());
    }

    struct {
        int theme, saturation;
        bool bloom, bold;
    } saved{};
    wxFrame* frame = nullptr;
    wxButton* anchor = nullptr;
    std::vector<std::string> changes;
    int dismissals = 0;
};

TEST_F(ColorsPopupTest, OpensWithTheCurrentAppearance)
{
    appearance::selectTheme(3);
    appearance::setSaturationLevel(5);
    appearance::setBloomEnabled(false);
    appearance::setBoldBordersEnabled(true);
    PopupProbe* popup = makePopup();
    EXPECT_FALSE(popup->IsShown());
    popup->ShowAbove(anchor);
    testsupport::pumpEvents();

    ASSERT_EQ(popup->List()->GetCount(), appearance::themeCount());
    EXPECT_EQ(popup->List()->Selection(), 3);
    EXPECT_FALSE(popup->Bloom()->IsChecked());
    EXPECT_TRUE(popup->BoldBorders()->IsChecked());
    // A press where the value already stands changes nothing.
    ui::ThemedSlider* slider = popup->Slider();
    controltest::press(slider, sliderX(slider, 5), slider->GetClientSize().y / 2);
    controltest::release(slider, sliderX(slider, 5), slider->GetClientSize().y / 2);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(appearance::saturationLevel(), 5);

    const appearance::Theme& theme = *appearance::currentTheme();
    EXPECT_EQ(popup->Panel()->GetBackgroundColour(), theme.surface());
    ASSERT_EQ(popup->Labels().size(), 4u);
    for (wxStaticText* label : popup->Labels())
        EXPECT_EQ(label->GetForegroundColour(), theme.text());
    popup->HidePopup();
}

TEST_F(ColorsPopupTest, EveryControlWritesTheStateBeforeTellingTheOwner)
{
    appearance::selectTheme(0);
    appearance::setSaturationLevel(8);
    appearance::setBloomEnabled(true);
    appearance::setBoldBordersEnabled(true);
    PopupProbe* popup = makePopup();
    popup->ShowAbove(anchor);
    testsupport::pumpEvents();

    // The theme: the owner hears of it before the popup takes its colours.
    wxColour surfaceWhenTold;
    popup->SetOnChange([&] {
        changes.push_back(describeState());
        surfaceWhenTold = popup->Panel()->GetBackgroundColour();
    });
    const wxColour oldSurface = appearance::currentTheme()->surface();
    controltest::press(popup->List(), 20, 2 * popup->List()->FromDIP(24) + 5);
    EXPECT_EQ(changes, std::vector<std::string>{"theme 2 saturation 8 bloom 1 bold 1"});
    EXPECT_EQ(surfaceWhenTold, oldSurface);
    EXPECT_EQ(popup->Panel()->GetBackgroundColour(), appearance::themeAt(2)->surface());
    popup->SetOnChange([this] { changes.push_back(describeState()); });

    // The slider: one change per movement that changes its value.
    ui::ThemedSlider* slider = popup->Slider();
    const int y = slider->GetClientSize().y / 2;
    controltest::press(slider, sliderX(slider, 11), y);
    controltest::drag(slider, sliderX(slider, 11) + 1, y); // still 11
    controltest::drag(slider, sliderX(slider, 4), y);
    controltest::drag(slider, -500, y);
    controltest::release(slider, -500, y);

    // The toggles.
    controltest::press(popup->Bloom(), 5, 5);
    controltest::press(popup->BoldBorders(), 5, 5);
    controltest::press(popup->Bloom(), 5, 5);

    EXPECT_EQ(changes, (std::vector<std::string>{
                           "theme 2 saturation 8 bloom 1 bold 1",
                           "theme 2 saturation 11 bloom 1 bold 1",
                           "theme 2 saturation 4 bloom 1 bold 1",
                           "theme 2 saturation 0 bloom 1 bold 1",
                           "theme 2 saturation 0 bloom 0 bold 1",
                           "theme 2 saturation 0 bloom 0 bold 0",
                           "theme 2 saturation 0 bloom 1 bold 0",
                       }));
    popup->HidePopup();
    // What was changed stays in force after the popup closed.
    EXPECT_EQ(describeState(), "theme 2 saturation 0 bloom 1 bold 0");
    EXPECT_EQ(dismissals, 0);
}

TEST_F(ColorsPopupTest, ClickOutsideDismissesOnceAndHidePopupRunsNothing)
{
    PopupProbe* popup = makePopup();
    popup->ShowAbove(anchor);
    testsupport::pumpEvents(10);
    ASSERT_TRUE(popup->IsShown());

    wxUIActionSimulator input;
    const wxPoint outside = frame->GetScreenPosition() + wxPoint(500, 350);
    ASSERT_FALSE(popup->GetScreenRect().Contains(outside));
    for (int click = 0; click < 2; ++click) {
        input.MouseMove(outside);
        testsupport::pumpEvents(5);
        input.MouseClick();
        for (int i = 0; i < 100 && popup->IsShown(); ++i)
            testsupport::pumpEvents(1);
        testsupport::pumpEvents(5);
    }
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(dismissals, 1);

    PopupProbe* second = makePopup();
    second->ShowAbove(anchor);
    testsupport::pumpEvents();
    second->HidePopup();
    testsupport::pumpEvents();
    EXPECT_FALSE(second->IsShown());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ColorsPopupTest, OpensAboveTheAnchorAndLeftOfItAtTheDisplaysRightEdge)
{
    PopupProbe* popup = makePopup();
    popup->ShowAbove(anchor);
    testsupport::pumpEvents();
    const wxPoint corner = anchor->ClientToScreen(wxPoint(0, 0));
    EXPECT_EQ(popup->GetPosition(), wxPoint(corner.x, corner.y - popup->GetSize().y));
    popup->HidePopup();

    const wxRect display = wxDisplay(0u).GetGeometry();
    frame->Move(display.GetRight() - 120, 400);
    testsupport::pumpEvents(10);
    PopupProbe* atEdge = makePopup();
    atEdge->ShowAbove(anchor);
    testsupport::pumpEvents();
    const wxPoint edgeCorner = anchor->ClientToScreen(wxPoint(0, 0));
    ASSERT_GT(edgeCorner.x + atEdge->GetSize().x, display.GetRight());
    EXPECT_EQ(atEdge->GetPosition(), wxPoint(edgeCorner.x - atEdge->GetSize().x, edgeCorner.y - atEdge->GetSize().y));
    atEdge->HidePopup();
}

TEST_F(ColorsPopupTest, ScreenshotsOnDarkAndLightThemes)
{
    for (const auto& [theme, name] : {std::pair{controltest::kDarkTheme, "colors_popup_dark"},
                                      std::pair{controltest::kLightTheme, "colors_popup_light"}}) {
        appearance::selectTheme(theme);
        PopupProbe* popup = makePopup();
        popup->ShowAbove(anchor);
        EXPECT_FALSE(testsupport::saveScreenshot(popup, name).empty());
        popup->HidePopup();
    }
}

} // namespace
