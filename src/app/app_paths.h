#pragma once

#include <filesystem>
#include <system_error>

// Where the program keeps its files for the user running it, after the XDG
// base directory rules: a variable that is unset, empty or not an absolute
// path is ignored in favour of the default below the home folder.

// $XDG_DATA_HOME/tallowbrook (default ~/.local/share/tallowbrook): the database
// and, beside it, the single-instance lock.
std::filesystem::path userDataFolder();
// The database file in the data folder.
std::filesystem::path databasePath();
// $XDG_STATE_HOME/tallowbrook/tallowbrook.log (default ~/.local/state/...).
// Per user, so no other local account can plant, hold or read our log.
std::filesystem::path logFilePath();

// Creates the folder with its missing parents; folders it creates get `mode`
// (less the umask). True when the folder exists afterwards.
bool makeFolders(const std::filesystem::path& folder, std::filesystem::perms mode, std::error_code& error);
