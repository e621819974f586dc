#pragma once

#include <string>

#include "core/logger.h"

// Appends log lines to a file, one write per line, so a reader following the
// file always sees whole lines. The file is opened without following a
// symbolic link, and opened anew when it was deleted or replaced.
class FileLogger : public ILoggerSink {
public:
    explicit FileLogger(std::string path);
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
    // True when the path no longer names the file that is open.
    bool fileGone() const;

    std::string path;
    int fd = -1;  // the open log file, or -1
};
