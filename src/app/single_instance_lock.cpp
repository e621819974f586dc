/*
 * Turns the lock name into a file path, opens that file and asks flock for an exclusive lock
 * without waiting. The open descriptor carries the lock and stays in handle until release or the
 * destructor closes it. When the lock fails for a reason other than another holder, the error is
 * logged and both isHeld and isAlreadyRunning stay false.
 */
#include "app/single_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "core/logger.h"

namespace {

void logUnguarded(const wxString& name, int error)
{
    gLogger.log(LogLevels::Error,
                "single instance: the lock \"%s\" could not be taken (error %lu); this copy runs unguarded",
                name.utf8_string().c_str(), static_cast<unsigned long>(error));
}

// Opened for reading only, so it is never truncated or written; created
// private to the user; never follows a planted link; O_NONBLOCK so a planted
// FIFO cannot hang the start. flock needs no write access.
int openLockFile(const std::filesystem::path& file)
{
    return ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
}

} // namespace

const wxString& singleInstanceLockName()
{
    static const wxString name = "Global\\Tallowbrook_SingleInstance";
    return name;
}

SingleInstanceLock::SingleInstanceLock(const wxString& name, const std::filesystem::path& folder)
{
    acquire(name, lockFilePath(name, folder));
}

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

std::filesystem::path SingleInstanceLock::lockFilePath(const wxString& name, const std::filesystem::path& folder)
{
    wxString leaf = name;
    // StartsWith stores the rest only on a match, so a name without the prefix stays whole.
    // "Global\A/b" ends up as "A_b".
    leaf.StartsWith("Global\\", &leaf);
    leaf.Replace("/", "_");
    leaf.Replace("\\", "_");
    // These names would mean the folder itself or its parent; the underscore turns ".." into the
    // file name "_..".
    if (leaf.empty() || leaf == "." || leaf == "..")
        leaf = "_" + leaf;
    return folder / leaf.utf8_string();
}

void SingleInstanceLock::acquire(const wxString& name, const std::filesystem::path& file)
{
    const int fd = openLockFile(file);
    if (fd < 0) {
        logUnguarded(name, errno);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            alreadyRunning = true;
        else
            logUnguarded(name, error);
        return;
    }
    handle = fd;
}

void SingleInstanceLock::release()
{
    if (handle < 0)
        return;
    ::close(handle);
    handle = -1;
}
