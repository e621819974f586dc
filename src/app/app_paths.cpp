/*
 * Works out where the program's files belong and creates folders on request. Each path joins a
 * base folder, from an XDG variable or below the home folder, with the program's own folder name.
 * The path functions create nothing, so a caller runs makeFolders on the parent folder before it
 * opens a file there.
 */
#include "app/app_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kFolderName = "tallowbrook";

// Tries HOME, then the account database, then "/", so the result is never empty.
std::filesystem::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::filesystem::path baseFolder(const char* variable, const char* fallbackBelowHome)
{
    if (const char* value = std::getenv(variable); value && *value) {
        std::filesystem::path path(value);
        if (path.is_absolute())
            return path;
    }
    return homeFolder() / fallbackBelowHome;
}

} // namespace

std::filesystem::path userDataFolder()
{
    return baseFolder("XDG_DATA_HOME", ".local/share") / kFolderName;
}

std::filesystem::path databasePath()
{
    return userDataFolder() / "tallowbrook.db";
}

std::filesystem::path logFilePath()
{
    return baseFolder("XDG_STATE_HOME", ".local/state") / kFolderName / "tallowbrook.log";
}

bool makeFolders(const std::filesystem::path& folder, std::filesystem::perms mode, std::error_code& error)
{
    error.clear();
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        // EEXIST also comes back for a plain file of that name; the stat after the loop tells the
        // two apart.
        if (::mkdir(partial.c_str(), static_cast<mode_t>(mode)) == 0 || errno == EEXIST)
            continue;
        error.assign(errno, std::generic_category());
        return false;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        error.assign(errno, std::generic_category());
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    return true;
}
