/*
 * Prints each log line to standard output between an optional colour prefix and a reset, then
 * flushes it so it shows at once.
 */
#include "core/console_logger.h"

#include <cstdio>

ConsoleLogger::ConsoleLogger(bool colourEnabled) : colourEnabled(colourEnabled) {}

const char* ConsoleLogger::levelColour(LogLevel level)
{
    switch (level) {
    case LogLevels::Debug: return "\033[36m";
    case LogLevels::Info: return "\033[32m";
    case LogLevels::Warn: return "\033[33m";
    case LogLevels::Error: return "\033[31m";
    default: return "";
    }
}

void ConsoleLogger::write(LogLevel level, const std::string& line)
{
    const char* prefix = colourEnabled ? levelColour(level) : "";
    const char* suffix = colourEnabled ? "\033[0m" : "";
    std::fputs(prefix, stdout);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputs(suffix, stdout);
    // The newline follows the reset, so the colour never runs into the next line.
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
