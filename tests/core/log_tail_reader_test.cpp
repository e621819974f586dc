/*
 * Runs LogTailReader against real files in a scratch folder: readInitialTail() gives the end of
 * the log as it stands, and each later poll() hands out what has come since, even when the file
 * was cut, replaced or deleted in between. Generated lines have a fixed width, so byte limits and
 * positions can be worked out by hand. Separate tests cover truncateLogFile() and the UTF-8 repair
 * in validUtf8().
 */
#include "core/log_tail_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/core/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Passed to the reader without a line end; the reader hands it out with one, which withMarker()
// adds.
const std::string kMarker = "--- cut ---";

// Line i of a generated log, `width` bytes including its "\n".
std::string logLine(int i, std::size_t width = 50)
{
    std::string line = "[2026-12-26 10:00:00.000] [INFO] line " + std::to_string(i) + " ";
    line.resize(width - 1, 'x');
    return line + "\n";
}

// The end is exclusive: logText(0, 5) and logText(5, 8) join without a gap or a repeated line.
std::string logText(int from, int to, std::size_t width = 50)
{
    std::string text;
    for (int i = from; i < to; ++i)
        text += logLine(i, width);
    return text;
}

// The same lines as logText(), one per element and with their "\n", which is the form the reader
// returns.
Lines logLines(int from, int to, std::size_t width = 50)
{
    Lines lines;
    for (int i = from; i < to; ++i)
        lines.push_back(logLine(i, width));
    return lines;
}

Lines withMarker(Lines lines)
{
    lines.insert(lines.begin(), kMarker + "\n");
    return lines;
}

void writeFile(const fs::path& path, const std::string& text)
{
    // Truncating keeps the same file under the path, unlike the rename and delete cases. The
    // temporary stream closes with this statement, so a reader called next sees the whole text.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void appendFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// What the file holds before the reader opens it, what the reader shows
// first, what changes then, and what the next poll hands out.
struct TailCase {
    const char* name;
    std::optional<std::string> initial; // nullopt: no file
    Lines expectedTail;
    std::function<void(const fs::path&)> change;
    // Passed to poll(): true means that the caller emptied the file itself and reading must begin
    // at its start. In the case that uses it the file grows from 150 to 500 bytes, so its size
    // alone would look like an append.
    bool restart;
    Lines expectedPoll;
};

TEST(LogTailReader, InitialTailThenOnePoll)
{
    const std::vector<TailCase> cases = {
        {"missing file, created later: read from its start", std::nullopt, {},
         [](const fs::path& p) { writeFile(p, logText(0, 3)); }, false, logLines(0, 3)},
        {"empty file, then a line", std::string(), {}, [](const fs::path& p) { appendFile(p, logLine(0)); }, false,
         {logLine(0)}},
        {"100 lines: all of them, no marker", logText(0, 100), logLines(0, 100), [](const fs::path&) {}, false, {}},
        {"2000 lines in 100 KiB: the marker and the last 500", logText(0, 2000), withMarker(logLines(1500, 2000)),
         [](const fs::path&) {}, false, {}},
        // 308 lines of 1000 bytes: the last 262,144 bytes start inside line
        // 45 (at byte 45,856), which is left out.
        {"300 KiB: the marker and the last 256 KiB without the cut line", logText(0, 308, 1000),
         withMarker(logLines(46, 308, 1000)), [](const fs::path&) {}, false, {}},
        {"appended lines only", logText(0, 5), logLines(0, 5),
         [](const fs::path& p) { appendFile(p, logText(5, 8)); }, false, logLines(5, 8)},
        {"truncated and refilled shorter: read from the start", logText(0, 5), logLines(0, 5),
         [](const fs::path& p) { writeFile(p, logText(100, 102)); }, false, logLines(100, 102)},
        {"replaced by a rename with a longer file: the new file from its start", logText(0, 2), logLines(0, 2),
         [](const fs::path& p) {
             // The path now leads to another file of 500 bytes where 100 had been read. A reader
             // that looked at the size alone would skip the first two new lines.
             writeFile(p.string() + ".new", logText(200, 210));
             fs::rename(p.string() + ".new", p);
         },
         false, logLines(200, 210)},
        {"deleted and made anew with a longer file within one poll", logText(0, 2), logLines(0, 2),
         [](const fs::path& p) {
             // Again 500 bytes against 100, but with the old file removed first and no poll in
             // between to notice the gap.
             fs::remove(p);
             writeFile(p, logText(300, 310));
         },
         false, logLines(300, 310)},
        {"a line still being written is handed out as it stands", logText(0, 1), logLines(0, 1),
         [](const fs::path& p) { appendFile(p, "[2026-12-26] [INFO] half"); }, false,
         {"[2026-12-26] [INFO] half\n"}},
        {"invalid UTF-8 spoils only its own line", logText(0, 1), logLines(0, 1),
         [](const fs::path& p) { appendFile(p, "ok one\nbad \xC3\x28 byte\n\xFF\nok \xC3\xA9t\xC3\xA9\n"); }, false,
         {"ok one\n", "bad \xEF\xBF\xBD( byte\n", "\xEF\xBF\xBD\n", "ok \xC3\xA9t\xC3\xA9\n"}},
        {"cleared by us and refilled longer within one poll", logText(0, 3), logLines(0, 3),
         [](const fs::path& p) { writeFile(p, logText(400, 410)); }, true, logLines(400, 410)},
        {"carriage returns before line ends are dropped", std::string("a\r\nb\r\n"), {"a\n", "b\n"},
         [](const fs::path&) {}, false, {}},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchFolder folder;
        const fs::path path = folder.path() / "tallowbrook.log";
        if (c.initial)
            writeFile(path, *c.initial);
        LogTailReader reader(path, kMarker);
        EXPECT_EQ(reader.readInitialTail(), c.expectedTail);
        // A missing file is no error: the reader stays closed, and a later poll opens the file
        // once it exists.
        EXPECT_EQ(reader.isOpen(), c.initial.has_value());
        c.change(path);
        EXPECT_EQ(reader.poll(c.restart), c.expectedPoll);
        // Everything was consumed by the poll before, including a last line without its "\n",
        // which must not be handed out twice.
        EXPECT_EQ(reader.poll(), Lines{}) << "a second poll reads nothing new";
    }
}

TEST(LogTailReader, FollowsADeletedFileUntilItIsMadeAnew)
{
    testsupport::ScratchFolder folder;
    const fs::path path = folder.path() / "tallowbrook.log";
    writeFile(path, logText(0, 2));
    LogTailReader reader(path, kMarker);
    ASSERT_EQ(reader.readInitialTail(), logLines(0, 2));

    fs::remove(path);
    // On Linux a deleted file stays readable through an open handle, so the reader has to notice
    // that the path is gone and close.
    EXPECT_EQ(reader.poll(), Lines{});
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.poll(), Lines{}) << "still gone";

    appendFile(path, logLine(7));
    EXPECT_EQ(reader.poll(), Lines{logLine(7)});
    appendFile(path, logLine(8));
    EXPECT_EQ(reader.poll(), Lines{logLine(8)});
    EXPECT_EQ(reader.position(), 2 * logLine(0).size());
}

// A burst of 3 MiB arrives over several polls, every line whole and in order.
TEST(LogTailReader, ALargeBurstComesInWholeLines)
{
    testsupport::ScratchFolder folder;
    const fs::path path = folder.path() / "tallowbrook.log";
    writeFile(path, "");
    LogTailReader reader(path, kMarker);
    ASSERT_EQ(reader.readInitialTail(), Lines{});
    // 3,145,728 / 300 gives 10,485 after rounding down; with 7 more, 10,492 lines make 3,147,600
    // bytes, just over 3 MiB.
    const int count = 3 * 1048576 / 300 + 7;
    appendFile(path, logText(0, count, 300));

    Lines all;
    int polls = 0;
    // An empty batch ends the loop, so a poll must not return nothing while whole lines are still
    // waiting.
    for (Lines batch = reader.poll(); !batch.empty(); batch = reader.poll()) {
        ++polls;
        // One poll is bounded in bytes, which keeps a burst from being taken in a single call.
        EXPECT_LE(batch.size() * 300, LogTailReader::kPollBytes);
        all.insert(all.end(), batch.begin(), batch.end());
    }
    EXPECT_GE(polls, 3);
    EXPECT_EQ(all, logLines(0, count, 300));
}

TEST(LogTailReader, RefusesWhatIsNotARegularFile)
{
    testsupport::ScratchFolder folder;
    // The path is the folder itself, which exists but is no log.
    LogTailReader reader(folder.path(), kMarker);
    EXPECT_EQ(reader.readInitialTail(), Lines{});
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.poll(), Lines{});
}

TEST(TruncateLogFile, EmptiesTheLogButNeverALinkedFileOrAMissingOne)
{
    testsupport::ScratchFolder folder;
    const fs::path log = folder.path() / "tallowbrook.log";
    const fs::path other = folder.path() / "other.txt";
    const fs::path link = folder.path() / "link.log";
    const fs::path missing = folder.path() / "missing.log";
    writeFile(log, logText(0, 3));
    writeFile(other, "keep me");
    fs::create_symlink(other, link);

    EXPECT_TRUE(truncateLogFile(log));
    EXPECT_EQ(fs::file_size(log), 0u);
    // Emptying through the link would destroy the file it points to; the 7 bytes of "keep me" must
    // survive.
    EXPECT_FALSE(truncateLogFile(link));
    EXPECT_EQ(fs::file_size(other), 7u);
    // The call must not create the file, as opening it for writing could.
    EXPECT_FALSE(truncateLogFile(missing));
    EXPECT_FALSE(fs::exists(missing));
}

struct Utf8Case {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(ValidUtf8, KeepsWellFormedTextAndReplacesEachStrayByte)
{
    // The replacement character U+FFFD, three bytes in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    // Replacement goes byte by byte, not per broken sequence: a euro sign cut after two bytes
    // gives two marks. NUL is replaced too, although it is valid UTF-8; that input needs an
    // explicit length, since a plain literal would end at "a".
    const std::vector<Utf8Case> cases = {
        {"ASCII", "plain text", "plain text"},
        {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"Cyrillic", "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB", "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB"},
        {"stray continuation byte", "a\x80z", "a" + r + "z"},
        {"Latin-1 byte", "caf\xE9!", "caf" + r + "!"},
        {"truncated at the end", "x\xE2\x82", "x" + r + r},
        {"truncated before ASCII", "\xE2\x82z", r + r + "z"},
        {"overlong slash", "\xC0\xAF", r + r},
        {"overlong three-byte form", "\xE0\x80\xAF", r + r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"invalid lead bytes", "\xF8\xFF", r + r},
        {"NUL byte", std::string("a\0b", 3), "a" + r + "b"},
        {"empty", "", ""},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validUtf8(c.input), c.expected);
    }
}

} // namespace
