#pragma once

#include <cstdint>
#include <string>

#include "core/logger.h"

// Appends log lines to a file, one write per line, so a reader following the
// file always sees whole lines. The file is opened without following a
// symbolic link, and opened anew when it was deleted or replaced; a file of
// ours found with a wider mode is made private to its owner. Once it has
// passed its size limit it is renamed to the same name with ".1" (replacing
// an older one) and the next line starts a new file; where the rename fails
// the file starts over instead, so the log stays bounded either way.
class FileLogger : public ILoggerSink {
public:
    static constexpr std::uint64_t kRolloverBytes = 16 * 1024 * 1024;

    explicit FileLogger(std::string path, std::uint64_t rolloverBytes = kRolloverBytes);
    ~FileLogger() override;
    FileLogger(const FileLogger&) = delete;
    FileLogger& operator=(const FileLogger&) = delete;

    // `level` is not used: every line goes to the file.
    void write(LogLevel level, const std::string& line) override;

    void open();
    void reopen();
    void setPath(std::string path);

private:
    void close();
    // True when the path no longer names the file that is open; `size` is
    // the open file's size (0 when unknown).
    bool fileGone(std::uint64_t& size) const;
    // Moves the full file aside and starts a new one; where it cannot be
    // moved, starts it over.
    void rollOver();
    // One write of the line and its line end to the open file.
    void appendLine(const std::string& line);

    std::string path;
    std::uint64_t rolloverBytes;
    int fd = -1;  // the open log file, or -1
    // A failed rollover is reported once, not at every one after it, until
    // a rename works again.
    bool rolloverFailed = false;
};
