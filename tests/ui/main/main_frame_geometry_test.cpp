// The main window's position and size across starts, under a real window
// manager (openbox on the test's own display): GTK maximises and restores
// asynchronously and learns the frame extents only once the window is
// managed, which is where stored geometry used to drift.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/display.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "core/app_config.h"
#include "core/database_manager.h"
#include "core/target_store.h"
#include "support/core/scratch_folder.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"
#include "support/gui/window_manager.h"
#include "ui/main/main_frame.h"

namespace {

using testsupport::findOnPath;
using testsupport::pumpUntil;
using testsupport::WindowManager;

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
        EXPECT_TRUE(pumpUntil([&] { return frame->IsShown() && frame->GetSize() != frame->GetClientSize(); }))
            << "the window manager never framed the window";
        settle();
        return frame;
    }

    // Lets the window manager's answers to the last request all come in.
    void settle()
    {
        wxRect last;
        int unchanged = 0;
        pumpUntil([&] {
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
    ASSERT_TRUE(pumpUntil([&] { return frame->IsMaximized() && frame->GetSize().x > normal.width; }));
    settle();
    EXPECT_EQ(frame->GetNormalRect(), normal) << "the maximised rectangle was taken for the normal one";

    frame->Maximize(false);
    ASSERT_TRUE(pumpUntil([&] { return !frame->IsMaximized() && frame->GetSize() == normal.GetSize(); }));
    settle();
    EXPECT_EQ(frame->GetRect(), normal);
    EXPECT_EQ(frame->GetNormalRect(), normal);

    // Quitting while maximised stores the normal rectangle and the flag.
    frame->Maximize(true);
    ASSERT_TRUE(pumpUntil([&] { return frame->IsMaximized(); }));
    settle();
    const Geometry stored = quit();
    EXPECT_EQ(stored.position, normal.GetPosition());
    EXPECT_EQ(stored.size, normal.GetSize());
    EXPECT_TRUE(stored.maximized);

    // The next start maximises again and restores to the same rectangle.
    start();
    EXPECT_TRUE(pumpUntil([&] { return frame->IsMaximized(); }));
    EXPECT_EQ(frame->GetNormalRect(), normal);
    frame->Maximize(false);
    ASSERT_TRUE(pumpUntil([&] { return !frame->IsMaximized() && frame->GetSize() == normal.GetSize(); }));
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
