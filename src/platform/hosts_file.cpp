#include "platform/hosts_file.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace {

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string withoutComment(const std::string& line)
{
    return line.substr(0, line.find('#'));
}

// Whether the "hosts:" line of the name service switch names the hosts file
// first. Without that file the C library asks the name server first.
bool switchAsksFilesFirst(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(withoutComment(line));
        std::string key, first;
        if (!(fields >> key) || key != "hosts:")
            continue;
        return (fields >> first) && first == "files";
    }
    return false;
}

} // namespace

bool HostsFile::Seen::operator==(const Seen& other) const
{
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

HostsFile::HostsFile(std::string hostsPath_, std::string switchPath_)
    : hostsPath(std::move(hostsPath_))
    , switchPath(std::move(switchPath_))
{
}

HostsFile::Seen HostsFile::look(const std::string& path)
{
    Seen seen;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        seen.device = info.st_dev;
        seen.inode = info.st_ino;
        seen.size = info.st_size;
        seen.modified = info.st_mtim;
    }
    return seen;
}

void HostsFile::reload()
{
    const Seen hosts = look(hostsPath);
    const Seen nsswitch = look(switchPath);
    if (loaded && hosts == hostsSeen && nsswitch == switchSeen)
        return;
    hostsSeen = hosts;
    switchSeen = nsswitch;
    loaded = true;
    filesFirst = switchAsksFilesFirst(switchPath);
    withIpv4.clear();
    withIpv6.clear();
    std::ifstream in(hostsPath);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(withoutComment(line));
        std::string address, name;
        if (!(fields >> address))
            continue;
        in_addr v4{};
        in6_addr v6{};
        std::set<std::string>* names = nullptr;
        if (::inet_pton(AF_INET, address.c_str(), &v4) == 1)
            names = &withIpv4;
        else if (::inet_pton(AF_INET6, address.c_str(), &v6) == 1)
            names = &withIpv6;
        if (names == nullptr)
            continue;
        while (fields >> name)
            names->insert(lowerCase(name));
    }
}

bool HostsFile::answersAtOnce(const std::string& name, int family)
{
    const std::string key = lowerCase(name);
    std::lock_guard<std::mutex> lock(mutex);
    reload();
    if (!filesFirst)
        return false;
    const bool v4 = withIpv4.count(key) != 0;
    const bool v6 = withIpv6.count(key) != 0;
    switch (family) {
    case AF_INET:
        return v4;
    case AF_INET6:
        return v6;
    case AF_UNSPEC:
        return v4 || v6;
    default:
        return false;
    }
}
