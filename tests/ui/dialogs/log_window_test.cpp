#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "core/file_logger.h"
#include "support/core/scratch_folder.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "support/gui/synthetic_input.h"
#include "ui/controls/themed_button.h"
#include "ui/controls/themed_scroll_bar.h"
#include "ui/dialogs/log_window.h"

namespace fs = std::filesystem;

namespace {

std::string entry(int i)
{
    return "[2026-12-26 10:00:00.000] [INFO] entry " + std::to_string(i);
}

// Pumps events until `done` holds; false when it did not within 10 s (the
// reader polls every 250 ms, so this only bounds a hang).
bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000; ++i) {
        if (done())
            return true;
        testsupport::pumpEvents(1);
        wxMilliSleep(5);
    }
    return done();
}

class LogWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::modalDialogs().clear();
        log = folder.path() / "tallowbrook.log";
    }
    void TearDown() override
    {
        if (window)
            window->Destroy();
        testsupport::pumpEvents();
        appearance::selectTheme(0);
    }

    // Writes the lines through the program's own file sink.
    void logLines(int from, int to)
    {
        if (!sink)
            sink = std::make_unique<FileLogger>(log.string());
        for (int i = from; i < to; ++i)
            sink->write(LogLevels::Info, entry(i));
    }

    void open(wxSize size = wxDefaultSize, ui::LogWindow::ThreadStarter startThread = {})
    {
        window = new ui::LogWindow(nullptr, log, std::move(startThread));
        if (size != wxDefaultSize)
            window->SetSize(size);
        window->Show();
        testsupport::pumpEvents();
        text = dynamic_cast<wxTextCtrl*>(window->FindWindowByName("text", window));
        status = dynamic_cast<wxStaticText*>(window->FindWindowByName("staticText", window));
        clear = dynamic_cast<ui::ThemedButton*>(window->FindWindow(wxID_CLEAR));
        for (wxWindow* child : window->GetChildren())
            if (auto* bar = dynamic_cast<ui::ThemedScrollBar*>(child))
                scrollBar = bar;
        ASSERT_TRUE(text && status && clear && scrollBar);
    }

    // A wheel event over the text view; true when it was left to the toolkit.
    bool wheel(int rotation, bool horizontal = false)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(text);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_linesPerAction = 3;
        event.m_wheelAxis = horizontal ? wxMOUSE_WHEEL_HORIZONTAL : wxMOUSE_WHEEL_VERTICAL;
        text->GetEventHandler()->ProcessEvent(event);
        return event.GetSkipped();
    }

    // Waits for `count` more finished polls of the reader; false on a hang.
    bool waitForPolls(std::uint64_t count)
    {
        const std::uint64_t start = window->PollsDone();
        return waitFor([&] { return window->PollsDone() >= start + count; });
    }
    // Two more polls and the ticks after them: whatever the reader was to
    // hand over has reached the view.
    bool settled()
    {
        const bool polled = waitForPolls(2);
        testsupport::pumpEvents(20);
        return polled;
    }

    bool watching() const { return status->GetLabel().StartsWith("Watching "); }
    wxString shown() const { return text->GetValue(); }
    // Waits until the view ends with the entry, and its layout is done.
    bool waitForEntry(int i)
    {
        const bool arrived = waitFor([&] { return shown().EndsWith(wxString::FromUTF8(entry(i)) + "\n"); });
        testsupport::pumpEvents(20);
        return arrived;
    }

    testsupport::ScratchFolder folder;
    fs::path log;
    std::unique_ptr<FileLogger> sink;
    ui::LogWindow* window = nullptr;
    wxTextCtrl* text = nullptr;
    wxStaticText* status = nullptr;
    ui::ThemedButton* clear = nullptr;
    ui::ThemedScrollBar* scrollBar = nullptr;
};

TEST_F(LogWindowTest, EmptyLogWatchesAndTheFirstLineEnablesClear)
{
    std::ofstream(log).close();
    open();
    ASSERT_TRUE(waitFor([&] { return watching(); }));
    EXPECT_EQ(status->GetLabel(), "Watching " + wxString::FromUTF8(log.string()));
    testsupport::pumpEvents(5);
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(clear->IsEnabled());

    logLines(0, 1);
    ASSERT_TRUE(waitForEntry(0));
    EXPECT_EQ(shown(), wxString::FromUTF8(entry(0)) + "\n");
    EXPECT_TRUE(clear->IsEnabled());
}

// Without a thread for the reader the window still opens and says why it
// stays empty, instead of an exception out of the command that opened it.
TEST_F(LogWindowTest, NoThreadForTheReaderIsSaidInTheWindow)
{
    logLines(0, 3);
    open(wxDefaultSize, [](std::function<void()>) -> std::thread {
        throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
    });
    testsupport::pumpEvents(5);
    EXPECT_TRUE(shown().StartsWith("The log cannot be shown: the system gives Tallowbrook no more threads."))
        << shown();
    EXPECT_TRUE(waitFor([&] { return status->GetLabel() == wxString::FromUTF8(log.string()); })) << status->GetLabel();
    EXPECT_FALSE(clear->IsEnabled());
    for (const int theme : {1, 0}) {
        appearance::selectTheme(theme);
        window->ApplyTheme();
        testsupport::pumpEvents(10);
        EXPECT_FALSE(
            testsupport::saveScreenshot(window, theme == 1 ? "log_window_no_thread_dark" : "log_window_no_thread_light")
                .empty());
    }
    window->StopReader();  // nothing to join
}

TEST_F(LogWindowTest, AMissingLogIsReadFromItsStartOnceItExists)
{
    open();
    ASSERT_TRUE(waitFor([&] { return watching(); }));
    EXPECT_FALSE(clear->IsEnabled());
    logLines(0, 2);
    ASSERT_TRUE(waitForEntry(1));
    EXPECT_EQ(shown(), wxString::FromUTF8(entry(0) + "\n" + entry(1) + "\n"));
}

TEST_F(LogWindowTest, ALongLogOpensWithTheMarkerAndItsLast500Lines)
{
    logLines(0, 2000);
    open();
    ASSERT_TRUE(waitForEntry(1999));
    EXPECT_TRUE(watching());
    const wxString view = shown();
    EXPECT_TRUE(view.StartsWith("--- earlier entries are in the file, not shown here ---\n" +
                                wxString::FromUTF8(entry(1500)) + "\n"));
    EXPECT_EQ(view.Freq('\n'), 501u);
    EXPECT_TRUE(clear->IsEnabled());
}

TEST_F(LogWindowTest, ClearEmptiesViewAndFileAndTheNextLineShowsAlone)
{
    logLines(0, 30);
    open();
    ASSERT_TRUE(waitForEntry(29));
    ASSERT_TRUE(clear->IsEnabled());

    clear->Click();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(fs::file_size(log), 0u);
    EXPECT_FALSE(clear->IsEnabled());

    // Logged right away and longer than before, so a size check alone would miss it.
    logLines(100, 140);
    ASSERT_TRUE(waitForEntry(139));
    EXPECT_TRUE(shown().StartsWith(wxString::FromUTF8(entry(100)) + "\n"));
    EXPECT_EQ(shown().Freq('\n'), 40u);
    EXPECT_TRUE(clear->IsEnabled());
}

// The reader polls while Clear is half done: nothing read before the Clear
// may come back, however the two steps and a poll fall.
TEST_F(LogWindowTest, APollDuringClearBringsNoOldLineBack)
{
    logLines(0, 30);
    open();
    ASSERT_TRUE(waitForEntry(29));
    bool polled = false;
    // Two finished polls: at least one began after the first step.
    window->SetClearHook([&] { polled = waitForPolls(2); });
    clear->Click();
    ASSERT_TRUE(polled);
    window->SetClearHook({});
    EXPECT_EQ(fs::file_size(log), 0u);

    logLines(100, 101);
    ASSERT_TRUE(waitForEntry(100));
    // Further polls and ticks after the new line: still nothing old.
    ASSERT_TRUE(settled());
    EXPECT_EQ(shown(), wxString::FromUTF8(entry(100)) + "\n");
}

// A log that cannot be emptied (here a symbolic link, which Clear never
// follows) keeps its lines and the view; the user is told.
TEST_F(LogWindowTest, AClearThatCannotEmptyTheFileKeepsTheViewAndSaysSo)
{
    const fs::path real = folder.path() / "real.log";
    log = real;
    logLines(0, 5);
    log = folder.path() / "tallowbrook.log";
    fs::create_symlink(real, log);
    open();
    ASSERT_TRUE(waitForEntry(4));
    const wxString before = shown();

    auto& script = testsupport::modalDialogs();
    clear->Click();
    ASSERT_EQ(script.dialogs().size(), 1u);
    EXPECT_EQ(script.dialogs()[0].title, "Could not clear the log");
    EXPECT_EQ(script.dialogs()[0].text,
              "The log file " + wxString::FromUTF8(log.string()) + " could not be emptied.");
    EXPECT_EQ(shown(), before);
    EXPECT_TRUE(clear->IsEnabled());
    EXPECT_GT(fs::file_size(real), 0u);

    // Following goes on where it was: the lines come once.
    logLines(5, 6);
    ASSERT_TRUE(waitForEntry(5));
    ASSERT_TRUE(settled());
    EXPECT_EQ(shown().Freq('\n'), 6u);
    EXPECT_TRUE(shown().StartsWith(wxString::FromUTF8(entry(0)) + "\n"));
}

TEST_F(LogWindowTest, ALogReplacedFromOutsideIsReadFromItsStart)
{
    logLines(0, 5);
    open();
    ASSERT_TRUE(waitForEntry(4));
    const fs::path replacement = folder.path() / "replacement.log";
    {
        std::ofstream out(replacement);
        for (int i = 50; i < 60; ++i)
            out << entry(i) << "\n";
    }
    fs::rename(replacement, log);
    ASSERT_TRUE(waitForEntry(59));
    EXPECT_TRUE(shown().StartsWith(wxString::FromUTF8(entry(0))));
    EXPECT_NE(shown().Find(wxString::FromUTF8(entry(4) + "\n" + entry(50) + "\n")), wxNOT_FOUND);
}

// The logger moves a full file aside as tallowbrook.log.1 and starts a new
// one while the viewer follows it: every line shows once, in order.
TEST_F(LogWindowTest, ARolloverOfTheLogShowsEveryLineOnce)
{
    const auto lineBytes = static_cast<std::uint64_t>(entry(0).size() + 1);
    sink = std::make_unique<FileLogger>(log.string(), 15 * lineBytes);
    logLines(0, 10);
    open();
    ASSERT_TRUE(waitForEntry(9));
    std::string expected;
    for (int i = 0; i < 10; ++i)
        expected += entry(i) + "\n";
    // Rounds one and three pass the limit, each once, while the viewer polls.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const int from = 10 * round;
        logLines(from, from + 10);
        for (int i = from; i < from + 10; ++i)
            expected += entry(i) + "\n";
        ASSERT_TRUE(waitForEntry(from + 9));
        ASSERT_TRUE(settled());
        EXPECT_EQ(shown(), wxString::FromUTF8(expected));
    }
    EXPECT_TRUE(fs::exists(log.string() + ".1")) << "the logger rolled the file over";
    EXPECT_LE(fs::file_size(log), 15 * lineBytes);
}

// The view's line arithmetic rests on GTK scrolling in pixels of one
// character height of the view's font per line.
TEST_F(LogWindowTest, OneLineScrollsByOneCharacterHeight)
{
    logLines(0, 100);
    open(wxSize(800, 500));
    ASSERT_TRUE(waitForEntry(99));
    ASSERT_GT(text->GetCharHeight(), 0);
    // 100 lines and the empty one after the last line end.
    EXPECT_EQ(text->GetScrollRange(wxVERTICAL), 101 * text->GetCharHeight());
    EXPECT_EQ(window->LineCount(), 101);
    EXPECT_EQ(window->VisibleLines(), text->GetClientSize().y / text->GetCharHeight());
    window->ScrollToLine(10);
    EXPECT_EQ(window->FirstVisibleLine(), 10);
    EXPECT_EQ(text->GetScrollPos(wxVERTICAL), 10 * text->GetCharHeight());
    window->ScrollToLine(100000);
    EXPECT_EQ(text->GetScrollPos(wxVERTICAL), text->GetScrollRange(wxVERTICAL) - text->GetScrollThumb(wxVERTICAL))
        << "at the very end";
    EXPECT_TRUE(window->IsAtBottom());
    window->ScrollToLine(-5);
    EXPECT_EQ(window->FirstVisibleLine(), 0);
}

TEST_F(LogWindowTest, FollowsAtTheBottomAndStaysWhenScrolledUp)
{
    logLines(0, 200);
    open(wxSize(800, 400));
    ASSERT_TRUE(waitForEntry(199));
    ASSERT_TRUE(waitFor([&] { return window->IsAtBottom(); })) << "opens at the end";

    logLines(200, 260);
    ASSERT_TRUE(waitForEntry(259));
    EXPECT_TRUE(waitFor([&] { return window->IsAtBottom(); })) << "new lines scroll it along";
    EXPECT_GT(window->FirstVisibleLine(), 200);

    // Three wheel notches up: nine lines.
    const int before = window->FirstVisibleLine();
    wheel(360);
    EXPECT_EQ(window->FirstVisibleLine(), before - 9);
    EXPECT_EQ(scrollBar->MaxPosition() > 0, true);

    logLines(260, 320);
    ASSERT_TRUE(waitForEntry(319));
    EXPECT_EQ(window->FirstVisibleLine(), before - 9) << "scrolled up: the view stays";
    EXPECT_FALSE(window->IsAtBottom());

    // Back to the end through the bar: following again.
    scrollBar->SetPosition(scrollBar->MaxPosition());
    EXPECT_TRUE(window->IsAtBottom());
    logLines(320, 340);
    ASSERT_TRUE(waitForEntry(339));
    EXPECT_TRUE(waitFor([&] { return window->IsAtBottom(); }));
}

// A touchpad sends many small rotations; together they scroll as far as
// the same rotation in notches would. A horizontal swipe scrolls nothing.
TEST_F(LogWindowTest, SmallWheelStepsAddUp)
{
    logLines(0, 200);
    open(wxSize(800, 400));
    ASSERT_TRUE(waitForEntry(199));
    window->ScrollToLine(100);
    ASSERT_EQ(window->FirstVisibleLine(), 100);
    for (int i = 0; i < 10; ++i)
        wheel(12); // 0.1 of a notch each
    EXPECT_EQ(window->FirstVisibleLine(), 97);
    for (int i = 0; i < 20; ++i)
        wheel(-12);
    EXPECT_EQ(window->FirstVisibleLine(), 100 + 3);
    EXPECT_TRUE(wheel(-120, true)) << "left to the toolkit";
    EXPECT_EQ(window->FirstVisibleLine(), 103);
}

TEST_F(LogWindowTest, TheBarShowsOnlyWhenTheTextOutgrowsTheView)
{
    logLines(0, 3);
    open(wxSize(800, 400));
    ASSERT_TRUE(waitForEntry(2));
    EXPECT_FALSE(scrollBar->IsShown());
    const int wideText = text->GetSize().x;

    logLines(3, 200);
    ASSERT_TRUE(waitForEntry(199));
    ASSERT_TRUE(waitFor([&] { return scrollBar->IsShown(); }));
    EXPECT_TRUE(scrollBar->IsScrollable());
    EXPECT_LT(text->GetSize().x, wideText) << "the bar takes its room beside the view";

    clear->Click();
    testsupport::pumpEvents(20);
    EXPECT_TRUE(waitFor([&] { return !scrollBar->IsShown(); }));
}

TEST_F(LogWindowTest, EscAndCloseEndTheModalLoop)
{
    logLines(0, 3);
    auto& script = testsupport::modalDialogs();
    script.interact([](wxDialog&) {
        testsupport::pumpEvents();
        testsupport::pressKey(WXK_ESCAPE);
    });
    script.interact([](wxDialog& dialog) {
        testsupport::pumpEvents();
        testsupport::pressKey(WXK_RETURN, dialog.FindWindow(wxID_OK));
    });
    for (int round = 0; round < 2; ++round) {
        ui::LogWindow dialog(nullptr, log);
        dialog.ShowModal();
    }
    ASSERT_EQ(script.dialogs().size(), 2u);
    EXPECT_EQ(script.dialogs()[0].title, "Application Log");
    EXPECT_EQ(script.dialogs()[0].result, wxID_CANCEL);
    EXPECT_EQ(script.dialogs()[1].result, wxID_OK);
    EXPECT_EQ(script.dialogs()[1].buttons, (std::vector<int>{wxID_CLEAR, wxID_OK}));
}

TEST_F(LogWindowTest, Screenshots)
{
    logLines(0, 80);
    open(wxSize(820, 560));
    ASSERT_TRUE(waitForEntry(79));
    for (const int theme : {1, 0}) {
        appearance::selectTheme(theme);
        window->ApplyTheme();
        testsupport::pumpEvents(10);
        EXPECT_FALSE(testsupport::saveScreenshot(window, theme == 1 ? "log_window_dark" : "log_window_light").empty());
    }
}

} // namespace
