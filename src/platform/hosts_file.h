#pragma once

#include <sys/stat.h>

#include <mutex>
#include <set>
#include <string>

// Which names the hosts file answers, so that a lookup of them never waits
// behind lookups that a name server holds. It answers at once only when the
// name service switch asks the hosts file first; both files are read again
// when they change.
class HostsFile {
public:
    HostsFile(std::string hostsPath = "/etc/hosts", std::string switchPath = "/etc/nsswitch.conf");

    // Whether the system's lookup of `name` for `family` (AF_INET, AF_INET6
    // or AF_UNSPEC) ends in the hosts file without asking anything else.
    bool answersAtOnce(const std::string& name, int family);

private:
    struct Seen {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        bool operator==(const Seen& other) const;
    };
    static Seen look(const std::string& path);
    void reload();

    std::string hostsPath;
    std::string switchPath;
    std::mutex mutex;
    Seen hostsSeen;
    Seen switchSeen;
    bool loaded = false;
    bool filesFirst = false;
    // Lower-case names with an address of each family.
    std::set<std::string> withIpv4;
    std::set<std::string> withIpv6;
};
