/*
 * Plays an alarm sound by running an external player program, and falls back to the bell. play()
 * starts a run and arms a timer for it; whichever comes first, the exit callback or the time
 * limit, settles the result and frees the player for the next alarm. Callbacks hold the shared
 * state weakly and their own run strongly, so they may fire after the player object is gone. The
 * flags of a run decide which callback may still act and whether its process id may still be
 * signalled.
 */
#include "platform/alarm_player.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <thread>
#include <utility>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/sound.h>
#include <wx/timer.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include "core/logger.h"

namespace platform {

namespace {

// Deletes itself when the program ends, after telling its owner; the owner
// may be gone by then, so the callback holds only what it needs. An end seen
// while wxExecute is still starting it leaves the deleting to the starter.
class PlayerProcess : public wxProcess {
public:
    explicit PlayerProcess(std::function<void(int)> onExit) : onExit_(std::move(onExit)) {}

    void OnTerminate(int /*pid*/, int status) override
    {
        ended = true;
        // Moved to a local first, because the delete below destroys the member before the callback
        // is run.
        const auto onExit = std::move(onExit_);
        if (!starting)
            delete this;
        if (onExit)
            onExit(status);
    }

    bool starting = true;
    bool ended = false;

private:
    std::function<void(int)> onExit_;
};

// Runs its action once; kept by the output until it has run.
class OneShot : public wxTimer {
public:
    explicit OneShot(std::function<void()> action) : action_(std::move(action)) {}
    ~OneShot() override { Stop(); }

    void Notify() override
    {
        // The member is emptied before the call, so a second notification finds nothing to run.
        if (const auto action = std::exchange(action_, {}))
            action();
        done = true;  // only now: the action may have scheduled another
    }

    bool done = false;

private:
    std::function<void()> action_;
};

class SystemAlarmOutput : public AlarmOutput {
public:
    wxString findPlayer() override
    {
        wxString path;
        wxGetEnv("PATH", &path);
        return findExecutable({"pw-play", "paplay", "aplay"}, path);
    }

    long start(const std::vector<wxString>& argv, std::function<void(int)> onExit) override
    {
        if (argv.empty())
            return 0;
        std::vector<const wchar_t*> args;
        args.reserve(argv.size() + 1);
        for (const wxString& arg : argv)
            args.push_back(arg.wc_str());
        // wxExecute takes no count; the null pointer marks the end of the arguments.
        args.push_back(nullptr);
        auto* process = new PlayerProcess(std::move(onExit));
        long pid = 0;
        {
            // A start failure goes through the toolkit's error log (a dialog).
            wxLogNull quiet;
            pid = wxExecute(args.data(), wxEXEC_ASYNC, process);
        }
        // Cleared only once wxExecute has returned. Up to here OnTerminate leaves the object
        // alone, so it can be read and, after a failed start or an early end, deleted below; from
        // here on it deletes itself.
        process->starting = false;
        const bool ended = process->ended;
        if (pid <= 0 || ended)
            delete process;
        return pid > 0 ? pid : 0;
    }

    void sendSignal(long pid, int signal) override
    {
        // To kill(), 0 means the caller's whole process group and a negative id means another
        // group or every process.
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), signal);
    }

    bool waitForEnd(long pid, std::chrono::milliseconds limit) override
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            // WNOHANG makes this a poll, repeated every 5 ms, so the limit holds even when the
            // process never ends. At least one check is made, whatever the limit.
            const pid_t done = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
            // ECHILD: the toolkit has collected it already.
            if (done == static_cast<pid_t>(pid) || (done < 0 && errno == ECHILD))
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void after(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        // Finished timers are cleared here, not in Notify, where a timer would destroy itself
        // while running. One whose action calls after() is not done yet and so survives this
        // sweep.
        timers.remove_if([](const std::unique_ptr<OneShot>& timer) { return timer->done; });
        timers.push_back(std::make_unique<OneShot>(std::move(action)));
        timers.back()->StartOnce(static_cast<int>(std::max<std::chrono::milliseconds::rep>(delay.count(), 1)));
    }

    void beep() override { wxBell(); }

private:
    std::list<std::unique_ptr<OneShot>> timers;
};

} // namespace

std::unique_ptr<AlarmOutput> makeSystemAlarmOutput()
{
    return std::make_unique<SystemAlarmOutput>();
}

wxString findExecutable(const std::vector<wxString>& names, const wxString& searchPath)
{
    const wxArrayString folders = wxStringTokenize(searchPath, ":", wxTOKEN_STRTOK);
    // Names are the outer loop, so preference beats folder order: with "/a:/b", pw-play only in /b
    // and aplay in /a, the result is /b/pw-play.
    for (const wxString& name : names) {
        for (const wxString& folder : folders) {
            const wxFileName candidate(folder, name);
            if (!candidate.IsAbsolute())
                continue;  // a relative PATH entry would depend on the working folder
            if (candidate.FileExists() && candidate.IsFileExecutable())
                return candidate.GetFullPath();
        }
    }
    return {};
}

AlarmPlayer::AlarmPlayer(std::unique_ptr<AlarmOutput> output) : shared_(std::make_shared<Shared>())
{
    shared_->output = std::move(output);
}

AlarmPlayer::~AlarmPlayer() = default;

void AlarmPlayer::load(const wxString& path)
{
    if (loadTried_)
        return;
    // Set before any check, so an empty path or a rejected file uses up the single attempt too.
    loadTried_ = true;
    if (path.empty())
        return;
    bool valid = false;
    {
        // A rejected file is reported through the toolkit's log (a dialog).
        wxLogNull quiet;
        wxSound sound;
        valid = sound.Create(path);
    }
    if (!valid) {
        gLogger.log(LogLevels::Warn, "alarm sound could not be loaded: %s", path.utf8_str().data());
        return;
    }
    soundPath_ = path;
    shared_->playerPath = shared_->output->findPlayer();
}

void AlarmPlayer::play()
{
    Shared& shared = *shared_;
    if (shared.playing)
        return;
    if (soundPath_.empty() || shared.playerPath.empty()) {
        shared.output->beep();
        return;
    }
    std::vector<wxString> argv{shared.playerPath};
    if (wxFileName(shared.playerPath).GetFullName() == "aplay")
        argv.push_back("-q");
    argv.push_back(soundPath_);
    // A strong pointer here would form a cycle: the shared state owns the output, whose pending
    // timers own these callbacks.
    std::weak_ptr<Shared> weak = shared_;
    auto run = std::make_shared<Run>();
    // Set first: the player may end before start() returns.
    shared.playing = true;
    // Only ended runs leave the list; one past its time limit stays until its exit is reported, so
    // stop() can still find it.
    std::erase_if(shared.runs, [](const std::shared_ptr<Run>& earlier) { return earlier->ended; });
    run->pid = shared.output->start(argv, [weak, run](int status) {
        run->ended = true;
        const auto alive = weak.lock();
        // After a time limit a newer run may already be playing, and a late exit of the old one
        // must not clear its flag.
        if (!alive || run->timedOut || run->stopped)
            return;  // gone, counted as failed already, or stopped
        alive->playing = false;
        if (status != 0)
            alive->output->beep();  // the player ran but could not play
    });
    // The exit callback is not run after a failed start, so the flag has to be cleared here or no
    // later alarm would play.
    if (run->pid <= 0) {
        shared.playing = false;
        shared.output->beep();
        return;
    }
    if (!run->ended) {
        shared.runs.push_back(run);
        shared.output->after(kPlayerTimeLimit, [weak, run] { endAtTimeLimit(weak, run); });
    }
}

void AlarmPlayer::stop()
{
    Shared& shared = *shared_;
    std::vector<std::shared_ptr<Run>> running;
    for (const auto& run : std::exchange(shared.runs, {}))
        if (!run->ended)
            running.push_back(run);
    // Every player gets SIGTERM before the first wait, so they shut down side by side and not one
    // grace period after another.
    for (const auto& run : running)
        shared.output->sendSignal(run->pid, SIGTERM);
    for (const auto& run : running) {
        if (!shared.output->waitForEnd(run->pid, kStopGrace)) {
            shared.output->sendSignal(run->pid, SIGKILL);
            shared.output->waitForEnd(run->pid, kStopGrace);
        }
        // Once collected, the process id may be given to another process; this flag keeps timers
        // still pending for the run from signalling it.
        run->ended = true;
        run->stopped = true;
    }
    shared.playing = false;
}

void AlarmPlayer::endAtTimeLimit(const std::weak_ptr<Shared>& weak, const std::shared_ptr<Run>& run)
{
    const auto alive = weak.lock();
    if (!alive || run->ended)
        return;
    // Set before the signal: the exit that SIGTERM causes usually has a nonzero status and would
    // otherwise ring the bell a second time.
    run->timedOut = true;
    alive->output->sendSignal(run->pid, SIGTERM);
    alive->playing = false;
    alive->output->beep();
    if (!alive->hangReported) {
        alive->hangReported = true;
        gLogger.log(LogLevels::Warn, "alarm sound: %s was still running after %lld s and was stopped",
                    alive->playerPath.utf8_str().data(),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kPlayerTimeLimit).count()));
    }
    // A player that ignores SIGTERM at 10 s gets SIGKILL at 12 s. The run is checked again then,
    // since it may have ended in between.
    alive->output->after(kKillGrace, [weak, run] {
        const auto stillAlive = weak.lock();
        if (stillAlive && !run->ended)
            stillAlive->output->sendSignal(run->pid, SIGKILL);
    });
}

} // namespace platform
