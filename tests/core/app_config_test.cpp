#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "core/app_config.h"
#include "core/logger.h"
#include "support/core/scratch_folder.h"
#include "support/core/toolkit_checks.h"

namespace fs = std::filesystem;

namespace {

class AppConfigTest : public testing::Test {
protected:
    void SetUp() override { file = dir / "tallowbrook.conf"; }

    wxString path() const { return wxString::FromUTF8(file.string()); }

    void writeFile(const std::string& text) const { std::ofstream(file) << text; }

    std::string readFile() const
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<AppConfig> loaded(const std::string& text) const
    {
        writeFile(text);
        auto config = std::make_unique<AppConfig>(path());
        EXPECT_TRUE(config->load());
        return config;
    }

    testsupport::ScratchFolder scratch;
    const fs::path dir = scratch.path();
    fs::path file;
};

}  // namespace

TEST_F(AppConfigTest, MissingFileGivesDefaultsAndMinimalSave)
{
    AppConfig config(path());
    EXPECT_TRUE(config.load());
    EXPECT_EQ(config.getTheme(), 0);
    EXPECT_EQ(config.getSaturation(), -1);
    EXPECT_TRUE(config.getBloom());
    EXPECT_TRUE(config.getBoldBorders());
    EXPECT_EQ(config.getScanPeriod(), 60);
    EXPECT_FALSE(config.getHideToTray());
    EXPECT_TRUE(config.getOsNotifications());
    EXPECT_EQ(config.getAlarmMode(), 1);
    EXPECT_TRUE(config.getLanguage().empty());
    EXPECT_TRUE(config.getAdapter().empty());
    EXPECT_TRUE(config.getSelectedHost().empty());
    EXPECT_FALSE(config.hasWindowGeometry());
    EXPECT_FALSE(config.getWindowMaximized());
    EXPECT_EQ(config.getWindowPosition(), wxPoint(0, 0));
    EXPECT_EQ(config.getWindowSize(), wxSize(0, 0));

    EXPECT_TRUE(config.save());
    const std::string text = readFile();
    EXPECT_NE(text.find("[General]"), std::string::npos);
    EXPECT_NE(text.find("ScanPeriod=60"), std::string::npos);
    EXPECT_NE(text.find("Bloom=1"), std::string::npos);
    EXPECT_EQ(text.find("Saturation"), std::string::npos);
    EXPECT_EQ(text.find("[Window]"), std::string::npos);
}

TEST_F(AppConfigTest, SaveCreatesMissingFolders)
{
    file = dir / "a" / "b" / "tallowbrook.conf";
    AppConfig config(path());
    config.setTheme(3);
    ASSERT_TRUE(fs::exists(file));
    AppConfig again(path());
    again.load();
    EXPECT_EQ(again.getTheme(), 3);
}

TEST_F(AppConfigTest, WriteFailureIsReported)
{
    {
        // A folder on the way is a plain file: the folder cannot be made.
        std::ofstream(dir / "blocker") << "x";
        file = dir / "blocker" / "tallowbrook.conf";
        testsupport::AllowToolkitErrors allow;
        AppConfig config(path());
        EXPECT_FALSE(config.save());
        config.setScanPeriod(120);
        EXPECT_EQ(config.getScanPeriod(), 120);  // the value stays set in memory
    }
    {
        // The file's own name is taken by a folder: the write itself fails.
        file = dir / "taken";
        fs::create_directory(file);
        testsupport::AllowToolkitErrors allow;
        AppConfig config(path());
        EXPECT_FALSE(config.save());
    }
}

TEST_F(AppConfigTest, NumbersAreClampedWithoutWrapping)
{
    const struct {
        const char* stored;
        int scanPeriod;
        int alarmMode;
    } cases[] = {
        {"5", 30, 2},
        {"3600", 600, 2},
        {"4294967356", 600, 2},  // would wrap to 60 if narrowed first
        {"-4294967236", 30, 0},
        {"99999999999999999999999", 600, 2},  // beyond 64 bits: clamped like any large number
        {"abc", 60, 1},
        {"", 60, 1},
        {"7", 30, 2},
        {"-1", 30, 0},
        {"120", 120, 2},
        {" 45 ", 45, 2},
    };
    for (const auto& c : cases) {
        const auto config = loaded(std::string("[General]\nScanPeriod=") + c.stored + "\nAlarmMode=" + c.stored + "\n");
        EXPECT_EQ(config->getScanPeriod(), c.scanPeriod) << c.stored;
        EXPECT_EQ(config->getAlarmMode(), c.alarmMode) << c.stored;
    }

    const auto wide = loaded("[General]\nTheme=4294967296\nSaturation=-4294967296\n");
    EXPECT_EQ(wide->getTheme(), 2147483647);
    EXPECT_EQ(wide->getSaturation(), -2147483647 - 1);
}

TEST_F(AppConfigTest, BooleansReadWithoutToolkitChecks)
{
    const struct {
        const char* stored;
        bool bloom;
        bool hideToTray;
    } cases[] = {{"0", false, false}, {"1", true, true}, {"2", true, true}, {"yes", true, false}, {"", true, false}};
    for (const auto& c : cases) {
        const auto config =
            loaded(std::string("[General]\nBloom=") + c.stored + "\nHideToTray=" + c.stored + "\n");
        EXPECT_EQ(config->getBloom(), c.bloom) << c.stored;
        EXPECT_EQ(config->getHideToTray(), c.hideToTray) << c.stored;
    }
}

TEST_F(AppConfigTest, SettersClampAndSave)
{
    AppConfig config(path());
    config.setScanPeriod(10);
    EXPECT_EQ(config.getScanPeriod(), 30);
    config.setScanPeriod(100000);
    EXPECT_EQ(config.getScanPeriod(), 600);
    config.setAlarmMode(7);
    EXPECT_EQ(config.getAlarmMode(), 7);
    config.setLanguage("pl");
    config.setAdapter(wxString::FromUTF8("Zażółć"));
    config.setSelectedHost("$HOME/x");  // stored text, not a variable
    config.setBloom(false);
    config.setBoldBorders(false);
    config.setHideToTray(true);
    config.setOsNotifications(false);
    config.setTheme(4);

    EXPECT_NE(readFile().find("AlarmMode=7"), std::string::npos);
    EXPECT_NE(readFile().find("Adapter=Zażółć"), std::string::npos);  // UTF-8 in the file
    AppConfig read(path());
    read.load();
    EXPECT_EQ(read.getScanPeriod(), 600);
    EXPECT_EQ(read.getAlarmMode(), 2);  // clamped on load only
    EXPECT_EQ(read.getLanguage(), "pl");
    EXPECT_EQ(read.getAdapter().utf8_string(), "Zażółć");
    EXPECT_EQ(read.getSelectedHost(), "$HOME/x");
    EXPECT_FALSE(read.getBloom());
    EXPECT_FALSE(read.getBoldBorders());
    EXPECT_TRUE(read.getHideToTray());
    EXPECT_FALSE(read.getOsNotifications());
    EXPECT_EQ(read.getTheme(), 4);
}

TEST_F(AppConfigTest, UnchangedStringWritesNothing)
{
    AppConfig config(path());
    config.setSelectedHost("router");
    fs::remove(file);
    config.setSelectedHost("router");
    config.setLanguage("");
    config.setAdapter("");
    EXPECT_FALSE(fs::exists(file));
    config.setSelectedHost("Router");  // case-sensitive
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(AppConfigTest, GeometryNeedsAllFourKeysAndAPositiveSize)
{
    AppConfig config(path());
    config.setWindowGeometry(wxPoint(-20, 40), wxSize(800, 600), true);
    AppConfig read(path());
    read.load();
    ASSERT_TRUE(read.hasWindowGeometry());
    EXPECT_EQ(read.getWindowPosition(), wxPoint(-20, 40));
    EXPECT_EQ(read.getWindowSize(), wxSize(800, 600));
    EXPECT_TRUE(read.getWindowMaximized());

    const struct {
        const char* window;
    } invalid[] = {
        {"X=1\nY=2\nWidth=0\nHeight=300\n"},
        {"X=1\nY=2\nWidth=300\n"},
        {"X=1\nY=2\nWidth=300\nHeight=-5\n"},
        {"X=1\nWidth=300\nHeight=300\n"},
        {"X=1\nY=2\nWidth=abc\nHeight=300\n"},
    };
    for (const auto& c : invalid) {
        writeFile(std::string("[Window]\n") + c.window);
        read.load();
        EXPECT_FALSE(read.hasWindowGeometry()) << c.window;
        EXPECT_EQ(read.getWindowPosition(), wxPoint(-20, 40)) << c.window;
        EXPECT_EQ(read.getWindowSize(), wxSize(800, 600)) << c.window;
    }

    // Invalid geometry is not written back.
    read.save();
    AppConfig after(path());
    after.load();
    EXPECT_FALSE(after.hasWindowGeometry());

    const auto huge = loaded("[Window]\nX=-9999999999\nY=9999999999\nWidth=9999999999\nHeight=10\n");
    EXPECT_TRUE(huge->hasWindowGeometry());
    EXPECT_EQ(huge->getWindowPosition(), wxPoint(-2147483647 - 1, 2147483647));
    EXPECT_EQ(huge->getWindowSize(), wxSize(2147483647, 10));
}

TEST_F(AppConfigTest, SaturationIsOnlyWrittenWhenSet)
{
    AppConfig config(path());
    config.setSaturation(4);
    config.setSaturation(-1);
    EXPECT_NE(readFile().find("Saturation=4"), std::string::npos);
    AppConfig read(path());
    read.load();
    EXPECT_EQ(read.getSaturation(), 4);
}

TEST_F(AppConfigTest, UnknownKeysAndGroupsSurviveSave)
{
    writeFile("[General]\nTheme=2\nFuture=keep me\n[Plugins]\nName=value\n");
    AppConfig config(path());
    config.load();
    config.setTheme(1);
    const std::string text = readFile();
    EXPECT_NE(text.find("Future=keep me"), std::string::npos);
    EXPECT_NE(text.find("[Plugins]"), std::string::npos);
    EXPECT_NE(text.find("Name=value"), std::string::npos);
    EXPECT_NE(text.find("Theme=1"), std::string::npos);
}

TEST_F(AppConfigTest, DefaultPathFollowsXdgConfigHome)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    const AppConfig config;
    EXPECT_EQ(config.getPath().utf8_string(), (dir / "tallowbrook.conf").string());
    unsetenv("XDG_CONFIG_HOME");
    const AppConfig home;
    EXPECT_TRUE(home.getPath().EndsWith("/.config/tallowbrook.conf")) << home.getPath();
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(AppConfigTest, ByteOrderMarkIsDetected)
{
    // UTF-8 with a mark, as some editors save it.
    auto config = loaded("\xEF\xBB\xBF[General]\nTheme=3\nAdapter=Zażółć\n");
    EXPECT_EQ(config->getTheme(), 3);
    EXPECT_EQ(config->getAdapter().utf8_string(), "Zażółć");

    // UTF-16 (little endian) with its mark.
    const std::u16string text = u"[General]\nTheme=2\nSelectedHost=Zażółć\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    config = loaded(bytes);
    EXPECT_EQ(config->getTheme(), 2);
    EXPECT_EQ(config->getSelectedHost().utf8_string(), "Zażółć");

    // A save keeps every setting readable: the file is written back as UTF-8.
    config->setTheme(4);
    EXPECT_NE(readFile().find("SelectedHost=Zażółć"), std::string::npos);
    AppConfig again(path());
    again.load();
    EXPECT_EQ(again.getTheme(), 4);
    EXPECT_EQ(again.getSelectedHost().utf8_string(), "Zażółć");
}

// The scheduler thread reads the scan period while the settings dialog sets
// it; the reader must only ever see stored values (run under a thread
// sanitizer, this also shows the read is well defined).
TEST_F(AppConfigTest, ScanPeriodIsReadableFromAnotherThread)
{
    AppConfig config(path());
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!done.load()) {
            const int period = config.getScanPeriod();
            if (period != 60 && period != 30 && period != 600)
                wrong.fetch_add(1);
        }
    });
    for (int i = 0; i < 20; ++i)
        config.setScanPeriod(i % 2 == 0 ? 1 : 100000);
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(config.getScanPeriod(), 600);
}

namespace {

// Counts the WARN lines of the process while it lives.
class WarnCount : public ILoggerSink {
public:
    void write(LogLevel level, const std::string&) override
    {
        if (level == LogLevels::Warn)
            ++count;
    }
    int count = 0;
};

std::shared_ptr<WarnCount> countWarnings()
{
    auto sink = std::make_shared<WarnCount>();
    gLogger.addSink(sink);
    return sink;
}

}  // namespace

// Lines the toolkit's parser asserts on or complains about (with a message
// box in the window) are left out quietly, with one warning of ours; every
// good line is still read, and a save keeps the good lines only.
TEST_F(AppConfigTest, MalformedLinesAreLeftOutWithOneWarning)
{
    const auto warnings = countWarnings();
    const int before = warnings->count;
    auto config = loaded("=x\n[General]\n = y\nTheme=3\nno equals sign\n[unclosed\nScanPeriod=90\n=\n");
    EXPECT_EQ(config->getTheme(), 3);
    EXPECT_EQ(config->getScanPeriod(), 90);
    config->setBloom(false);
    config->setTheme(4);
    EXPECT_EQ(warnings->count - before, 1);
    AppConfig again(path());
    again.load();
    EXPECT_EQ(again.getTheme(), 4);
    EXPECT_FALSE(again.getBloom());
    EXPECT_EQ(readFile().find("=x"), std::string::npos);
}

// Old Mac and Windows line ends: a nameless entry after a lone CR (which the
// toolkit also ends a line at) made its parser assert.
TEST_F(AppConfigTest, CarriageReturnsEndLinesForTheNamelessEntryCheckToo)
{
    auto config = loaded("[General]\rTheme=3\r=x\r\nScanPeriod=90\r\n\x0f\r=y\rBloom=0\r");
    EXPECT_EQ(config->getTheme(), 3);
    EXPECT_EQ(config->getScanPeriod(), 90);
    EXPECT_FALSE(config->getBloom());
    config->setTheme(4);
    AppConfig again(path());
    again.load();
    EXPECT_EQ(again.getTheme(), 4);
    EXPECT_EQ(again.getScanPeriod(), 90);
    EXPECT_EQ(readFile().find('\r'), std::string::npos);
}

// A group opened twice (by hand, or two files pasted together) made the
// toolkit's parser assert: its entries are read under its first header, and
// a save keeps them.
TEST_F(AppConfigTest, AGroupOpenedTwiceIsReadWhole)
{
    const char* const secondHeaders[] = {
        "[General]", "[general]", "[/General/]", "[Window/../General] note", "[General/Sub]\nKey=v\n[General]",
    };
    for (const char* header : secondHeaders) {
        SCOPED_TRACE(header);
        auto config = loaded(std::string("[General]\nTheme=2\n[Window]\nX=1\n") + header + "\nScanPeriod=90\n");
        EXPECT_EQ(config->getTheme(), 2);
        EXPECT_EQ(config->getScanPeriod(), 90);
        config->setBloom(false);
        AppConfig again(path());
        again.load();
        EXPECT_EQ(again.getTheme(), 2);
        EXPECT_EQ(again.getScanPeriod(), 90);
        EXPECT_FALSE(again.getBloom());
    }
}

// A file that is not text (UTF-16 without its mark, binary) reads as the
// defaults; the first save keeps the original beside it before replacing it.
TEST_F(AppConfigTest, AnUndecodableFileIsKeptBesideBeforeTheFirstSave)
{
    const std::u16string wide = u"[General]\nTheme=2\n";
    std::string utf16;
    for (char16_t c : wide) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    const std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18);
    // Marked text holding what has no UTF-8 form (the toolkit asserted on
    // it): a lone low surrogate, a high surrogate without its partner, a
    // value beyond Unicode.
    const std::string loneLow = "\xFF\xFE" + utf16 + std::string("A\0=\0\x00\xDE\n\0", 8);
    const std::string loneHigh = "\xFF\xFE" + utf16 + std::string("A\0=\0\x01\xD8x\0\n\0", 10);
    std::string utf32 = std::string("\xFF\xFE\0\0", 4);
    for (const char32_t c : std::u32string(U"[General]\nTheme=2\nA=\U0010FFFF") + char32_t{0x110000} + U"\n")
        for (int shift = 0; shift < 32; shift += 8)
            utf32 += static_cast<char>((static_cast<std::uint32_t>(c) >> shift) & 0xFF);
    // Without a mark: a 4-byte UTF-8 form of a value past U+10FFFF.
    const std::string beyondUnicode = "[General]\nTheme=2\xF4\xAC\x9E\x8B\n";
    for (const std::string& bytes : {utf16, binary, loneLow, loneHigh, utf32, beyondUnicode}) {
        SCOPED_TRACE(bytes.size());
        fs::remove(dir / "tallowbrook.conf.bad");
        auto config = loaded(bytes);
        EXPECT_EQ(config->getTheme(), 0);
        EXPECT_FALSE(fs::exists(dir / "tallowbrook.conf.bad")) << "loading alone changes nothing";
        config->setTheme(1);
        std::ifstream bad(dir / "tallowbrook.conf.bad", std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(bad)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, bytes);
        AppConfig again(path());
        again.load();
        EXPECT_EQ(again.getTheme(), 1);
    }
}

// Dotfile managers keep the settings behind a link: a save writes through
// to the link's target and the link stays.
TEST_F(AppConfigTest, ASaveWritesThroughASymbolicLink)
{
    fs::create_directory(dir / "dotfiles");
    const fs::path target = dir / "dotfiles" / "tallowbrook.conf";
    std::ofstream(target) << "[General]\nTheme=2\n[Other]\nKept=yes\n";
    fs::create_symlink("dotfiles/tallowbrook.conf", file);
    AppConfig config(path());
    config.load();
    EXPECT_EQ(config.getTheme(), 2);
    EXPECT_TRUE(config.save());
    config.setTheme(3);
    EXPECT_TRUE(fs::is_symlink(file));
    std::ifstream in(target);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Theme=3"), std::string::npos);
    EXPECT_NE(text.find("Kept=yes"), std::string::npos);
}

// What cannot be read is neither taken for empty nor overwritten, and the
// save says so. A FIFO at the path must not hang the program either.
TEST_F(AppConfigTest, AnUnreadableFileIsNotOverwrittenAndTheSaveFails)
{
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const auto warnings = countWarnings();
    const int before = warnings->count;
    AppConfig config(path());
    EXPECT_TRUE(config.load());
    EXPECT_EQ(config.getScanPeriod(), 60);
    EXPECT_FALSE(config.save());
    config.setTheme(2);
    EXPECT_TRUE(fs::is_fifo(file));
    EXPECT_EQ(warnings->count - before, 1);

    if (::geteuid() != 0) {
        fs::remove(file);
        writeFile("[General]\nTheme=4\n");
        ::chmod(file.c_str(), 0);
        AppConfig locked(path());
        locked.load();
        EXPECT_EQ(locked.getTheme(), 0);
        EXPECT_FALSE(locked.save());
        ::chmod(file.c_str(), 0600);
        EXPECT_EQ(readFile(), "[General]\nTheme=4\n");
    }
}

TEST_F(AppConfigTest, NumbersBeyondSixtyFourBitsClampLikeOtherLargeNumbers)
{
    auto config = loaded("[General]\nScanPeriod=99999999999999999999999\nTheme=-99999999999999999999999\n"
                         "AlarmMode=+99999999999999999999999\n");
    EXPECT_EQ(config->getScanPeriod(), AppConfig::kMaxScanPeriod);
    EXPECT_EQ(config->getTheme(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(config->getAlarmMode(), 2);
    config = loaded("[General]\nScanPeriod=-99999999999999999999999\nTheme=12x\n");
    EXPECT_EQ(config->getScanPeriod(), AppConfig::kMinScanPeriod);
    EXPECT_EQ(config->getTheme(), 0);
}

// The appearance is stored again at every theme change and slider step:
// a value that did not change writes nothing.
TEST_F(AppConfigTest, ASetterGivenTheStoredValueWritesNothing)
{
    AppConfig config(path());
    config.setTheme(0);
    config.setBloom(true);
    config.setBoldBorders(true);
    config.setScanPeriod(60);
    config.setAlarmMode(1);
    config.setHideToTray(false);
    config.setOsNotifications(true);
    config.setSaturation(-1);
    EXPECT_FALSE(fs::exists(file));
    config.setScanPeriod(5);  // clamped to 30: a change
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(config.getScanPeriod(), AppConfig::kMinScanPeriod);
}
