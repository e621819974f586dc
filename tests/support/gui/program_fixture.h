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
#include <tuple>
#include <utility>
#include <vector>

#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/stdpaths.h>
#include <wx/window.h>

#include "core/database_manager.h"
#include "core/service.h"
#include "core/target.h"
#include "support/core/scratch_folder.h"
#include "support/gui/gui_environment.h"
#include "ui/controls/message_dialog.h"
#include "ui/controls/themed_choice.h"
// Last: Xlib's macros clash with names in the headers above.
#include "support/gui/program_process.h"
#include "support/gui/text_ink.h"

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

    // Saves what the screen shows as `name` in the screenshot folder.
    void saveScreen(const std::string& name) { savePicture(desktop.capture(desktop.root()), name); }

    void savePicture(const Desktop::Picture& picture, const std::string& name)
    {
        if (picture.width <= 0)
            return;
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        wxImage image(picture.width, picture.height);
        unsigned char* data = image.GetData();
        for (std::uint32_t pixel : picture.pixels) {
            *data++ = static_cast<unsigned char>(pixel >> 16);
            *data++ = static_cast<unsigned char>(pixel >> 8);
            *data++ = static_cast<unsigned char>(pixel);
        }
        image.SaveFile(screenshotPath(name), wxBITMAP_TYPE_PNG);
    }

    // Clicks `spot` of `window` until `done` holds: a click that reaches a
    // window still coming up can be lost. False, with the screen saved as
    // `name`, when it never takes.
    bool clickUntil(Window window, wxPoint spot, const std::function<bool()>& done, const std::string& name)
    {
        if (untilTrue([&] { desktop.click(window, spot.x, spot.y); }, done))
            return true;
        saveScreen(name);
        return false;
    }

    // Presses button `id` of the message box until the box is gone.
    bool pressBoxButton(pid_t pid, Window box, int kind, int id, const std::string& name)
    {
        if (untilTrue([&] { clickBoxButton(box, kind, id); },
                      [&] { return desktop.windowsOf(pid).count(box) == 0 || hasEnded(pid); }))
            return true;
        saveScreen(name);
        return false;
    }

    // Picks entry `row` of the themed choice centred at `choice` in
    // `dialog`, whose list shows all `rows` entries: opens the list, waits
    // until it is drawn at its final size, clicks the row and waits until
    // the closed choice shows that entry's text as the list drew it. Picks
    // again when it does not; fails with the screen saved when it never does.
    void pickFromChoice(Window dialog, wxPoint choice, int row, int rows)
    {
        constexpr int kAttempts = 4;
        const std::string name = "pick-from-choice-row-" + std::to_string(row);
        std::string missed = "the list did not open";
        std::optional<Window> list;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (!list || !desktop.mappedTopWindows().count(*list)) {
                const auto before = desktop.mappedTopWindows();
                list.reset();
                if (!untilTrue([&] { desktop.click(dialog, choice.x, choice.y); },
                               [&] { return (list = newTopWindow(before)).has_value(); })) {
                    missed = "the list did not open";
                    continue;
                }
            }
            const std::optional<ChoiceList> shown = waitForChoiceList(*list, rows, row);
            if (!shown) {
                missed = "the list was never drawn whole at the size of its entries";
                continue;
            }
            const TextInk wanted = shown->rowInk(row);
            desktop.click(*list, shown->width / 2, shown->rowMiddle(row));
            if (!waitFor([&] { return desktop.mappedTopWindows().count(*list) == 0; }, 4s)) {
                missed = "the list stayed open";
                continue;
            }
            const auto shows = [&] {
                const auto area = closedChoiceArea(dialog, choice, *shown);
                return area && sameText(textInk(desktop.capture(dialog), area->x, area->y, area->width, area->height),
                                        wanted);
            };
            if (waitFor(shows, 5s))
                return;
            missed = "the choice shows another entry";
        }
        saveScreen(name);
        FAIL() << "entry " << row << " of " << rows << " could not be picked in " << kAttempts
               << " attempts: " << missed << " (screen saved as " << name << ".png)";
    }

    // A choice's open list as the screen shows it.
    struct ChoiceList {
        int left = 0, top = 0; // on the screen
        int width = 0, height = 0;
        int border = 0;
        Desktop::Picture picture;

        int rowMiddle(int row) const { return border + row * kRowHeight + kRowHeight / 2; }
        // The row's text, clear of the row's edges and of the room a scroll
        // bar or the closed choice's button takes on the right.
        TextInk rowInk(int row) const
        {
            return textInk(picture, border + 1, border + row * kRowHeight + 1, width - 2 * border - kButtonRoom,
                           kRowHeight - 2);
        }
    };
    static constexpr int kRowHeight = ui::ThemedChoice::kRowHeightDip;
    static constexpr int kButtonRoom = 2 * ui::ThemedChoice::kRowHeightDip;

    // The list once it is mapped with room for exactly `rows` rows (and a
    // thin border), shows text in row `row` and looks the same twice in a
    // row: laid out and drawn.
    std::optional<ChoiceList> waitForChoiceList(Window list, int rows, int row)
    {
        ChoiceList last;
        std::optional<ChoiceList> settled;
        waitFor(
            [&] {
                ChoiceList now;
                std::tie(now.width, now.height) = desktop.sizeOf(list);
                const auto origin = desktop.screenPoint(list, 0, 0);
                const int spare = now.height - rows * kRowHeight;
                if (!origin || spare < 0 || spare > 8 || spare % 2 != 0)
                    return false;
                std::tie(now.left, now.top) = *origin;
                now.border = spare / 2;
                now.picture = desktop.capture(desktop.root(), now.left, now.top, now.width, now.height);
                const bool same = now.picture.width > 0 && now.width == last.width && now.height == last.height &&
                                  now.left == last.left && now.top == last.top && now.picture.pixels == last.picture.pixels;
                last = std::move(now);
                if (same && !last.rowInk(row).empty())
                    settled = last;
                return settled.has_value();
            },
            10s);
        if (!settled)
            savePicture(last.picture, "choice-list-last-look");
        return settled;
    }

    // Where the closed choice's text lies in `dialog`: the list hangs below
    // (or above) the choice at its left edge, and `choice` is its centre.
    std::optional<wxRect> closedChoiceArea(Window dialog, wxPoint choice, const ChoiceList& list)
    {
        const auto centre = desktop.screenPoint(dialog, choice.x, choice.y);
        const auto origin = desktop.screenPoint(dialog, 0, 0);
        if (!centre || !origin)
            return std::nullopt;
        const int top = list.top >= centre->second ? 2 * centre->second - list.top : list.top + list.height;
        const int bottom = 2 * centre->second - top;
        const int width = std::min(list.width, 2 * (centre->first - list.left));
        // Clear of the control's edges, where the dialog's own colours begin.
        constexpr int kMargin = 3;
        return wxRect(list.left - origin->first + kMargin, std::min(top, bottom) - origin->second + kMargin,
                      width - kButtonRoom - kMargin, std::abs(bottom - top) - 2 * kMargin);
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
