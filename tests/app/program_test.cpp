// The real executable, started as a user would start it: its own home and
// XDG folders, its own temporary folder (the lock lives there), the test's
// display, and only loopback to probe.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/uiaction.h>

#include "core/database_manager.h"
#include "core/service.h"
#include "core/target.h"
#include "platform/loopback_servers.h"
#include "support/core/scratch_folder.h"
#include "support/gui/program_process.h"
#include "ui/controls/message_dialog.h"

namespace {

using namespace std::chrono_literals;
using testsupport::hasEnded;
using testsupport::waitFor;

// Generous: a sanitizer build on a busy machine starts slowly. Only a hang
// runs into it.
constexpr auto kStartLimit = 60s;

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One user's folders and one start of the program in them.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::onlyLoopback())
            GTEST_SKIP() << "the program is started only in a namespace that has nothing but loopback";
        ASSERT_TRUE(desktop.ok()) << "no display";
        executable = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath().utf8_string() + "/tallowbrook";
        ASSERT_TRUE(std::filesystem::exists(executable)) << executable;
        for (const char* folder : {"home", "config", "data", "state", "cache", "tmp"})
            std::filesystem::create_directories(scratch.path() / folder);
    }

    void TearDown() override
    {
        for (pid_t pid : started) {
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    std::filesystem::path dataFolder() const { return scratch.path() / "data" / "tallowbrook"; }
    std::filesystem::path databaseFile() const { return dataFolder() / "tallowbrook.db"; }
    std::filesystem::path logFile() const { return scratch.path() / "state" / "tallowbrook" / "tallowbrook.log"; }
    std::string log() const { return readAll(logFile()); }

    pid_t start(const std::string& outputName = "output")
    {
        const pid_t pid = testsupport::spawnProgram(executable,
                                                    {
                                                        {"HOME", (scratch.path() / "home").string()},
                                                        {"XDG_CONFIG_HOME", (scratch.path() / "config").string()},
                                                        {"XDG_DATA_HOME", (scratch.path() / "data").string()},
                                                        {"XDG_STATE_HOME", (scratch.path() / "state").string()},
                                                        {"XDG_CACHE_HOME", (scratch.path() / "cache").string()},
                                                        {"TMPDIR", (scratch.path() / "tmp").string()},
                                                    },
                                                    (scratch.path() / (outputName + ".txt")).string());
        if (pid > 0)
            started.push_back(pid);
        return pid;
    }

    std::string output(const std::string& name = "output") const
    {
        return readAll(scratch.path() / (name + ".txt"));
    }

    std::optional<Window> waitForWindow(pid_t pid) { return desktop.waitForWindow(pid, "Tallowbrook", kStartLimit); }

    std::optional<int> waitForExit(pid_t pid, std::chrono::steady_clock::duration limit)
    {
        const auto status = testsupport::waitForExit(pid, limit);
        if (status)
            std::erase(started, pid);
        return status;
    }

    // A database that holds only `target`, so no example host is added.
    void prepareDatabase(const Target& target)
    {
        std::filesystem::create_directories(dataFolder());
        DatabaseManager db;
        ASSERT_TRUE(db.open(databaseFile().string()));
        ASSERT_TRUE(db.initialize());
        ASSERT_TRUE(db.seedDefaultServices());
        ASSERT_TRUE(db.saveTarget(target));
        db.close();
    }

    static Target loopbackTarget(std::uint16_t httpPort, bool enabled)
    {
        Target target;
        target.hostname = "127.0.0.1";
        target.ipAddress = "127.0.0.1";
        target.enabled = enabled;
        target.services.push_back(makeHttpService("HTTP", httpPort, 200));
        return target;
    }

    // The user's close of the main window, the one way every test ends the
    // program: the close box, then a real click on Yes in the quit question.
    // The box is laid out in this process too to find where its Yes lies; a
    // click the box missed while it was still coming up is made again.
    void closeMainWindow(pid_t pid, Window window)
    {
        desktop.askToClose(window);
        const wxPoint yes = yesButtonCentre();
        for (int attempt = 0; attempt < 10 && !hasEnded(pid); ++attempt) {
            const auto question = desktop.waitForTitledWindow(pid, "Quit Tallowbrook", 10s);
            if (!question)
                return;
            const auto point = desktop.screenPoint(*question, yes.x, yes.y);
            ASSERT_TRUE(point);
            wxUIActionSimulator input;
            input.MouseMove(point->first, point->second);
            input.MouseClick();
            if (waitFor([&] { return hasEnded(pid) || desktop.windowsOf(pid).count(*question) == 0; }, 5s))
                return;
        }
    }

    static wxPoint yesButtonCentre()
    {
        ui::MessageDialog box(nullptr, "Quit Tallowbrook", "Are you sure you want to quit Tallowbrook?",
                              ui::MessageDialog::Question);
        wxWindow* yes = box.FindWindow(wxID_YES);
        return yes ? yes->GetRect().GetPosition() + yes->GetSize() / 2 : wxPoint();
    }

    void closeAndExpectCleanExit(pid_t pid, Window window)
    {
        closeMainWindow(pid, window);
        const auto status = waitForExit(pid, kStartLimit);
        ASSERT_TRUE(status.has_value()) << "the program did not end after its window was closed";
        EXPECT_EQ(*status, 0) << output();
    }

    testsupport::ScratchFolder scratch;
    testsupport::Desktop desktop;
    std::string executable;
    std::vector<pid_t> started;
};

} // namespace

TEST_F(ProgramFixture, StartsWithItsDatabaseInTheDataFolderAndEndsOnClose)
{
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    EXPECT_TRUE(std::filesystem::exists(databaseFile()));
    EXPECT_NE(log().find("[INFO] database opened: " + databaseFile().string()), std::string::npos) << log();
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "tmp" / "Tallowbrook_SingleInstance"));
    closeAndExpectCleanExit(pid, *window);
}

TEST_F(ProgramFixture, SecondCopyShowsTheBoxExitsNonZeroAndTouchesNoFileOfTheFirst)
{
    prepareDatabase(loopbackTarget(9, false));
    const pid_t first = start("first");
    ASSERT_GT(first, 0);
    const auto frame = waitForWindow(first);
    ASSERT_TRUE(frame) << output("first");

    std::map<std::string, std::string> before;
    for (const char* suffix : {"", "-wal", "-shm"})
        before[suffix] = readAll(databaseFile().string() + suffix);
    ASSERT_FALSE(before[""].empty());

    const pid_t second = start("second");
    ASSERT_GT(second, 0);
    const auto box = waitForWindow(second);
    ASSERT_TRUE(box) << output("second");
    EXPECT_NE(log().find("[INFO] single instance: another Tallowbrook already holds the lock - aborting startup"),
              std::string::npos);
    desktop.askToClose(*box);
    const auto status = waitForExit(second, kStartLimit);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);

    for (const auto& [suffix, bytes] : before)
        EXPECT_EQ(readAll(databaseFile().string() + suffix), bytes) << "tallowbrook.db" << suffix;
    EXPECT_EQ(desktop.windowsOf(first).size(), 1u) << "the first copy runs on";
    closeAndExpectCleanExit(first, *frame);
}

TEST_F(ProgramFixture, DataFolderThatIsAFileGivesTheErrorLineAndAWindowWithoutTargets)
{
    std::ofstream(dataFolder()) << "not a folder";
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    EXPECT_NE(log().find("[ERROR] database could not be opened: "), std::string::npos) << log();
    EXPECT_EQ(log().find("database opened"), std::string::npos);
    EXPECT_EQ(readAll(dataFolder()), "not a folder");
    closeAndExpectCleanExit(pid, *window);
}

// The close waits for the running probe (bounded by its time-out) and then
// ends the process; no worker outlives the window.
TEST_F(ProgramFixture, CloseWhileAProbeHangsOnASilentServerEndsTheProcess)
{
    probetest::TcpServer silent([](const probetest::Connection& connection) { connection.holdSilently(); });
    prepareDatabase(loopbackTarget(silent.port(), true));
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    ASSERT_TRUE(waitFor([&] { return silent.accepted() > 0; }, kStartLimit)) << "the probe never came";

    closeMainWindow(pid, *window);
    const auto status = waitForExit(pid, 30s);
    ASSERT_TRUE(status.has_value()) << "the close hung on the probe";
    EXPECT_EQ(*status, 0) << output();
}

TEST_F(ProgramFixture, ServerThatResetsMidRequestDoesNotKillTheProgram)
{
    probetest::TcpServer resetting([](const probetest::Connection& connection) {
        char first[4];
        connection.waitReadable(3000);
        (void)!::recv(connection.fd(), first, sizeof first, 0);
        const linger abort{1, 0};
        ::setsockopt(connection.fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    });
    prepareDatabase(loopbackTarget(resetting.port(), true));
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    ASSERT_TRUE(waitFor([&] { return resetting.accepted() > 0; }, kStartLimit));
    // The probe's outcome reaches the log once the worker has dealt with the reset.
    ASSERT_TRUE(waitFor([&] { return log().find("scan pass complete") != std::string::npos; }, kStartLimit)) << log();
    EXPECT_FALSE(hasEnded(pid)) << "the program died: " << output();
    closeAndExpectCleanExit(pid, *window);
}

// The stored theme is clamped before it is applied, and the frame writes the
// appearance in force back at once; a saturation never set keeps the default.
TEST_F(ProgramFixture, StoredAppearanceIsClampedAndWrittenBack)
{
    struct Case {
        const char* stored;
        const char* theme;
        const char* saturation;
    };
    const Case cases[] = {
        {"Theme=7\nSaturation=-1\n", "Theme=4", "Saturation=8"},
        {"Theme=-3\nSaturation=3\n", "Theme=0", "Saturation=3"},
    };
    const auto configFile = scratch.path() / "config" / "tallowbrook.conf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::ofstream(configFile) << "[General]\n" << c.stored;
        const pid_t pid = start();
        ASSERT_GT(pid, 0);
        const auto window = waitForWindow(pid);
        ASSERT_TRUE(window) << output();
        const std::string stored = readAll(configFile);
        EXPECT_NE(stored.find(c.theme), std::string::npos) << stored;
        EXPECT_NE(stored.find(c.saturation), std::string::npos) << stored;
        closeAndExpectCleanExit(pid, *window);
    }
}

TEST_F(ProgramFixture, LockThatCannotBeTakenLetsTheProgramRunUnguarded)
{
    std::filesystem::create_directory(scratch.path() / "tmp" / "Tallowbrook_SingleInstance");
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    EXPECT_NE(log().find("[ERROR] single instance: the lock \"Global\\Tallowbrook_SingleInstance\" could not be "
                         "taken (error "),
              std::string::npos)
        << log();
    closeAndExpectCleanExit(pid, *window);
}
