// The controls that render bitmaps, on a screen of content scale 2 (GDK_SCALE=2,
// as on a high-density display): their bitmaps are made at the window's scale,
// so they stay sharp, and screenshots show them for a person to look at.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/panel.h>

#include "appearance/theme.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "ui/controls/choice_samples.h"
#include "ui/controls/circle_icon_button.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/message_dialog.h"
#include "ui/controls/offscreen_paint.h"
#include "ui/controls/themed_choice.h"

namespace {

// Before the toolkit opens the display (main runs after static initialisation).
const bool kScaledScreen = [] {
    ::setenv("GDK_SCALE", "2", 1);
    return true;
}();

using paintprobe::near;
using paintprobe::pixel;

// The window's pixels as the display holds them: at content scale 2, twice
// the window's size in each direction.
wxImage grabDevicePixels(wxWindow* window)
{
    window->Refresh();
    window->Update();
    testsupport::pumpEvents(20);
    return paintprobe::devicePixels(window);
}

// Whether `part` appears in `image` at some offset inside `area`, pixel for
// pixel (within `tolerance`).
bool containsExactly(const wxImage& image, const wxImage& part, const wxRect& area, int tolerance)
{
    for (int oy = area.GetTop(); oy + part.GetHeight() <= std::min(area.GetBottom() + 1, image.GetHeight()); ++oy)
        for (int ox = area.GetLeft(); ox + part.GetWidth() <= std::min(area.GetRight() + 1, image.GetWidth()); ++ox) {
            bool same = true;
            for (int y = 0; y < part.GetHeight() && same; ++y)
                for (int x = 0; x < part.GetWidth() && same; ++x)
                    same = near(pixel(image, ox + x, oy + y), pixel(part, x, y), tolerance);
            if (same)
                return true;
        }
    return false;
}

class ContentScaleTest : public controltest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        ASSERT_TRUE(kScaledScreen);
        ASSERT_EQ(frame->GetContentScaleFactor(), 2.0) << "the toolkit did not take GDK_SCALE=2";
    }
};

// The arrow bitmap has the window's scale and twice the pixels, and the
// control shows it pixel for pixel instead of stretching a small one.
TEST_F(ContentScaleTest, TheChoiceArrowIsRenderedAtTheWindowsScale)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        SCOPED_TRACE(themeIndex);
        useTheme(themeIndex);
        auto* choice = new ui::ThemedChoice(panel, false);
        choice->SetSize(20, 20, 220, 30);
        const appearance::Theme& theme = *appearance::currentTheme();
        const wxBitmap arrow = choice->RenderArrow(theme.neutral(), theme.text());
        ASSERT_TRUE(arrow.IsOk());
        EXPECT_EQ(arrow.GetScaleFactor(), 2.0);
        const wxImage arrowPixels = arrow.ConvertToImage();
        EXPECT_EQ(arrowPixels.GetSize(), wxSize(44, 40));
        EXPECT_EQ(choice->GetBitmapNormal().GetScaleFactor(), 2.0);

        const wxImage shown = grabDevicePixels(choice);
        ASSERT_EQ(shown.GetSize(), wxSize(440, 60));
        EXPECT_TRUE(containsExactly(shown, arrowPixels, wxRect(440 - 100, 0, 100, 60), 3))
            << "the arrow on screen is not its bitmap pixel for pixel";
        choice->Destroy();
    }
}

// For a person to look at: the choices (read-only, chosen, editable) and
// the round icon buttons, and the message box icons, at content scale 2.
TEST_F(ContentScaleTest, Screenshots)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        const std::string suffix = themeIndex == controltest::kDarkTheme ? "_dark" : "_light";
        useTheme(themeIndex);
        panel->SetBackgroundColour(appearance::currentTheme()->dialogBackground());
        const auto samples = controltest::addChoiceSamples(panel);
        // The round buttons sit on the main window's background.
        auto* strip = new wxPanel(panel, wxID_ANY, wxPoint(250, 10), wxSize(90, 46));
        strip->SetBackgroundColour(appearance::currentTheme()->background());
        auto* help = new ui::CircleIconButton(strip, "?", "Help");
        help->SetSize(10, 10, 26, 26);
        auto* info = new ui::CircleIconButton(strip, "i", "About");
        info->SetSize(50, 10, 26, 26);
        controltest::sendMouse(info, wxEVT_ENTER_WINDOW, 5, 5);
        const controltest::PointerOver pointer({info});
        testsupport::pumpEvents();
        EXPECT_FALSE(testsupport::saveScreenshot(frame, "content_scale_2_controls" + suffix).empty());
        for (ui::ThemedChoice* c : samples)
            c->Destroy();
        strip->Destroy();

        auto& script = testsupport::modalDialogs();
        script.clear();
        std::string saved;
        script.interact([&saved, &suffix](wxDialog& dialog) {
            testsupport::pumpEvents();
            saved = testsupport::saveScreenshot(&dialog, "content_scale_2_message" + suffix);
            dialog.EndModal(wxID_CANCEL);
        });
        ui::MessageDialog::ShowWarning(nullptr, "Export", "The export file could not be written.");
        EXPECT_FALSE(saved.empty());
        script.clear();
    }
}

} // namespace
