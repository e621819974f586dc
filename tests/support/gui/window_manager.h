#pragma once

// A real window manager (openbox) on the test's display for the test's
// duration, for what only a managed window does: framing, maximising,
// minimising. Header-only; needs no Xlib of its own.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

inline std::string findOnPath(const std::string& program)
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

// openbox on this process's display; its settings and cache folders in
// `home`, the test's scratch folder. `whileWaiting` runs while it starts.
class WindowManager {
public:
    WindowManager(const std::string& program, const std::string& home,
                  const std::function<void()>& whileWaiting = {})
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
        // A bound on waiting for its start, not a check of speed.
        for (int round = 0; round < 500 && !running; ++round) {
            running = std::filesystem::exists(ready);
            if (!running && whileWaiting)
                whileWaiting();
            if (!running)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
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

} // namespace testsupport
