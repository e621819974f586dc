#pragma once

// One user's folders and starts of the real executable in them: its own home
// and XDG folders (the lock lives beside the database), its own temporary
// folder, the test's display, and only loopback to probe. Header-only like
// program_process.h: a binary that includes it links X11 and Xtst.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/window.h>

#include "core/database_manager.h"
#include "core/service.h"
#include "core/target.h"
#include "support/core/scratch_folder.h"
#include "ui/controls/message_dialog.h"
// Last: Xlib's macros clash with names in the headers above.
#include "support/gui/program_process.h"

namespace testsupport {

using namespace std::chrono_literals;

// Generous: a sanitizer build on a busy machine starts slowly. Only a hang
// runs into it.
inline constexpr auto kStartLimit = 60s;

inline std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The first column of every row `sql` gives on the database file, opened
// read-only beside the program; SQLite's message when it cannot be opened.
inline std::string queryText(const std::string& file, const char* sql)
{
    sqlite3* db = nullptr;
    std::string answer;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, sql,
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += values[0] ? values[0] : "";
                return 0;
            },
            &answer, nullptr);
    } else {
        answer = sqlite3_errmsg(db);
    }
    sqlite3_close(db);
    return answer;
}

// Where the centre of a child lies in its top-level window.
inline wxPoint centreInTopLevel(const wxWindow* child)
{
    wxPoint at(child->GetSize().x / 2, child->GetSize().y / 2);
    for (const wxWindow* window = child; window && !window->IsTopLevel(); window = window->GetParent())
        at += window->GetPosition();
    return at;
}

template <class T>
T* findChild(wxWindow* root, const std::function<bool(T*)>& wanted)
{
    for (wxWindow* child : root->GetChildren()) {
        if (auto* match = dynamic_cast<T*>(child); match && wanted(match))
            return match;
        if (T* deeper = findChild<T>(child, wanted))
            return deeper;
    }
    return nullptr;
}

// A colour as Desktop::Picture holds it.
inline std::uint32_t rgb(const wxColour& colour)
{
    return (static_cast<std::uint32_t>(colour.Red()) << 16) | (static_cast<std::uint32_t>(colour.Green()) << 8) |
           colour.Blue();
}

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onlyLoopback())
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
    std::filesystem::path configFile() const { return scratch.path() / "config" / "tallowbrook.conf"; }
    std::filesystem::path logFile() const { return scratch.path() / "state" / "tallowbrook" / "tallowbrook.log"; }
    std::string log() const { return readAll(logFile()); }
    std::size_t countInLog(const std::string& part) const { return countOf(log(), part); }

    // Waits until the log holds `part` at least `count` times.
    bool waitForLog(const std::string& part, std::size_t count, std::chrono::steady_clock::duration limit) const
    {
        return waitFor([&] { return countInLog(part) >= count; }, limit);
    }

    pid_t start(const std::string& outputName = "output")
    {
        std::map<std::string, std::string> variables = {
            {"HOME", (scratch.path() / "home").string()},
            {"XDG_CONFIG_HOME", (scratch.path() / "config").string()},
            {"XDG_DATA_HOME", (scratch.path() / "data").string()},
            {"XDG_STATE_HOME", (scratch.path() / "state").string()},
            {"XDG_CACHE_HOME", (scratch.path() / "cache").string()},
            {"TMPDIR", (scratch.path() / "tmp").string()},
        };
        for (const auto& [name, value] : extraEnvironment)
            variables[name] = value;
        const pid_t pid = spawnProgram(executable, variables, (scratch.path() / (outputName + ".txt")).string());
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

    // A database that holds only `targets`, so no example host is added,
    // and the default catalogue with `services` beside it.
    void prepareDatabase(const std::vector<Target>& targets, const std::vector<Service>& services = {})
    {
        std::filesystem::create_directories(dataFolder());
        DatabaseManager db;
        ASSERT_TRUE(db.open(databaseFile().string()));
        ASSERT_TRUE(db.initialize());
        ASSERT_TRUE(db.seedDefaultServices());
        for (const Service& service : services)
            ASSERT_TRUE(db.addService(service));
        for (const Target& target : targets)
            ASSERT_TRUE(db.saveTarget(target));
        db.close();
    }
    void prepareDatabase(const Target& target) { prepareDatabase(std::vector<Target>{target}); }

    static Target loopbackTarget(std::uint16_t httpPort, bool enabled)
    {
        Target target;
        target.hostname = "127.0.0.1";
        target.ipAddress = "127.0.0.1";
        target.enabled = enabled;
        target.services.push_back(makeHttpService("HTTP", httpPort, 200));
        return target;
    }

    // The user's close of the main window: the close box, then a real click
    // on Yes in the quit question (in whatever language it is asked).
    void closeMainWindow(pid_t pid, Window window)
    {
        desktop.askToClose(window);
        answerQuitQuestion(pid, window);
    }

    // A real click on Yes in the quit question that the main window asks,
    // made again when it missed the box while it was still coming up.
    void answerQuitQuestion(pid_t pid, Window window)
    {
        for (int attempt = 0; attempt < 10 && !hasEnded(pid); ++attempt) {
            std::optional<Window> question;
            waitFor(
                [&] {
                    for (const auto& [candidate, title] : desktop.windowsOf(pid))
                        if (candidate != window)
                            question = candidate;
                    return question.has_value() || hasEnded(pid);
                },
                10s);
            if (!question)
                return;
            answerYes(*question);
            if (waitFor([&] { return hasEnded(pid) || desktop.windowsOf(pid).count(*question) == 0; }, 5s))
                return;
        }
    }

    // The program's message boxes are built like one built here: a button
    // lies as far from the middle and the bottom in every box of a kind.
    void clickBoxButton(Window box, int kind, int id)
    {
        const auto [width, height] = desktop.sizeOf(box);
        ui::MessageDialog model(nullptr, "Title", "Go on?", kind);
        const wxWindow* button = model.FindWindow(id);
        ASSERT_NE(button, nullptr);
        const wxRect rect = button->GetRect();
        const wxSize client = model.GetClientSize();
        desktop.click(box, width / 2 + (rect.x + rect.width / 2 - client.x / 2),
                      height - (client.y - (rect.y + rect.height / 2)));
    }
    void answerYes(Window box) { clickBoxButton(box, ui::MessageDialog::Question, wxID_YES); }

    // A window of the process with `title`, once it is on the screen.
    std::optional<Window> waitForDialog(pid_t pid, const std::string& title,
                                        std::chrono::steady_clock::duration limit = 20s)
    {
        return desktop.waitForTitledWindow(pid, title, limit);
    }

    // Repeats `act` until `done` holds, a few seconds at a time: input sent
    // while a window is still coming up can miss it.
    static bool untilTrue(const std::function<void()>& act, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 6; ++attempt) {
            act();
            if (waitFor(done, 4s))
                return true;
        }
        return false;
    }

    // A window that appears straight under the root, such as a popup.
    std::optional<Window> newTopWindow(const std::set<Window>& before)
    {
        for (Window window : desktop.mappedTopWindows())
            if (!before.count(window))
                return window;
        return std::nullopt;
    }

    // Opens the themed choice at `choice` in `dialog` and clicks entry `row`
    // of its list, which shows all `rows` entries in rows of one height.
    void pickFromChoice(Window dialog, wxPoint choice, int row, int rows)
    {
        const auto before = desktop.mappedTopWindows();
        std::optional<Window> list;
        ASSERT_TRUE(untilTrue([&] { desktop.click(dialog, choice.x, choice.y); },
                              [&] { return (list = newTopWindow(before)).has_value(); }))
            << "the list did not open";
        const auto [width, height] = desktop.sizeOf(*list);
        ASSERT_TRUE(untilTrue([&] { desktop.click(*list, width / 2, (2 * row + 1) * height / (2 * rows)); },
                              [&] { return desktop.mappedTopWindows().count(*list) == 0; }))
            << "the list stayed open";
    }

    bool waitUntilGone(pid_t pid, Window window, std::chrono::steady_clock::duration limit = 20s)
    {
        return waitFor([&] { return desktop.windowsOf(pid).count(window) == 0; }, limit);
    }

    void closeAndExpectCleanExit(pid_t pid, Window window)
    {
        closeMainWindow(pid, window);
        const auto status = waitForExit(pid, kStartLimit);
        ASSERT_TRUE(status.has_value()) << "the program did not end after its window was closed";
        EXPECT_EQ(*status, 0) << output();
    }

    ScratchFolder scratch;
    Desktop desktop;
    std::string executable;
    std::vector<pid_t> started;
    // Variables the next start gets on top of the user's folders.
    std::map<std::string, std::string> extraEnvironment;
};

} // namespace testsupport
