/*
 * Builds the About window and checks its texts, link, colours, layout and the ways it closes. Most
 * tests look at child controls: textsOf returns the four static texts, which are then addressed by
 * position (title, version, tagline, description), and the link is found by its window name.
 * Clicks and keys are synthetic, and the modal test queues its answers before the dialogs open.
 * Theme, saturation, dialog script and log are shared between tests, so they are reset or cleared
 * around their use.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/stattext.h>

#include "app/build_version.h"
#include "appearance/colour_arithmetic.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "support/core/database_test_support.h"
#include "support/core/scoped_env.h"
#include "support/core/scratch_folder.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "support/gui/synthetic_input.h"
#include "support/gui/toolkit_log_recorder.h"
#include "ui/controls/pulse_logo.h"
#include "ui/controls/scaled_accent.h"
#include "ui/dialogs/about_window.h"

namespace {

class AboutWindowTest : public testing::Test {
protected:
    // Steps or results left by an earlier test would shift the positions that the modal test
    // reads.
    void SetUp() override { testsupport::modalDialogs().clear(); }
    void TearDown() override
    {
        appearance::selectTheme(0);
        appearance::setSaturationLevel(8);
    }
};

// Looks at direct children only and keeps their order in the child list, which is what makes
// texts[0] the title and texts[3] the description.
std::vector<wxStaticText*> textsOf(wxWindow& window)
{
    std::vector<wxStaticText*> texts;
    for (wxWindow* child : window.GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            texts.push_back(text);
    return texts;
}

TEST_F(AboutWindowTest, ShowsNameVersionTextsAndTheLink)
{
    ui::AboutWindow window(nullptr);
    EXPECT_EQ(window.GetTitle(), "About Tallowbrook");
    EXPECT_FALSE(window.HasFlag(wxRESIZE_BORDER));
    std::vector<wxString> labels;
    for (wxStaticText* text : textsOf(window)) {
        wxString label = text->GetLabel();
        label.Replace("\n", " "); // wrapped
        labels.push_back(label);
    }
    // Comparing whole lists pins the number and order of the texts as well as their wording.
    EXPECT_EQ(labels, (std::vector<wxString>{"Tallowbrook", "VERSION " + buildVersionText(),
                                              "Network Monitoring Made Easy",
                                              "The fast and lightweight desktop application for network monitoring."}));
    auto* link = dynamic_cast<wxGenericHyperlinkCtrl*>(window.FindWindowByName("hyperlink", &window));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetLabel(), "Visit Project Website");
    EXPECT_EQ(link->GetURL(), ui::PulseLogo::WebsiteAddress());
    EXPECT_NE(window.FindWindow(wxID_OK), nullptr);
}

// The version line is the footer's: this build's version text, which a
// release build gives without the debug mark.
TEST_F(AboutWindowTest, TheVersionIsTheBuildsAsTheFooterShowsIt)
{
    // The first row follows the running build; the other two pass a fixed flag, so both forms are
    // covered whichever way the tests were built.
    const struct {
        const char* name;
        wxString version;
        wxString shown;
    } cases[] = {
        {"this build", buildVersionText(), "VERSION " + buildVersionText()},
        {"a release build", versionText(false), "VERSION 1.0.1"},
        {"a debug build", versionText(true), "VERSION 1.0.1 DEBUG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::AboutWindow window(nullptr, c.version);
        ASSERT_EQ(textsOf(window).size(), 4u);
        EXPECT_EQ(textsOf(window)[1]->GetLabel(), c.shown);
    }
    // Without a version argument the window must fall back to this build's text.
    ui::AboutWindow window(nullptr);
    EXPECT_EQ(textsOf(window)[1]->GetLabel(), "VERSION " + buildVersionText());
}

// Without a browser opener on PATH a click on the link leaves one WARN line
// (the logo's) and nothing in the toolkit's log, which would raise its own
// unthemed error box.
TEST_F(AboutWindowTest, ALinkThatCannotOpenLogsOneWarnLineAndNothingForTheToolkit)
{
    // Declared before the PATH override, so it is destroyed after it: PATH is restored while the
    // folder still exists.
    testsupport::ScratchFolder emptyFolder;
    const testsupport::ScopedEnv path("PATH", emptyFolder.path().string());
    auto* toolkitLog = new testsupport::ToolkitLogRecorder;
    // Returns the target that was active, which must be put back at the end.
    wxLog* previous = wxLog::SetActiveTarget(toolkitLog);
    testsupport::LogCapture& lines = testsupport::LogCapture::instance();
    // Drops lines from earlier work, so the count of one below belongs to this click.
    lines.clear();
    {
        ui::AboutWindow window(nullptr);
        window.Show();
        testsupport::pumpEvents();
        auto* link = dynamic_cast<wxGenericHyperlinkCtrl*>(window.FindWindowByName("hyperlink", &window));
        ASSERT_NE(link, nullptr);
        const wxSize size = link->GetClientSize();
        // The middle of the control, where the label is; the generic link reacts to clicks on its
        // label.
        testsupport::clickAt(link, wxPoint(size.x / 2, size.y / 2));
        testsupport::pumpEvents();
    }
    // Copied now because the recorder that owns the list is deleted on the next line.
    const std::vector<wxString> shown = toolkitLog->shown;
    // Putting the old target back returns the recorder, and SetActiveTarget leaves its deletion to
    // the caller.
    delete wxLog::SetActiveTarget(previous);
    for (const wxString& line : shown)
        ADD_FAILURE() << "the toolkit logged: " << line.utf8_string();
    const std::vector<std::string> warned =
        lines.linesWith("[WARN] Could not open the website: " + ui::PulseLogo::WebsiteAddress().utf8_string());
    EXPECT_EQ(warned.size(), 1u);
}

TEST_F(AboutWindowTest, LinkColoursFollowTheTheme)
{
    for (const int themeIndex : {0, 1}) {
        SCOPED_TRACE(themeIndex);
        appearance::selectTheme(themeIndex);
        const appearance::Theme& theme = *appearance::currentTheme();
        ui::AboutWindow window(nullptr);
        auto* link = dynamic_cast<wxGenericHyperlinkCtrl*>(window.FindWindowByName("hyperlink", &window));
        ASSERT_NE(link, nullptr);
        const wxColour accent = ui::scaledAccent(theme);
        EXPECT_EQ(link->GetNormalColour(), accent);
        EXPECT_EQ(link->GetVisitedColour(), accent) << "a visited link keeps the accent";
        EXPECT_EQ(link->GetHoverColour(), appearance::mix(accent, theme.text(), 0.35));
        // If a theme's text colour equalled its accent, the mix above would still match yet
        // hovering would show no change; this line catches that.
        EXPECT_NE(link->GetHoverColour(), accent);
        EXPECT_EQ(link->GetBackgroundColour(), theme.dialogBackground());
        const std::vector<wxStaticText*> texts = textsOf(window);
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[0]->GetForegroundColour(), accent);
        EXPECT_EQ(texts[1]->GetForegroundColour(), theme.mutedText());
        EXPECT_EQ(texts[2]->GetForegroundColour(), theme.text());
        EXPECT_EQ(texts[3]->GetForegroundColour(), theme.text());
    }
}

// A line wider than 360 DIP wraps, and every line sits centred under the title.
TEST_F(AboutWindowTest, LongLinesWrapCentredUnderTheTitle)
{
    ui::AboutWindow window(nullptr);
    window.Show();
    testsupport::pumpEvents();
    const std::vector<wxStaticText*> texts = textsOf(window);
    ASSERT_EQ(texts.size(), 4u);
    wxStaticText* title = texts[0];
    wxStaticText* description = texts[3];
    // Measured from the unwrapped wording, since the label itself may hold line breaks after
    // wrapping.
    const wxString original = "The fast and lightweight desktop application for network monitoring.";
    // A precondition: were the text to fit in 360 DIP, the wrapping checks below would prove
    // nothing.
    ASSERT_GT(description->GetTextExtent(original).x, window.FromDIP(360)) << "the description is a long line";
    EXPECT_LE(description->GetSize().x, window.FromDIP(360));
    EXPECT_GE(description->GetSize().y, 2 * description->GetCharHeight());
    EXPECT_TRUE(description->HasFlag(wxALIGN_CENTRE_HORIZONTAL));
    // Halving drops a fraction, so centres may differ by one: x 10 with width 101 gives 60, not
    // 60.5.
    const int titleCentre = title->GetRect().x + title->GetRect().width / 2;
    for (wxStaticText* text : texts) {
        SCOPED_TRACE(text->GetLabel().utf8_string());
        EXPECT_NEAR(text->GetRect().x + text->GetRect().width / 2, titleCentre, 1);
    }
    // Leaves at least 20 DIP on either side of the description.
    EXPECT_GE(window.GetClientSize().x, description->GetSize().x + 2 * window.FromDIP(20));
}

TEST_F(AboutWindowTest, EscEnterAndCloseEndTheDialog)
{
    auto& script = testsupport::modalDialogs();
    // The steps are queued in advance because ShowModal blocks; they answer the three rounds in
    // order: Esc, Enter, then a click on OK.
    script.interact([](wxDialog&) {
        testsupport::pumpEvents();
        testsupport::pressKey(WXK_ESCAPE);
    });
    script.interact([](wxDialog&) {
        testsupport::pumpEvents();
        testsupport::pressKey(WXK_RETURN);
    });
    script.interact([](wxDialog& dialog) {
        testsupport::pumpEvents();
        testsupport::clickAt(dialog.FindWindow(wxID_OK));
    });
    for (int round = 0; round < 3; ++round) {
        ui::AboutWindow window(nullptr);
        window.ShowModal();
    }
    ASSERT_EQ(script.dialogs().size(), 3u);
    // Esc must end as cancel, which tells it apart from the two ways that end as OK.
    EXPECT_EQ(script.dialogs()[0].result, wxID_CANCEL);
    EXPECT_EQ(script.dialogs()[1].result, wxID_OK);
    EXPECT_EQ(script.dialogs()[2].result, wxID_OK);
}

TEST_F(AboutWindowTest, Screenshots)
{
    // Dark comes first, so the loop ends on theme 0.
    for (const int theme : {1, 0}) {
        appearance::selectTheme(theme);
        auto* window = new ui::AboutWindow(nullptr);
        EXPECT_FALSE(testsupport::saveScreenshot(window, theme == 1 ? "about_window_dark" : "about_window_light").empty());
        // Destroy defers deletion to the event loop, so the pump lets this window go before the
        // next theme is selected.
        window->Destroy();
        testsupport::pumpEvents();
    }
}

} // namespace
