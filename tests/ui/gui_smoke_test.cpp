/*
 * Checks that the GUI test harness can show a frame and save a picture of it, an empty path
 * meaning failure.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "support/gui/gui_environment.h"

TEST(GuiHarness, FrameShowsAndScreenshotIsSaved)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "smoke", wxDefaultPosition, wxSize(200, 100));
    frame->Show();
    const std::string path = testsupport::saveScreenshot(frame, "gui_smoke");
    EXPECT_FALSE(path.empty());
    frame->Destroy();
    testsupport::pumpEvents();
}
