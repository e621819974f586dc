#include "platform/alarm_player.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/sound.h>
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

class SystemAlarmOutput : public AlarmOutput {
public:
    wxString findPlayer() override
    {
        wxString path;
        wxGetEnv("PATH", &path);
        return findExecutable({"pw-play", "paplay", "aplay"}, path);
    }

    bool start(const std::vector<wxString>& argv, std::function<void(int)> onExit) override
    {
        if (argv.empty())
            return false;
        std::vector<const wchar_t*> args;
        args.reserve(argv.size() + 1);
        for (const wxString& arg : argv)
            args.push_back(arg.wc_str());
        args.push_back(nullptr);
        auto* process = new PlayerProcess(std::move(onExit));
        long pid = 0;
        {
            // A start failure goes through the toolkit's error log (a dialog).
            wxLogNull quiet;
            pid = wxExecute(args.data(), wxEXEC_ASYNC, process);
        }
        process->starting = false;
        const bool ended = process->ended;
        if (pid <= 0 || ended)
            delete process;
        return pid > 0 || ended;
    }

    void beep() override { wxBell(); }
};

} // namespace

std::unique_ptr<AlarmOutput> makeSystemAlarmOutput()
{
    return std::make_unique<SystemAlarmOutput>();
}

wxString findExecutable(const std::vector<wxString>& names, const wxString& searchPath)
{
    const wxArrayString folders = wxStringTokenize(searchPath, ":", wxTOKEN_STRTOK);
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
    playerPath_ = shared_->output->findPlayer();
}

void AlarmPlayer::play()
{
    Shared& shared = *shared_;
    if (shared.playing)
        return;
    if (soundPath_.empty() || playerPath_.empty()) {
        shared.output->beep();
        return;
    }
    std::vector<wxString> argv{playerPath_};
    if (wxFileName(playerPath_).GetFullName() == "aplay")
        argv.push_back("-q");
    argv.push_back(soundPath_);
    std::weak_ptr<Shared> weak = shared_;
    // Set first: the player may end before start() returns.
    shared.playing = true;
    const bool started = shared.output->start(argv, [weak](int status) {
        const auto alive = weak.lock();
        if (!alive)
            return;
        alive->playing = false;
        if (status != 0)
            alive->output->beep();  // the player ran but could not play
    });
    if (!started) {
        shared.playing = false;
        shared.output->beep();
    }
}

} // namespace platform
