#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Severity of a log line. Any other value is accepted and tagged "[LOG]".
using LogLevel = std::int32_t;

namespace LogLevels {
inline constexpr LogLevel Debug = 0;
inline constexpr LogLevel Info = 1;
inline constexpr LogLevel Warn = 2;
inline constexpr LogLevel Error = 3;
}  // namespace LogLevels

// Receives every finished log line. A sink must never log and must not throw.
class ILoggerSink {
public:
    virtual ~ILoggerSink() = default;
    // `line` is UTF-8, without a line end.
    virtual void write(LogLevel level, const std::string& line) = 0;
};

// The process-wide logger (see gLogger). Thread-safe; its mutex is the
// innermost lock of the program.
class Logger {
public:
    // Constant-initialised, so the process-wide instance exists before any
    // static initialiser runs.
    constexpr Logger() = default;
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void addSink(std::shared_ptr<ILoggerSink> sink);

    // printf-style: the format must be a literal, never user text.
    void log(LogLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    static std::string levelTag(LogLevel level);
    // "[YYYY-MM-DD HH:MM:SS.mmm]" in local time.
    static std::string timestamp();

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<ILoggerSink>> sinks_;
};

// The one logger of the process. It is constant-initialised (it exists before
// any static initialiser runs) and is never torn down, so log calls are valid
// at any time, including from destructors of other static objects at exit.
extern Logger& gLogger;
