#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

namespace platform {

// What the alarm player needs of the system: an audio player program run in
// the background, a way to end it, a one-shot timer, and the bell.
class AlarmOutput {
public:
    virtual ~AlarmOutput() = default;
    // The full path of the audio player to use, empty when there is none.
    virtual wxString findPlayer() = 0;
    // Starts `argv` (no shell) without waiting for it. `onExit` gets the exit
    // status when it ends, on the GUI thread (possibly before start returns),
    // and is never run when the start failed. The process id, or 0 when it
    // could not start.
    virtual long start(const std::vector<wxString>& argv, std::function<void(int status)> onExit) = 0;
    // Sends `signal` to a process that start() gave and whose end has not
    // been reported yet (so its id cannot belong to another process).
    virtual void sendSignal(long pid, int signal) = 0;
    // Waits up to `limit` for a process that start() gave to end, and
    // collects it; true once it has ended. Its onExit is then never run.
    virtual bool waitForEnd(long pid, std::chrono::milliseconds limit) = 0;
    // Runs `action` once on the GUI thread `delay` from now, unless the
    // output is destroyed first.
    virtual void after(std::chrono::milliseconds delay, std::function<void()> action) = 0;
    virtual void beep() = 0;
};

// The system's form: the first of pw-play, paplay and aplay on PATH, started
// through wxExecute, ended with kill and collected with waitpid, timed with
// wxTimer, and wxBell.
std::unique_ptr<AlarmOutput> makeSystemAlarmOutput();

// The first of `names`, in that order of preference, that is an executable
// file in one of the folders of `searchPath` (a PATH value). Empty when none.
wxString findExecutable(const std::vector<wxString>& names, const wxString& searchPath);

// Plays the alarm sound file through an audio player, one at a time, and
// rings the bell where it cannot. wxSound itself has only the OSS backend
// here: it accepts a file and plays nothing, so it serves only to check that
// the file is a WAV the program can play.
class AlarmPlayer {
public:
    explicit AlarmPlayer(std::unique_ptr<AlarmOutput> output);
    ~AlarmPlayer();
    AlarmPlayer(const AlarmPlayer&) = delete;
    AlarmPlayer& operator=(const AlarmPlayer&) = delete;

    // Checks the WAV at `path` once for the player's life; later calls change
    // nothing. An empty path (no file) is not logged; a file that is not a
    // playable WAV gives one WARN line.
    void load(const wxString& path);
    bool loadTried() const { return loadTried_; }
    bool hasSound() const { return !soundPath_.empty(); }

    // Starts the sound in the background. While an earlier sound still plays
    // it does nothing; without a sound or a player, or when the player does
    // not start or fails, it rings the bell. Our tone lasts under a second:
    // a player still running kPlayerTimeLimit after its start (a device held
    // by another program, a stalled sound server) is ended with SIGTERM, and
    // kKillGrace later with SIGKILL, and counts as a failed play (the bell,
    // a WARN line naming the player the first time), so the next alarm can
    // start a new one.
    void play();
    bool isPlaying() const { return shared_->playing; }

    // Ends every player still running, the one of a time limit whose SIGKILL
    // is still to come included: SIGTERM, SIGKILL kStopGrace later to one
    // that ignores it, and waits for each to end. For the program's exit:
    // its timers would die with it and leave the player holding the device.
    void stop();

    static constexpr std::chrono::milliseconds kPlayerTimeLimit{10000};
    static constexpr std::chrono::milliseconds kKillGrace{2000};
    static constexpr std::chrono::milliseconds kStopGrace{300};

private:
    // One start of the player, shared with its exit callback and timers.
    struct Run {
        long pid = 0;
        bool ended = false;     // its exit was reported
        bool timedOut = false;  // counted as failed at its time limit
        bool stopped = false;   // ended and collected by stop()
    };
    // Shared with the callbacks, which may run after the player is gone.
    struct Shared {
        std::unique_ptr<AlarmOutput> output;
        wxString playerPath;
        bool playing = false;
        // The program has one alarm player, so this is once per process.
        bool hangReported = false;
        // Started and not known to have ended.
        std::vector<std::shared_ptr<Run>> runs;
    };

    static void endAtTimeLimit(const std::weak_ptr<Shared>& weak, const std::shared_ptr<Run>& run);

    std::shared_ptr<Shared> shared_;
    wxString soundPath_;  // empty = no playable sound
    bool loadTried_ = false;
};

} // namespace platform
