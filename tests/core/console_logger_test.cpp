/*
 * Checks the exact bytes the console sink writes, with and without colours, and that a Logger
 * passes it finished lines. Output is captured at descriptor level by pointing standard output at
 * a temporary file while an action runs.
 */
#include "core/console_logger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Runs `action` with standard output sent to a temporary file and returns
// what was written.
template <typename Action>
std::string captureStdout(Action action)
{
    // Text already buffered must leave now, or it would end up in the capture.
    std::fflush(stdout);
    char name[] = "/tmp/tb_console_XXXXXX";
    const int tmp = mkstemp(name);
    EXPECT_GE(tmp, 0);
    const int saved = dup(STDOUT_FILENO);
    dup2(tmp, STDOUT_FILENO);
    action();
    // Flushes before the descriptor is restored; otherwise buffered output would miss the file.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string out;
    // Both descriptors share one file offset, which writing left at the end.
    lseek(tmp, 0, SEEK_SET);
    char buf[512];
    for (ssize_t n; (n = read(tmp, buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    close(tmp);
    unlink(name);
    return out;
}

}  // namespace

TEST(ConsoleLogger, WritesLinesWithOrWithoutColours)
{
    const struct {
        bool colours;
        LogLevel level;
        std::string expected;
    } cases[] = {
        {true, LogLevels::Debug, "\033[36mline\033[0m\n"},
        {true, LogLevels::Info, "\033[32mline\033[0m\n"},
        {true, LogLevels::Warn, "\033[33mline\033[0m\n"},
        {true, LogLevels::Error, "\033[31mline\033[0m\n"},
        {true, 7, "line\033[0m\n"},  // no colour of its own, but the reset
        {false, LogLevels::Error, "line\n"},
        {false, 7, "line\n"},
    };
    for (const auto& c : cases) {
        ConsoleLogger sink(c.colours);
        const std::string out = captureStdout([&] { sink.write(c.level, "line"); });
        EXPECT_EQ(out, c.expected) << "colours " << c.colours << " level " << c.level;
    }
}

TEST(ConsoleLogger, ReceivesFinishedLinesFromTheLogger)
{
    Logger logger;
    logger.addSink(std::make_shared<ConsoleLogger>(false));
    const std::string out = captureStdout([&] { logger.log(LogLevels::Info, "hello %s", "console"); });
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), '[');
    // The text before the level varies, so only the opening bracket and the tail are compared.
    EXPECT_NE(out.find("] [INFO] hello console\n"), std::string::npos) << out;
}
