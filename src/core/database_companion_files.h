#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The "-wal" and "-shm" files SQLite keeps beside an open database file.
//
// SQLite opens them by name once and then keeps using them; when the
// database file is moved away or replaced, they stay under the old name,
// where the next open would take them for the new file's. Noting them while
// they are known to be ours lets them be removed then without touching files
// that another program has since put there.
class DatabaseCompanionFiles {
public:
    // Notes the companions of `databasePath` that exist now.
    void note(const std::string& databasePath);
    // Removes each noted file that is still the same file; forgets them all.
    void removeOurs();
    void forget() { files.clear(); }

private:
    struct Noted {
        std::string path;
        dev_t device;
        ino_t inode;
    };
    std::vector<Noted> files;
};
