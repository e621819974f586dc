#include "core/logger.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

// Holds the process-wide logger without ever destroying it: objects that are
// torn down at exit after this translation unit may still log.
union LoggerStorage {
    Logger logger;
    constexpr LoggerStorage() : logger() {}
    ~LoggerStorage() {}
};

constinit LoggerStorage gLoggerStorage;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the UTF-8 sequence a lead byte announces (1 for ASCII and for
// bytes that cannot start a sequence).
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Length of `data[0..length)` without a multi-byte sequence that the end cuts
// in two.
std::size_t withoutCutSequence(const char* data, std::size_t length)
{
    std::size_t start = length;
    std::size_t back = 0;
    while (start > 0 && back < 4 && isContinuation(static_cast<unsigned char>(data[start - 1]))) {
        --start;
        ++back;
    }
    if (start == 0)
        return length;
    const std::size_t lead = start - 1;
    const std::size_t need = sequenceLength(static_cast<unsigned char>(data[lead]));
    if (need > 1 && lead + need > length)
        return lead;
    return length;
}

}  // namespace

constinit Logger& gLogger = gLoggerStorage.logger;

Logger::~Logger() = default;

void Logger::addSink(std::shared_ptr<ILoggerSink> sink)
{
    if (!sink)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    sinks_.push_back(std::move(sink));
}

void Logger::log(LogLevel level, const char* format, ...)
{
    char buffer[2048];
    buffer[0] = '\0';
    std::size_t length = 0;
    if (format) {
        va_list args;
        va_start(args, format);
        const int wanted = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        if (wanted < 0) {
            buffer[0] = '\0';
        } else if (static_cast<std::size_t>(wanted) >= sizeof buffer) {
            length = withoutCutSequence(buffer, sizeof buffer - 1);
        } else {
            length = static_cast<std::size_t>(wanted);
        }
    }

    std::string line = timestamp();
    line += ' ';
    line += levelTag(level);
    line += ' ';
    line.append(buffer, length);

    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& sink : sinks_) {
        try {
            sink->write(level, line);
        } catch (...) {
            // A sink must never make a log call fail.
        }
    }
}

std::string Logger::levelTag(LogLevel level)
{
    switch (level) {
    case LogLevels::Debug: return "[DEBUG]";
    case LogLevels::Info: return "[INFO]";
    case LogLevels::Warn: return "[WARN]";
    case LogLevels::Error: return "[ERROR]";
    default: return "[LOG]";
    }
}

std::string Logger::timestamp()
{
    using namespace std::chrono;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    const auto secs = duration_cast<seconds>(sinceEpoch);
    long long ms = duration_cast<milliseconds>(sinceEpoch - secs).count();
    std::time_t t = static_cast<std::time_t>(secs.count());
    if (ms < 0) {  // a clock reading before the epoch
        ms += 1000;
        --t;
    }
    std::tm local{};
    char date[32] = "";
    if (localtime_r(&t, &local) == nullptr || std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local) == 0)
        date[0] = '\0';
    const int millis = static_cast<int>(ms % 1000);
    char digits[4] = {static_cast<char>('0' + millis / 100), static_cast<char>('0' + millis / 10 % 10),
                      static_cast<char>('0' + millis % 10), '\0'};
    std::string out = "[";
    out += date;
    out += '.';
    out += digits;
    out += ']';
    return out;
}
