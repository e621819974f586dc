// The file behind the write connection: noticing that the file at the path
// is no longer the one open, and letting go of it without harm to either.
#include "core/database_manager.h"

#include <sqlite3.h>

#include "core/logger.h"

bool DatabaseManager::fileMoved() const
{
    return moved.load();
}

void DatabaseManager::setOnFileMoved(std::function<void()> callback)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    onFileMoved = std::move(callback);
    if (onFileMoved && moved)
        onFileMoved();
}

bool DatabaseManager::writable()
{
    if (!db)
        return false;
    // Inside a transaction the file was looked at when it began.
    if (!sqlite3_get_autocommit(db) || !fileHasMoved())
        return true;
    letGoOfMovedFile();
    return false;
}

bool DatabaseManager::fileHasMoved() const
{
    // One stat of the path, compared with the open file.
    int hasMoved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &hasMoved) == SQLITE_OK && hasMoved != 0;
}

void DatabaseManager::letGoOfMovedFile()
{
    moved = true;
    gLogger.log(LogLevels::Error,
                "Database file %s was moved, deleted or replaced while open: nothing more is saved until the "
                "program is started again",
                filePath.c_str());
    {
        std::lock_guard<std::mutex> readLock(readerMutex);
        reader.close();
    }
    // SQLite closes a moved file without its checkpoint and leaves the log
    // under the old name, where the next open would apply it to the new
    // file. So the log goes into the open file first (wherever it is now,
    // through the open descriptors) and is then removed, as is its index.
    statements.clear();
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK)
        gLogger.log(LogLevels::Warn, "The last changes could not be kept in the moved database file: %s",
                    sqlite3_errmsg(db));
    closeConnections();
    companions.removeOurs();
    if (onFileMoved)
        onFileMoved();
}
