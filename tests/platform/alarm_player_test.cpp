/*
 * Drives platform::AlarmPlayer against a fake of the system, so that its programs, signals, timers
 * and bell are only records. The fake writes each request into a Log shared with the fixture,
 * together with the exit callbacks and timer actions the player handed over. A test calls play(),
 * then ends a program with running[i](code) or lets time pass with timers[i].action(), and
 * compares the recorded starts, signals, waits and beeps. The log outlives the player, so
 * callbacks can also run after it is gone. The last test leaves the player out and searches real
 * files in a scratch folder.
 */
#include "platform/alarm_player.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <utility>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/resource_paths.h"
#include "support/core/outage_test_data.h"
#include "support/core/scratch_folder.h"

namespace {

// Records what the player asked of the system; the test ends programs and
// runs the timers.
struct FakeOutput : platform::AlarmOutput {
    struct Timer {
        std::chrono::milliseconds delay;
        std::function<void()> action;
    };
    // Kept apart from FakeOutput because the player owns the fake and destroys it; the test must
    // still be able to read the records afterwards.
    struct Log {
        std::vector<std::vector<wxString>> starts;
        // Entries are not removed when a program ends, so index i belongs to pid 101 + i for the
        // whole life of the log.
        std::vector<std::function<void(int)>> running;
        std::vector<std::pair<long, int>> signals;
        std::vector<std::pair<long, std::chrono::milliseconds>> waits;
        // Players that ignore SIGTERM: only SIGKILL ends them.
        std::set<long> ignoreTerm;
        std::vector<Timer> timers;
        int beeps = 0;
        bool startWorks = true;
        wxString player = "/usr/bin/pw-play";
    };

    explicit FakeOutput(std::shared_ptr<Log> log) : log(std::move(log)) {}
    wxString findPlayer() override { return log->player; }
    // A failed start returns 0 as its pid. The attempt still shows in starts, but its callback is
    // dropped and no pid is used up, so starts can be longer than running.
    long start(const std::vector<wxString>& argv, std::function<void(int)> onExit) override
    {
        log->starts.push_back(argv);
        if (!log->startWorks)
            return 0;
        log->running.push_back(std::move(onExit));
        return 100 + static_cast<long>(log->running.size());  // the first player is 101
    }
    void sendSignal(long pid, int signal) override { log->signals.emplace_back(pid, signal); }
    // Ended once the last signal sent to it is one it does not ignore.
    bool waitForEnd(long pid, std::chrono::milliseconds limit) override
    {
        // Answers at once and only notes the limit. The search runs from the newest signal back,
        // so the last one sent to this pid decides: with 101 in ignoreTerm, SIGTERM alone gives
        // false, and SIGTERM followed by SIGKILL gives true.
        log->waits.emplace_back(pid, limit);
        for (auto it = log->signals.rbegin(); it != log->signals.rend(); ++it)
            if (it->first == pid)
                return it->second == SIGKILL || !log->ignoreTerm.count(pid);
        // A program that was sent no signal counts as still running.
        return false;
    }
    // Nothing fires by itself: the action waits here until a test calls it, which makes a limit of
    // 10 s cost no time.
    void after(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        log->timers.push_back({delay, std::move(action)});
    }
    void beep() override { ++log->beeps; }

    std::shared_ptr<Log> log;
};

testsupport::WarnLines& logged()
{
    return testsupport::loggedWarnings();
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a test loads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A canonical PCM WAV: "fmt " of 16 bytes, then "data".
std::string canonicalWav()
{
    // Shifting gives the low byte first whatever the byte order of the host: 8000 is 0x1F40 and
    // becomes 40 1F 00 00.
    auto le32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // 800 bytes are 400 samples of 16 bits, or 50 ms of silence at 8000 samples a second.
    const std::string samples(800, '\0');
    // The RIFF length leaves out its own 8 bytes: 4 for "WAVE", 24 for the "fmt " chunk, 8 for the
    // "data" header and 800 of samples make 836, in a file of 844 bytes. The byte rate of 16000 is
    // 8000 samples of 2 bytes on one channel.
    return "RIFF" + le32(36 + samples.size()) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) +
           le32(16000) + le16(2) + le16(16) + "data" + le32(samples.size()) + samples;
}

class AlarmPlayerTest : public testing::Test {
protected:
    // The warnings are counted exactly, so lines left by an earlier test would spoil the result.
    void SetUp() override { logged().lines.clear(); }

    // The fake takes the log that is current at this call. A test that replaces log must do so
    // before it asks for a player, or the records go to the old one. An empty name loads an empty
    // path, which stands for no sound file.
    std::unique_ptr<platform::AlarmPlayer> player(const std::string& fileName)
    {
        auto p = std::make_unique<platform::AlarmPlayer>(std::make_unique<FakeOutput>(log));
        p->load(fileName.empty() ? wxString() : wxString::FromUTF8(scratch.file(fileName)));
        return p;
    }

    testsupport::ScratchFolder scratch;
    // Replacing this with a new Log starts a case afresh: no records, and pids that count from 101
    // again.
    std::shared_ptr<FakeOutput::Log> log = std::make_shared<FakeOutput::Log>();
};

} // namespace

// Having no file is an ordinary state, so it rings at each alarm without a warning, unlike a file
// that is there but cannot be loaded.
TEST_F(AlarmPlayerTest, MissingFileBeepsWithoutALogLine)
{
    auto p = player("");
    for (int i = 0; i < 3; ++i)
        p->play();
    EXPECT_EQ(log->beeps, 3);
    EXPECT_TRUE(log->starts.empty());
    EXPECT_TRUE(logged().lines.empty());
}

TEST_F(AlarmPlayerTest, InvalidFileWarnsOnceAndBeepsAtEveryAlarm)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string extended = canonicalWav();
    // Byte 16 is the low byte of the chunk's length, after "RIFF", the RIFF length, "WAVE" and
    // "fmt " with 4 bytes each.
    extended[16] = 18;  // a "fmt " chunk of 18 bytes: valid RIFF, but not the canonical form
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"not a WAV", "just some text, not a sound"},
        {"truncated header", canonicalWav().substr(0, 20)},
        {"non-canonical fmt chunk", extended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each case has to clear the warnings itself.
        logged().lines.clear();
        log = std::make_shared<FakeOutput::Log>();
        writeBytes(scratch.file("alarm.wav"), c.bytes);
        auto p = player("alarm.wav");
        p->load(wxString::FromUTF8(scratch.file("alarm.wav")));  // a second load is not tried
        p->play();
        p->play();
        EXPECT_FALSE(p->hasSound());
        EXPECT_EQ(log->beeps, 2);
        EXPECT_TRUE(log->starts.empty());
        // Fatal, because the next line reads element 0.
        ASSERT_EQ(logged().lines.size(), 1u);
        EXPECT_EQ(logged().lines[0], "alarm sound could not be loaded: " + scratch.file("alarm.wav"));
    }
}

TEST_F(AlarmPlayerTest, ValidFileRunsThePlayerOneAtATime)
{
    writeBytes(scratch.file("alarm.wav"), canonicalWav());
    auto p = player("alarm.wav");
    ASSERT_TRUE(p->hasSound());
    p->play();
    ASSERT_EQ(log->starts.size(), 1u);
    // The whole command line is compared: pw-play gets the file and no option.
    const std::vector<wxString> argv{"/usr/bin/pw-play", wxString::FromUTF8(scratch.file("alarm.wav"))};
    EXPECT_EQ(log->starts[0], argv);
    EXPECT_TRUE(p->isPlaying());

    // An alarm storm while it plays starts nothing and rings nothing.
    for (int i = 0; i < 100; ++i)
        p->play();
    EXPECT_EQ(log->starts.size(), 1u);
    EXPECT_EQ(log->beeps, 0);

    // Exit code 0 reports a play that went well, which rings nothing and lets the next alarm start
    // a program.
    log->running[0](0);
    EXPECT_FALSE(p->isPlaying());
    p->play();
    EXPECT_EQ(log->starts.size(), 2u);
    EXPECT_EQ(log->beeps, 0);
    EXPECT_TRUE(logged().lines.empty());
}

TEST_F(AlarmPlayerTest, BellWhenThePlayerCannotPlay)
{
    writeBytes(scratch.file("alarm.wav"), canonicalWav());
    {
        SCOPED_TRACE("no player installed");
        // The sound file is valid here; only the search for a program comes back empty, and that
        // is enough to ring at both alarms.
        log->player.clear();
        auto p = player("alarm.wav");
        p->play();
        p->play();
        EXPECT_TRUE(log->starts.empty());
        EXPECT_EQ(log->beeps, 2);
    }
    {
        SCOPED_TRACE("the player does not start");
        log = std::make_shared<FakeOutput::Log>();
        log->startWorks = false;
        auto p = player("alarm.wav");
        p->play();
        EXPECT_FALSE(p->isPlaying());
        p->play();
        EXPECT_EQ(log->starts.size(), 2u) << "a failed start leaves nothing running";
        EXPECT_EQ(log->beeps, 2);
    }
    {
        SCOPED_TRACE("the player fails");
        log = std::make_shared<FakeOutput::Log>();
        auto p = player("alarm.wav");
        p->play();
        // The bell comes only now, with the non-zero exit code, since the start itself had worked.
        log->running[0](1);
        EXPECT_EQ(log->beeps, 1);
        EXPECT_FALSE(p->isPlaying());
    }
}

// A player that never ends (an aplay blocked on a busy device, a stalled
// sound server) must not silence every later alarm: at its time limit it is
// sent SIGTERM, then SIGKILL, counts as a failed play, and the next alarm
// starts a new one. One WARN line for the process, naming the player.
TEST_F(AlarmPlayerTest, PlayerStillRunningAtItsTimeLimitIsEndedAndTheNextAlarmPlays)
{
    using std::chrono::milliseconds;
    using Signals = std::vector<std::pair<long, int>>;
    writeBytes(scratch.file("alarm.wav"), canonicalWav());
    auto p = player("alarm.wav");
    // Timers are numbered in the order they were asked for and stay in the list: 0 is the limit of
    // 101, 1 its SIGKILL, 2 the limit of 102, 3 its SIGKILL and 4 the limit of 103.
    const auto fire = [&](std::size_t timer, milliseconds delay) {
        ASSERT_GT(log->timers.size(), timer);
        EXPECT_EQ(log->timers[timer].delay, delay);
        log->timers[timer].action();
    };

    p->play();  // player 101, which hangs
    p->play();  // within its limit: nothing more
    EXPECT_EQ(log->starts.size(), 1u);
    fire(0, milliseconds(10000));
    EXPECT_EQ(log->signals, (Signals{{101, SIGTERM}}));
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(log->beeps, 1) << "a failed play rings the bell";
    ASSERT_EQ(logged().lines.size(), 1u);
    EXPECT_EQ(logged().lines[0], "alarm sound: /usr/bin/pw-play was still running after 10 s and was stopped");

    p->play();  // player 102, while 101 is still going
    // 101 stopped counting as the current player at its time limit, so this alarm starts 102
    // although 101 has not ended.
    EXPECT_EQ(log->starts.size(), 2u);
    EXPECT_TRUE(p->isPlaying());
    fire(1, milliseconds(2000));  // 101 ignored SIGTERM
    EXPECT_EQ(log->signals, (Signals{{101, SIGTERM}, {101, SIGKILL}}));
    // 128 plus the signal number, here 137, is the shell's way of reporting a death by signal. The
    // code is non-zero, yet 101 has already rung for its failure and must not ring twice.
    log->running[0](128 + SIGKILL);  // its end neither rings nor frees the new player
    EXPECT_EQ(log->beeps, 1);
    EXPECT_TRUE(p->isPlaying());

    fire(2, milliseconds(10000));  // 102 hangs too
    // The end is reported before timer 3 fires, so that timer must find nothing left to kill; a
    // signal sent then could hit another process that was given the same pid.
    log->running[1](128 + SIGTERM);  // and ends on SIGTERM: no SIGKILL after it
    fire(3, milliseconds(2000));
    EXPECT_EQ(log->signals, (Signals{{101, SIGTERM}, {101, SIGKILL}, {102, SIGTERM}}));
    EXPECT_EQ(log->beeps, 2);
    EXPECT_EQ(logged().lines.size(), 1u) << "one WARN line per process";

    p->play();  // 103 ends in time: its limit changes nothing
    log->running[2](0);
    fire(4, milliseconds(10000));
    EXPECT_EQ(log->signals.size(), 3u);
    EXPECT_EQ(log->beeps, 2);
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(AlarmPlayerTest, PlayerThatEndsAfterItsOwnerIsHarmless)
{
    writeBytes(scratch.file("alarm.wav"), canonicalWav());
    auto p = player("alarm.wav");
    p->play();
    // Destroys the fake along with the player, while the log keeps both callbacks. They must
    // notice that their owner is gone: with a living player, the exit code 1 below would ring the
    // bell.
    p.reset();
    ASSERT_EQ(log->running.size(), 1u);
    ASSERT_EQ(log->timers.size(), 1u);
    log->timers[0].action();  // its time limit too
    log->running[0](1);
    EXPECT_EQ(log->beeps, 0);
    EXPECT_TRUE(log->signals.empty());
}

// At exit the player's timers die with it: every player still running is
// ended there and then, and collected, so none keeps the audio device.
TEST_F(AlarmPlayerTest, StopEndsEveryPlayerStillRunning)
{
    using std::chrono::milliseconds;
    using Signals = std::vector<std::pair<long, int>>;
    using Waits = std::vector<std::pair<long, milliseconds>>;
    const milliseconds grace = platform::AlarmPlayer::kStopGrace;
    writeBytes(scratch.file("alarm.wav"), canonicalWav());
    struct Case {
        const char* name;
        std::function<void(platform::AlarmPlayer&, FakeOutput::Log&)> before;
        // Everything sent in the case, including signals that before() caused ahead of stop().
        Signals signals;
        Waits waits;
    };
    const std::vector<Case> cases = {
        {"nothing plays", [](platform::AlarmPlayer&, FakeOutput::Log&) {}, {}, {}},
        {"the player ended by itself",
         [](platform::AlarmPlayer& p, FakeOutput::Log& log) {
             p.play();
             // Takes the callback out before calling it, so the loop over late reports below skips
             // this program, whose end is already known.
             std::exchange(log.running[0], nullptr)(0);
         },
         {},
         {}},
        {"the player ends on SIGTERM", [](platform::AlarmPlayer& p, FakeOutput::Log&) { p.play(); },
         {{101, SIGTERM}},
         {{101, grace}}},
        {"the player ignores SIGTERM",
         [](platform::AlarmPlayer& p, FakeOutput::Log& log) {
             // Read only when the fake is asked to wait: the first wait fails, SIGKILL follows,
             // and the second wait succeeds.
             log.ignoreTerm.insert(101);
             p.play();
         },
         {{101, SIGTERM}, {101, SIGKILL}},
         {{101, grace}, {101, grace}}},
        // 101 hung, had its SIGTERM at its time limit and waits for its
        // SIGKILL; 102 plays.
        {"one past its time limit and one playing",
         [](platform::AlarmPlayer& p, FakeOutput::Log& log) {
             // The first SIGTERM to 101 comes from its timer. Then stop() sends SIGTERM to both
             // before it waits for either, so that 102 can end while 101 is waited for. The wait
             // for 101 fails, it gets SIGKILL and a second wait, and only then is 102 collected.
             log.ignoreTerm.insert(101);
             p.play();
             log.timers[0].action();
             p.play();
         },
         {{101, SIGTERM}, {101, SIGTERM}, {102, SIGTERM}, {101, SIGKILL}},
         {{101, grace}, {101, grace}, {102, grace}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log = std::make_shared<FakeOutput::Log>();
        auto p = player("alarm.wav");
        c.before(*p, *log);
        // Taken before stop() because a case may have rung already: the time limit of 101 in the
        // last one leaves 1 here.
        const int beeps = log->beeps;
        p->stop();
        EXPECT_EQ(log->signals, c.signals);
        EXPECT_EQ(log->waits, c.waits);
        EXPECT_FALSE(p->isPlaying());
        // A later report of an end that was collected, and the timers that
        // were still due, change nothing.
        const std::size_t signalled = log->signals.size();
        // An emptied entry must be skipped, since calling an empty std::function throws.
        for (auto& onExit : log->running)
            if (onExit)
                onExit(128 + SIGTERM);
        for (auto& timer : log->timers)
            if (timer.action)
                timer.action();
        EXPECT_EQ(log->signals.size(), signalled);
        EXPECT_EQ(log->beeps, beeps);
        p->stop();
        EXPECT_EQ(log->signals.size(), signalled) << "a second stop sends nothing";
    }
}

TEST_F(AlarmPlayerTest, AplayIsToldToBeQuiet)
{
    writeBytes(scratch.file("alarm.wav"), canonicalWav());
    log->player = "/usr/bin/aplay";
    auto p = player("alarm.wav");
    p->play();
    ASSERT_EQ(log->starts.size(), 1u);
    // The option goes ahead of the file, and the program is recognised although it is given with
    // its full path.
    const std::vector<wxString> argv{"/usr/bin/aplay", "-q", wxString::FromUTF8(scratch.file("alarm.wav"))};
    EXPECT_EQ(log->starts[0], argv);
}

// The tone the build generates is one the toolkit accepts.
TEST_F(AlarmPlayerTest, GeneratedAlarmToneLoads)
{
    const wxFileName tone = assetPath("sounds", "alarm.wav");
    ASSERT_TRUE(tone.FileExists()) << tone.GetFullPath();
    // Built without the fixture's helper, which looks for its file in the scratch folder.
    auto p = std::make_unique<platform::AlarmPlayer>(std::make_unique<FakeOutput>(log));
    p->load(tone.GetFullPath());
    EXPECT_TRUE(p->hasSound());
    EXPECT_TRUE(logged().lines.empty());
}

TEST_F(AlarmPlayerTest, PlayerFoundOnPathInOrderOfPreference)
{
    const auto folder = [&](const std::string& name) {
        const std::string path = scratch.file(name);
        std::filesystem::create_directories(path);
        return path;
    };
    // The mode is set explicitly because a file made through a stream gets no execute permission.
    const auto program = [&](const std::string& dir, const std::string& name, mode_t mode) {
        const std::string path = dir + "/" + name;
        writeBytes(path, "#!/bin/sh\n");
        ::chmod(path.c_str(), mode);
        return path;
    };
    const std::string first = folder("first");
    const std::string second = folder("second");
    const std::string empty = folder("empty");
    program(first, "aplay", 0755);
    const std::string paplay = program(second, "paplay", 0755);
    // The most preferred name lies in the first folder searched, so a search that tested only for
    // existence would pick it in the first two cases.
    program(first, "pw-play", 0644);  // not executable
    const std::string aplay = first + "/aplay";
    const std::vector<wxString> names{"pw-play", "paplay", "aplay"};

    struct Case {
        const char* name;
        std::string path;
        std::string found;
    };
    // In the first case pw-play is passed over, then paplay is sought in both folders and found in
    // the second, before aplay in the first gets its turn. An empty result means that nothing was
    // found.
    const std::vector<Case> cases = {
        {"preference beats folder order", first + ":" + second, paplay},
        {"only the last one present", first, aplay},
        {"skips empty entries", "::" + empty + "::" + first + ":", aplay},
        {"relative entries are not searched", "second", ""},
        {"nothing found", empty, ""},
        {"empty PATH", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::findExecutable(names, wxString::FromUTF8(c.path)).utf8_string(), c.found);
    }
}
