#include "core/file_logger.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

void reportOnStderr(const std::string& message)
{
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

FileLogger::FileLogger(std::string path, std::uint64_t rolloverBytes)
    : path(std::move(path))
    , rolloverBytes(rolloverBytes)
{
    if (!this->path.empty())
        open();
}

FileLogger::~FileLogger()
{
    close();
}

void FileLogger::close()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

void FileLogger::open()
{
    close();
    // O_NOFOLLOW: the log lives in a folder every user can write to; a
    // symbolic link planted at its name must not redirect our writes.
    // O_NONBLOCK: a FIFO planted there must not hang the program (it has no
    // effect on a regular file, and anything else is refused below).
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kOwnerOnly);
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            close();
        // A file left by an earlier run or another program keeps its mode
        // when opened: one of ours is made private again (it names hosts).
        else if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != kOwnerOnly)
            ::fchmod(fd, kOwnerOnly);
    }
    if (fd < 0) {
        reportOnStderr("Failed to open log file: " + path + "\n");
    }
}

void FileLogger::reopen()
{
    close();
    open();
}

void FileLogger::setPath(std::string newPath)
{
    path = std::move(newPath);
    reopen();
}

bool FileLogger::fileGone(std::uint64_t& size) const
{
    size = 0;
    if (fd < 0)
        return true;
    struct stat atPath {};
    if (::lstat(path.c_str(), &atPath) != 0) {
        // Only a missing file is a reason to start a new one; any other error
        // (a folder we may not search, for example) keeps the open file.
        return errno == ENOENT || errno == ENOTDIR;
    }
    struct stat open {};
    if (::fstat(fd, &open) != 0)
        return true;
    size = static_cast<std::uint64_t>(std::max<off_t>(open.st_size, 0));
    return atPath.st_dev != open.st_dev || atPath.st_ino != open.st_ino;
}

void FileLogger::rollOver()
{
    // rename replaces an older ".1" in one step, and a link planted there is
    // replaced, never followed. A reader holding the old file reads it to its
    // end and then follows the new one.
    const std::string rolled = path + ".1";
    if (::rename(path.c_str(), rolled.c_str()) == 0) {
        rolloverFailed = false;
        reopen();
        return;
    }
    // The old lines cannot be kept aside (a folder holds the ".1" name, the
    // folder is read-only): the file starts over, so the log stays bounded.
    if (::ftruncate(fd, 0) != 0)
        return;
    if (rolloverFailed)
        return;
    rolloverFailed = true;
    const std::string message = "Failed to roll over log file: " + path;
    reportOnStderr(message + "\n");
    // Said in the file as well: a program started from the desktop has no
    // console, and the reader should know why the earlier lines are gone.
    appendLine(Logger::timestamp() + " " + Logger::levelTag(LogLevels::Warn) + " " + message +
               " (it cannot be moved to " + rolled + "); it was started over");
}

void FileLogger::appendLine(const std::string& line)
{
    std::string data = line;
    data += '\n';
    // One write per line: with O_APPEND the line lands whole at the end even
    // while another process appends to or truncates the file.
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void FileLogger::write(LogLevel, const std::string& line)
{
    if (path.empty())
        return;
    std::uint64_t size = 0;
    if (fileGone(size)) {
        reopen();
        size = 0;
    }
    // A file past its limit is moved aside before the line goes to a new one.
    if (fd >= 0 && size > rolloverBytes)
        rollOver();
    if (fd < 0)
        return;
    appendLine(line);
}
