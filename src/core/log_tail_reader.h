#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/utf8_text.h"

// Follows a log file that another part of the process keeps appending to:
// first the end of it, then whatever was added since the last poll. It notices
// a file truncated in place, deleted (and later recreated) or replaced by a
// rename, and then reads the new file from its start. One thread uses it; no
// call throws for a file-system failure, and every line it hands out is valid
// UTF-8 and ends in "\n".
class LogTailReader {
public:
    // The initial tail holds at most this many bytes of the file ...
    static constexpr std::uint64_t kTailBytes = 262144;
    // ... and at most this many lines.
    static constexpr std::size_t kTailLines = 500;
    // One poll reads at most this much (whole lines), so that a burst is
    // shown over a few polls and a stop request is never kept waiting.
    static constexpr std::size_t kPollBytes = 1048576;

    // `cutMarker` (UTF-8, without a line end) leads the initial tail when
    // earlier lines were left out.
    LogTailReader(std::filesystem::path file, std::string cutMarker);
    ~LogTailReader();
    LogTailReader(const LogTailReader&) = delete;
    LogTailReader& operator=(const LogTailReader&) = delete;

    // Opens the file and reads its end: the whole file when it is at most
    // kTailBytes long, else its last kTailBytes without the first (partial)
    // line; then its last kTailLines lines. The marker comes first when
    // anything was left out. Empty when the file cannot be opened.
    std::vector<std::string> readInitialTail();

    // One poll: the lines added since the last read. `restart` reads the
    // file again from its start (it was cleared by us). A file that is not
    // open is tried again; one that shrank, or whose path now names another
    // file, is read from its start. Lines read here are not capped; a burst
    // larger than kPollBytes comes over several polls.
    std::vector<std::string> poll(bool restart = false);

    bool isOpen() const { return fd >= 0; }
    // The offset the next read starts at.
    std::uint64_t position() const { return offset; }

private:
    bool open();
    void close();
    // Reads whole lines from `offset` on, at most kPollBytes, advancing
    // `offset`; false when there was nothing to read.
    bool readToEnd(std::vector<std::string>& lines);
    // Reads what is left of a file that was deleted or replaced, and closes it.
    void finishOldFile(std::vector<std::string>& lines);
    // Reads at most `limit` bytes from `from` on into `data`; false when
    // nothing could be read.
    bool readFrom(std::uint64_t from, std::string& data, std::size_t limit);

    std::filesystem::path file;
    std::string cutMarker;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t offset = 0;
};

// The text split after every "\n"; a last piece without one gets it added.
// A carriage return before a line end is dropped. Each line is made valid
// UTF-8 (validUtf8).
void splitLogLines(std::string_view text, std::vector<std::string>& lines);

// Empties the file in place, without following a symbolic link and without
// creating a missing file. False when it could not be opened for writing.
bool truncateLogFile(const std::filesystem::path& file);
