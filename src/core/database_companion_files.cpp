/*
 * Remembers SQLite's side files by device and inode, so that later only those same files are
 * deleted, not newer ones under the same names.
 */
#include "core/database_companion_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

void DatabaseCompanionFiles::note(const std::string& databasePath)
{
    files.clear();
    for (const char* suffix : std::array<const char*, 2>{"-wal", "-shm"}) {
        const std::string path = databasePath + suffix;
        struct stat st {};
        // lstat does not follow symbolic links, so a link is not noted.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.push_back({path, st.st_dev, st.st_ino});
    }
}

void DatabaseCompanionFiles::removeOurs()
{
    for (const Noted& file : files) {
        struct stat st {};
        if (::lstat(file.path.c_str(), &st) == 0 && st.st_dev == file.device && st.st_ino == file.inode)
            ::unlink(file.path.c_str());
    }
    files.clear();
}
