#pragma once

#include <filesystem>

#include <wx/string.h>

// Keeps a second copy of the program from running beside the first on the
// same data: an exclusive lock on a file in the user's data folder, beside
// the database it guards. Every user has a data folder of their own, so one
// user's copy never turns another's away, and no other account can hold the
// lock. The kernel drops the lock when the holding process ends, however it
// ends.
class SingleInstanceLock {
public:
    // Takes the lock at once, on a file in `folder` (the data folder).
    SingleInstanceLock(const wxString& name, const std::filesystem::path& folder);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Another process holds the lock. False too when the lock could not be
    // taken for any other reason (that copy runs unguarded).
    bool isAlreadyRunning() const { return alreadyRunning; }
    // Whether this object holds the lock now.
    bool isHeld() const { return handle >= 0; }
    // Gives the lock up; a second call does nothing.
    void release();

    // The lock file for `name` in `folder`: the name without its "Global\"
    // prefix, path separators replaced.
    static std::filesystem::path lockFilePath(const wxString& name, const std::filesystem::path& folder);

private:
    void acquire(const wxString& name, const std::filesystem::path& file);

    bool alreadyRunning = false;
    int handle = -1;  // the open lock file while the lock is held, else -1
};

// "Global\Tallowbrook_SingleInstance".
const wxString& singleInstanceLockName();
