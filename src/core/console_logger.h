#pragma once

#include "core/logger.h"

// Writes log lines to standard output, coloured per level when enabled.
class ConsoleLogger : public ILoggerSink {
public:
    explicit ConsoleLogger(bool colourEnabled);

    void write(LogLevel level, const std::string& line) override;

    // ANSI colour prefix of a level; empty for levels without a colour.
    static const char* levelColour(LogLevel level);

private:
    bool colourEnabled;
};
