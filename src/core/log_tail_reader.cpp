#include "core/log_tail_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

constexpr std::size_t kChunk = 65536;

// A read that filled its limit may have stopped inside a line: keep the
// whole lines, the rest is read next time. (Without any line end the text
// is kept as it is.)
void keepWholeLines(std::string& data, std::size_t limit)
{
    if (data.size() < limit)
        return;
    const std::size_t lastEnd = data.rfind('\n');
    if (lastEnd != std::string::npos)
        data.resize(lastEnd + 1);
}

} // namespace

bool truncateLogFile(const std::filesystem::path& file)
{
    // O_NONBLOCK: opening a FIFO planted at the path must not hang.
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void splitLogLines(std::string_view text, std::vector<std::string>& lines)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::size_t length = end - start;
        if (length > 0 && text[start + length - 1] == '\r')
            --length;
        std::string line = validUtf8(text.substr(start, length));
        line += '\n';
        lines.push_back(std::move(line));
        start = next;
    }
}

LogTailReader::LogTailReader(std::filesystem::path file, std::string cutMarker)
    : file(std::move(file))
    , cutMarker(std::move(cutMarker))
{
}

LogTailReader::~LogTailReader()
{
    close();
}

bool LogTailReader::open()
{
    close();
    // O_NONBLOCK: a FIFO at the path must not hang the reader; anything but
    // a regular file is refused below.
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return false;
    }
    device = st.st_dev;
    inode = st.st_ino;
    offset = 0;
    return true;
}

void LogTailReader::close()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

bool LogTailReader::readFrom(std::uint64_t from, std::string& data, std::size_t limit)
{
    data.clear();
    char buffer[kChunk];
    std::uint64_t at = from;
    while (data.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - data.size());
        const ssize_t n = ::pread(fd, buffer, want, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<std::size_t>(n));
        at += static_cast<std::uint64_t>(n);
    }
    return !data.empty();
}

bool LogTailReader::readToEnd(std::vector<std::string>& lines)
{
    if (fd < 0)
        return false;
    std::string data;
    if (!readFrom(offset, data, kPollBytes))
        return false;
    keepWholeLines(data, kPollBytes);
    offset += data.size();
    splitLogLines(data, lines);
    return true;
}

void LogTailReader::finishOldFile(std::vector<std::string>& lines)
{
    // Nothing is appended to it any more: read all that is left.
    while (readToEnd(lines)) {
    }
    close();
}

std::vector<std::string> LogTailReader::readInitialTail()
{
    std::vector<std::string> lines;
    if (!open())
        return lines;
    struct stat st {};
    const std::uint64_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    bool cut = false;
    std::uint64_t from = 0;
    if (size > kTailBytes) {
        from = size - kTailBytes;
        cut = true;
    }
    std::string data;
    readFrom(from, data, kTailBytes);
    keepWholeLines(data, kTailBytes);
    offset = from + data.size();
    std::string_view text = data;
    if (cut) {
        // The first line is usually cut in the middle: start after it.
        const std::size_t newline = text.find('\n');
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    }
    splitLogLines(text, lines);
    if (lines.size() > kTailLines) {
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kTailLines));
        cut = true;
    }
    if (cut)
        lines.insert(lines.begin(), validUtf8(cutMarker) + "\n");
    return lines;
}

std::vector<std::string> LogTailReader::poll(bool restart)
{
    std::vector<std::string> lines;
    if (restart)
        offset = 0;
    if (fd < 0) {
        if (!open())
            return lines;
        readToEnd(lines);
        return lines;
    }

    struct stat atPath {};
    if (::stat(file.c_str(), &atPath) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            // Deleted: what was written before is still ours to show; the
            // file made anew later is opened by a following poll.
            finishOldFile(lines);
        } else {
            readToEnd(lines); // the path cannot be checked now: keep following
        }
        return lines;
    }
    if (atPath.st_dev != device || atPath.st_ino != inode) {
        // Replaced by a rename or recreated: finish the old file, then read
        // the new one from its start.
        finishOldFile(lines);
        if (open())
            readToEnd(lines);
        return lines;
    }
    struct stat current {};
    if (::fstat(fd, &current) == 0 && static_cast<std::uint64_t>(std::max<off_t>(current.st_size, 0)) < offset)
        offset = 0; // truncated in place
    readToEnd(lines);
    return lines;
}
