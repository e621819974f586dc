// The main window's position and size across starts, under a real window
// manager (openbox on the test's own display): GTK maximises and restores
// asynchronously and learns the frame extents only once the window is
// managed, which is where stored geometry used to drift.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/display.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "core/app_config.h"
#include "core/database_manager.h"
#include "core/target_store.h"
#include "support/core/scratch_folder.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "ui/main/main_frame.h"

extern char** environ;

namespace {

// Waits (pumping events) until `done` holds or about ten seconds passed;
// returns whether it holds. A bound on waiting, not a check of speed.
bool waitUntil(const std::function<bool()>& done)
{
    for (int round = 0; round < 500; ++round) {
        if (done())
            return true;
        testsupport::pumpEvents(2);
        wxMilliSleep(20);
    }
    return done();
}

std::string findOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// openbox on this process's display for the test's duration; its settings
// and cache folders in the test's scratch folder.
class WindowManager {
public:
    WindowManager(const std::string& program, const std::string& home)
    {
        const std::string ready = home + "/openbox-ready";
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (text.rfind("XDG_CONFIG_HOME=", 0) != 0 && text.rfind("XDG_CACHE_HOME=", 0) != 0 &&
                text.rfind("XDG_DATA_HOME=", 0) != 0 && text.rfind("XDG_STATE_HOME=", 0) != 0)
                environment.push_back(text);
        }
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            environment.push_back(std::string(name) + "=" + home);
        std::vector<char*> envp;
        for (std::string& text : environment)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        std::string startup = "touch " + ready;
        std::vector<std::string> args = {program, "--sm-disable", "--startup", startup};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
            pid = -1;
            return;
        }
        running = waitUntil([&] { return std::filesystem::exists(ready); });
    }

    ~WindowManager()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool IsRunning() const { return running; }

private:
    pid_t pid = -1;
    bool running = false;
};

struct Geometry {
    wxPoint position;
    wxSize size;
    bool maximized;
};

class MainFrameGeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string openbox = findOnPath("openbox");
        if (openbox.empty())
            GTEST_SKIP() << "openbox is not installed";
        wm = std::make_unique<WindowManager>(openbox, scratch.path());
        ASSERT_TRUE(wm->IsRunning()) << "openbox did not start";
        while (TargetStore::instance().targetCount() > 0)
            TargetStore::instance().removeTarget(0);
        config = std::make_unique<AppConfig>(wxString::FromUTF8(scratch.file("tallowbrook.conf")));
        config->setOsNotifications(false);
        testsupport::modalDialogs().clear();
    }

    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        testsupport::pumpEvents();
        testsupport::modalDialogs().clear();
        wm.reset();
    }

    // A start of the program: the frame built and shown, managed, and with
    // the window manager's frame around it.
    MainFrame* start()
    {
        frame = new MainFrame(config.get(), database);
        frame->Show();
        EXPECT_TRUE(waitUntil([&] { return frame->IsShown() && frame->GetSize() != frame->GetClientSize(); }))
            << "the window manager never framed the window";
        settle();
        return frame;
    }

    // Lets the window manager's answers to the last request all come in.
    void settle()
    {
        wxRect last;
        int unchanged = 0;
        waitUntil([&] {
            const wxRect now = frame->GetRect();
            unchanged = now == last ? unchanged + 1 : 0;
            last = now;
            return unchanged >= 10;
        });
    }

    // The user quits and confirms: what the next start reads.
    Geometry quit()
    {
        testsupport::modalDialogs().answer(wxID_YES);
        EXPECT_TRUE(frame->Close());
        testsupport::pumpEvents();
        EXPECT_FALSE(frame);
        AppConfig stored(config->getPath());
        stored.load();
        EXPECT_TRUE(stored.hasWindowGeometry());
        return {stored.getWindowPosition(), stored.getWindowSize(), stored.getWindowMaximized()};
    }

    testsupport::ScratchFolder scratch;
    std::unique_ptr<WindowManager> wm;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<DatabaseManager> database = std::make_shared<DatabaseManager>();
    wxWeakRef<MainFrame> frame;
};

TEST_F(MainFrameGeometryTest, MaximisingAndRestoringKeepsTheNormalRectangle)
{
    start();
    const wxRect normal = frame->GetRect();
    EXPECT_EQ(frame->GetNormalRect(), normal);

    frame->Maximize(true);
    ASSERT_TRUE(waitUntil([&] { return frame->IsMaximized() && frame->GetSize().x > normal.width; }));
    settle();
    EXPECT_EQ(frame->GetNormalRect(), normal) << "the maximised rectangle was taken for the normal one";

    frame->Maximize(false);
    ASSERT_TRUE(waitUntil([&] { return !frame->IsMaximized() && frame->GetSize() == normal.GetSize(); }));
    settle();
    EXPECT_EQ(frame->GetRect(), normal);
    EXPECT_EQ(frame->GetNormalRect(), normal);

    // Quitting while maximised stores the normal rectangle and the flag.
    frame->Maximize(true);
    ASSERT_TRUE(waitUntil([&] { return frame->IsMaximized(); }));
    settle();
    const Geometry stored = quit();
    EXPECT_EQ(stored.position, normal.GetPosition());
    EXPECT_EQ(stored.size, normal.GetSize());
    EXPECT_TRUE(stored.maximized);

    // The next start maximises again and restores to the same rectangle.
    start();
    EXPECT_TRUE(waitUntil([&] { return frame->IsMaximized(); }));
    EXPECT_EQ(frame->GetNormalRect(), normal);
    frame->Maximize(false);
    ASSERT_TRUE(waitUntil([&] { return !frame->IsMaximized() && frame->GetSize() == normal.GetSize(); }));
    settle();
    EXPECT_EQ(frame->GetRect(), normal);
}

TEST_F(MainFrameGeometryTest, TwoRestartsInARowNeitherMoveNorGrowTheWindow)
{
    const wxPoint position(140, 90);
    const wxSize size(1400, 860);
    config->setWindowGeometry(position, size, false);

    start();
    EXPECT_EQ(frame->GetRect(), wxRect(position, size));
    const Geometry first = quit();
    EXPECT_EQ(first.position, position);
    EXPECT_EQ(first.size, size);
    EXPECT_FALSE(first.maximized);

    start();
    const Geometry second = quit();
    EXPECT_EQ(second.position, position);
    EXPECT_EQ(second.size, size);
}

TEST_F(MainFrameGeometryTest, AStoredRectangleOffEveryDisplayIsCentredWithItsSize)
{
    const wxSize size(1300, 800);
    config->setWindowGeometry(wxPoint(6000, 6000), size, false);
    start();
    EXPECT_EQ(frame->GetSize(), size);
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxPoint centre = frame->GetRect().GetPosition() + wxSize(size.x / 2, size.y / 2);
    EXPECT_NEAR(centre.x, screen.x + screen.width / 2, 1);
    EXPECT_NEAR(centre.y, screen.y + screen.height / 2, 1);
}

} // namespace
