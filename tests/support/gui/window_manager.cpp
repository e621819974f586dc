#include "support/gui/window_manager.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "support/gui/gui_environment.h"

extern char** environ;

namespace testsupport {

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

WindowManager::WindowManager(const std::string& program, const std::string& home)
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
    running = pumpUntil([&] { return std::filesystem::exists(ready); });
}

WindowManager::~WindowManager()
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

void moveToWorkspace(wxWindow* topLevel, int index)
{
    auto* widget = static_cast<GtkWidget*>(topLevel->GetHandle());
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (window && GDK_IS_X11_WINDOW(window))
        gdk_x11_window_move_to_desktop(window, static_cast<guint32>(index));
}

} // namespace testsupport
