#include "platform/alarm_player.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/resource_paths.h"
#include "support/core/outage_test_data.h"
#include "support/core/scratch_folder.h"

namespace {

// Records what the player asked of the system; the test ends programs.
struct FakeOutput : platform::AlarmOutput {
    struct Log {
        std::vector<std::vector<wxString>> starts;
        std::vector<std::function<void(int)>> running;
        int beeps = 0;
        bool startWorks = true;
        wxString player = "/usr/bin/pw-play";
    };

    explicit FakeOutput(std::shared_ptr<Log> log) : log(std::move(log)) {}
    wxString findPlayer() override { return log->player; }
    bool start(const std::vector<wxString>& argv, std::function<void(int)> onExit) override
    {
        log->starts.push_back(argv);
        if (!log->startWorks)
            return false;
        log->running.push_back(std::move(onExit));
        return true;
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
    std::ofstream(path, std::ios::binary) << bytes;
}

// A canonical PCM WAV: "fmt " of 16 bytes, then "data".
std::string canonicalWav()
{
    auto le32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const std::string samples(800, '\0');
    return "RIFF" + le32(36 + samples.size()) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) +
           le32(16000) + le16(2) + le16(16) + "data" + le32(samples.size()) + samples;
}

class AlarmPlayerTest : public testing::Test {
protected:
    void SetUp() override { logged().lines.clear(); }

    std::unique_ptr<platform::AlarmPlayer> player(const std::string& fileName)
    {
        auto p = std::make_unique<platform::AlarmPlayer>(std::make_unique<FakeOutput>(log));
        p->load(fileName.empty() ? wxString() : wxString::FromUTF8(scratch.file(fileName)));
        return p;
    }

    testsupport::ScratchFolder scratch;
    std::shared_ptr<FakeOutput::Log> log = std::make_shared<FakeOutput::Log>();
};

} // namespace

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
    extended[16] = 18;  // a "fmt " chunk of 18 bytes: valid RIFF, but not the canonical form
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"not a WAV", "just some text, not a sound"},
        {"truncated header", canonicalWav().substr(0, 20)},
        {"non-canonical fmt chunk", extended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
    const std::vector<wxString> argv{"/usr/bin/pw-play", wxString::FromUTF8(scratch.file("alarm.wav"))};
    EXPECT_EQ(log->starts[0], argv);
    EXPECT_TRUE(p->isPlaying());

    // An alarm storm while it plays starts nothing and rings nothing.
    for (int i = 0; i < 100; ++i)
        p->play();
    EXPECT_EQ(log->starts.size(), 1u);
    EXPECT_EQ(log->beeps, 0);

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
        log->running[0](1);
        EXPECT_EQ(log->beeps, 1);
        EXPECT_FALSE(p->isPlaying());
    }
}

TEST_F(AlarmPlayerTest, PlayerThatEndsAfterItsOwnerIsHarmless)
{
    writeBytes(scratch.file("alarm.wav"), canonicalWav());
    auto p = player("alarm.wav");
    p->play();
    p.reset();
    ASSERT_EQ(log->running.size(), 1u);
    log->running[0](1);
    EXPECT_EQ(log->beeps, 0);
}

TEST_F(AlarmPlayerTest, AplayIsToldToBeQuiet)
{
    writeBytes(scratch.file("alarm.wav"), canonicalWav());
    log->player = "/usr/bin/aplay";
    auto p = player("alarm.wav");
    p->play();
    ASSERT_EQ(log->starts.size(), 1u);
    const std::vector<wxString> argv{"/usr/bin/aplay", "-q", wxString::FromUTF8(scratch.file("alarm.wav"))};
    EXPECT_EQ(log->starts[0], argv);
}

// The tone the build generates is one the toolkit accepts.
TEST_F(AlarmPlayerTest, GeneratedAlarmToneLoads)
{
    const wxFileName tone = assetPath("sounds", "alarm.wav");
    ASSERT_TRUE(tone.FileExists()) << tone.GetFullPath();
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
    program(first, "pw-play", 0644);  // not executable
    const std::string aplay = first + "/aplay";
    const std::vector<wxString> names{"pw-play", "paplay", "aplay"};

    struct Case {
        const char* name;
        std::string path;
        std::string found;
    };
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
