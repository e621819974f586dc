/*
 * Checks what Logger writes and how it hands lines to its sinks, using one sink that records and
 * one that throws. The delivery tests build a Logger of their own, so lines from elsewhere cannot
 * disturb the counts; the start-up test alone goes through gLogger, fed by a static object before
 * main() begins. The time test changes the TZ variable of the whole process and puts it back at
 * its end.
 */
#include "core/logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Recorded {
    LogLevel level;
    std::string line;
};

class RecordingSink : public ILoggerSink {
public:
    // The order list is optional and not owned: several sinks can share one to show who was called
    // when, and it must outlive them.
    explicit RecordingSink(std::vector<std::string>* order = nullptr, std::string name = {})
        : order(order), name(std::move(name)) {}
    void write(LogLevel level, const std::string& line) override
    {
        // There is no lock here. The test with many threads therefore depends on the logger
        // calling write() for one line at a time.
        lines.push_back({level, line});
        if (order)
            order->push_back(name);
    }
    std::vector<Recorded> lines;
    std::vector<std::string>* order;
    std::string name;
};

class ThrowingSink : public ILoggerSink {
public:
    void write(LogLevel, const std::string&) override { throw std::runtime_error("sink failure"); }
};

// The message part of a finished line: everything after "[time] [TAG] ".
std::string messageOf(const std::string& line)
{
    // The first "] " ends the time and the second ends the tag: "[time] [INFO] a] b" gives "a] b",
    // since later brackets are not searched. The line must contain both.
    const auto first = line.find("] ");
    const auto second = line.find("] ", first + 2);
    return line.substr(second + 2);
}

// A static object whose constructor logs, as code in another file's static
// initialiser would: the logger must already be usable then.
std::shared_ptr<RecordingSink> gEarlySink;
// C++ does not fix the order in which static objects of different source files are initialised, so
// this constructor may run before those of the logger's own file.
struct EarlyLogger {
    EarlyLogger()
    {
        gEarlySink = std::make_shared<RecordingSink>();
        // The sink stays attached to gLogger for the rest of the run, so later lines may follow;
        // the test therefore looks at the front one.
        gLogger.addSink(gEarlySink);
        gLogger.log(LogLevels::Info, "logged during static initialisation %d", 1);
    }
} gEarlyLogger;

}  // namespace

TEST(Logger, IsUsableDuringStaticInitialisation)
{
    // An assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_FALSE(gEarlySink->lines.empty());
    EXPECT_EQ(messageOf(gEarlySink->lines.front().line), "logged during static initialisation 1");
}

TEST(Logger, LineHasTimeTagAndFormattedMessage)
{
    Logger logger;
    auto sink = std::make_shared<RecordingSink>();
    logger.addSink(sink);
    logger.log(LogLevels::Warn, "port %d of %s is %s", 443, "example", "closed");

    ASSERT_EQ(sink->lines.size(), 1u);
    EXPECT_EQ(sink->lines[0].level, LogLevels::Warn);
    // The match covers the whole line, so it also proves that no line end is added and that the
    // milliseconds have three digits.
    const std::regex shape(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] \[WARN\] port 443 of example is closed$)");
    EXPECT_TRUE(std::regex_match(sink->lines[0].line, shape)) << sink->lines[0].line;
}

TEST(Logger, LevelTags)
{
    // 7 and -1 belong to no named level. They get the general tag and are still delivered, not
    // dropped.
    const struct {
        LogLevel level;
        const char* tag;
    } cases[] = {
        {LogLevels::Debug, "[DEBUG]"}, {LogLevels::Info, "[INFO]"}, {LogLevels::Warn, "[WARN]"},
        {LogLevels::Error, "[ERROR]"}, {7, "[LOG]"},               {-1, "[LOG]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Logger::levelTag(c.level), c.tag) << c.level;
        Logger logger;
        auto sink = std::make_shared<RecordingSink>();
        logger.addSink(sink);
        logger.log(c.level, "x");
        ASSERT_EQ(sink->lines.size(), 1u);
        // Searching for "] [INFO] x" and not just the tag shows that it stands directly after the
        // time.
        EXPECT_NE(sink->lines[0].line.find(std::string("] ") + c.tag + " x"), std::string::npos)
            << sink->lines[0].line;
    }
}

TEST(Logger, LongMessagesAreCutWithoutSplittingCharacters)
{
    const std::string euro = "\xE2\x82\xAC";        // 3 bytes
    const std::string eAcute = "\xC3\xA9";          // 2 bytes
    const std::string emoji = "\xF0\x9F\x98\x80";   // 4 bytes
    // The limit is 2047 bytes of message. 2045 letters and a euro sign make 2048, so the sign
    // would lose its last byte and is left out, giving 2045. 2045 letters and the two-byte letter
    // make exactly 2047 and stay; the "b" after them goes.
    const struct {
        std::string message;
        std::string expected;
    } cases[] = {
        {std::string(3000, 'x'), std::string(2047, 'x')},
        {std::string(2047, 'x'), std::string(2047, 'x')},
        {std::string(2046, 'x'), std::string(2046, 'x')},
        // A sequence that the 2047-byte limit would cut in two is dropped whole.
        {std::string(2046, 'a') + eAcute, std::string(2046, 'a')},
        {std::string(2045, 'a') + euro + "tail", std::string(2045, 'a')},
        {std::string(2046, 'a') + euro, std::string(2046, 'a')},
        {std::string(2044, 'a') + emoji, std::string(2044, 'a')},
        {std::string(2045, 'a') + eAcute + "b", std::string(2045, 'a') + eAcute},
        {std::string(2043, 'a') + emoji + "b", std::string(2043, 'a') + emoji},
        {std::string(2044, 'a') + euro + "b", std::string(2044, 'a') + euro},
    };
    for (const auto& c : cases) {
        Logger logger;
        auto sink = std::make_shared<RecordingSink>();
        logger.addSink(sink);
        // Passed as an argument and not as the format, so the text goes through formatting as
        // plain data.
        logger.log(LogLevels::Info, "%s", c.message.c_str());
        ASSERT_EQ(sink->lines.size(), 1u);
        const std::string got = messageOf(sink->lines[0].line);
        // Compared first because a wrong length is easier to read than two strings of 2000
        // characters.
        EXPECT_EQ(got.size(), c.expected.size()) << "message of " << c.message.size() << " bytes";
        EXPECT_EQ(got, c.expected);
    }
}

TEST(Logger, EverySinkGetsEveryLineInTheOrderAdded)
{
    Logger logger;
    std::vector<std::string> order;
    auto first = std::make_shared<RecordingSink>(&order, "first");
    auto second = std::make_shared<RecordingSink>(&order, "second");
    // Logging without sinks must do no harm, and the line is not kept for sinks added later: both
    // end with two lines, not three.
    logger.log(LogLevels::Info, "before any sink");
    logger.addSink(first);
    logger.addSink(second);
    logger.log(LogLevels::Debug, "one");
    logger.log(LogLevels::Error, "two");

    // A line reaches both sinks before the next one starts, in the order in which they were added.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first", "second"}));
    ASSERT_EQ(first->lines.size(), 2u);
    ASSERT_EQ(second->lines.size(), 2u);
    // The comparison includes the timestamp, so the sinks must share one finished line and not
    // each get a newly stamped one.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(first->lines[i].line, second->lines[i].line);
    EXPECT_EQ(messageOf(first->lines[0].line), "one");
    EXPECT_EQ(messageOf(first->lines[1].line), "two");
}

TEST(Logger, AThrowingSinkDoesNotStopTheOthers)
{
    Logger logger;
    auto sink = std::make_shared<RecordingSink>();
    // Added first, so that its exception comes before the recording sink has had its turn.
    logger.addSink(std::make_shared<ThrowingSink>());
    logger.addSink(sink);
    EXPECT_NO_THROW(logger.log(LogLevels::Info, "still delivered"));
    ASSERT_EQ(sink->lines.size(), 1u);
}

TEST(Logger, TimestampIsLocalTimeWithThreeDigitMilliseconds)
{
    const char* oldTz = std::getenv("TZ");
    // Copied, because the setenv() below may invalidate what getenv() returned. The pointer itself
    // is used afterwards just to tell whether TZ was set.
    const std::string savedTz = oldTz ? oldTz : "";
    // Five and a half hours east of UTC, no daylight saving.
    setenv("TZ", "XYZ-05:30", 1);
    tzset();

    const std::regex shape(R"(^\[(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})\.(\d{3})\]$)");
    bool sawLowMillis = false;
    bool matchedLocal = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Runs until both have been seen: a reading below 100 ms, which proves the zero padding (7 ms
    // must read "007"), and one whose second could be checked. Three seconds contain several
    // starts of a second.
    while ((!sawLowMillis || !matchedLocal) && std::chrono::steady_clock::now() < deadline) {
        // std::time may read a coarser clock; compare with the logger's own.
        const auto seconds = [] {
            return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        };
        const std::time_t before = seconds();
        const std::string text = Logger::timestamp();
        const std::time_t after = seconds();
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, shape)) << text;
        if (std::stoi(m[2].str()) < 100)
            sawLowMillis = true;
        // If the second changed around the call, it is unclear which one the text shows, so that
        // reading is not compared.
        if (before == after) {
            // Adds 19,800 seconds and formats the result as UTC, which gives the expected local
            // time without using the time zone code under test: 00:00:00 UTC becomes 05:30:00.
            const std::time_t shifted = before + 5 * 3600 + 30 * 60;
            std::tm utc{};
            gmtime_r(&shifted, &utc);
            char expected[32];
            std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &utc);
            EXPECT_EQ(m[1].str(), expected);
            matchedLocal = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_TRUE(sawLowMillis) << "no reading in the first 100 ms of a second";
    EXPECT_TRUE(matchedLocal);

    // An unset TZ is removed again and not set to "", which would mean UTC instead of the system's
    // zone.
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Logger, LinesFromManyThreadsArriveWhole)
{
    Logger logger;
    auto sink = std::make_shared<RecordingSink>();
    logger.addSink(sink);
    constexpr int threads = 8;
    constexpr int perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop goes on changing it; the logger
        // can be captured by reference since the threads are joined before it goes away.
        workers.emplace_back([&logger, t] {
            for (int i = 0; i < perThread; ++i)
                logger.log(LogLevels::Info, "thread %d line %d", t, i);
        });
    }
    for (auto& w : workers)
        w.join();

    // Read after all the joins, as the sink's list has no lock. The total is 8 * 200 = 1600 lines.
    ASSERT_EQ(sink->lines.size(), static_cast<std::size_t>(threads * perThread));
    // The line number expected next from each thread. Threads may interleave, but a lost, repeated
    // or swapped line breaks the count of its own thread. The pattern below reads a single digit
    // for the thread, enough for 0 to 7.
    std::vector<int> next(threads, 0);
    const std::regex shape(R"(thread (\d) line (\d+))");
    for (const auto& r : sink->lines) {
        std::smatch m;
        // Kept in a variable because the match results point into this string.
        const std::string message = messageOf(r.line);
        ASSERT_TRUE(std::regex_match(message, m, shape)) << r.line;
        const int t = std::stoi(m[1].str());
        EXPECT_EQ(std::stoi(m[2].str()), next[t]++);  // each thread's lines stay in order
    }
}
