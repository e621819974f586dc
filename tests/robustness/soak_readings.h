#pragma once

// What the soak run reads of the program beside it: its /proc entries and
// its log; and the name files it runs under in the cases by name.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/loopback_servers.h"

namespace soak {

namespace fs = std::filesystem;

// A numeric field of /proc/PID/status ("VmRSS", "Threads"), -1 when absent.
inline long statusField(pid_t pid, const std::string& name)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::atol(line.c_str() + name.size() + 1);
    return -1;
}

// User plus system CPU time of the process, in seconds.
inline double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; fields >> field; ++i) {  // field 3 is the state
        if (i == 14)
            user = std::stoull(field);
        if (i == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The completion time of every probe the program logged after `from`
// (seconds since the epoch), by host and service, from lines such as
// "[2024-05-01 12:00:00.123] [INFO] Scan probe: HOST / SERVICE => status=0 ...".
inline std::map<std::string, std::vector<double>> probeTimes(const fs::path& log, double from)
{
    std::map<std::string, std::vector<double>> times;
    std::ifstream in(log);
    std::string line;
    const std::string marker = "] Scan probe: ";
    while (std::getline(in, line)) {
        const std::size_t at = line.find(marker);
        const std::size_t arrow = line.find(" => ", at);
        if (line.size() < 25 || line[0] != '[' || at == std::string::npos || arrow == std::string::npos)
            continue;
        std::tm local{};
        if (!strptime(line.c_str() + 1, "%Y-%m-%d %H:%M:%S", &local))
            continue;
        local.tm_isdst = -1;
        const double when = static_cast<double>(std::mktime(&local)) + std::atoi(line.c_str() + 21) / 1000.0;
        if (when >= from)
            times[line.substr(at + marker.size(), arrow - at - marker.size())].push_back(when);
    }
    return times;
}

// Whether each probe's status is the one its host's own servers give: the
// answering servers accept TCP and answer HTTP with 200, and UDP port 9 is
// closed (refused). Counts the answering hosts' probes that got another.
inline std::size_t unearnedResults(const fs::path& log, double from, const std::set<std::string>& answering)
{
    std::size_t count = 0;
    std::ifstream in(log);
    std::string line;
    const std::string marker = "] Scan probe: ";
    while (std::getline(in, line)) {
        const std::size_t at = line.find(marker);
        const std::size_t arrow = line.find(" => status=", at);
        if (at == std::string::npos || arrow == std::string::npos)
            continue;
        std::tm local{};
        if (line.size() < 25 || !strptime(line.c_str() + 1, "%Y-%m-%d %H:%M:%S", &local))
            continue;
        local.tm_isdst = -1;
        if (static_cast<double>(std::mktime(&local)) < from)
            continue;
        const std::string key = line.substr(at + marker.size(), arrow - at - marker.size());
        const std::size_t slash = key.find(" / ");
        if (slash == std::string::npos || answering.count(key.substr(0, slash)) == 0)
            continue;
        const int status = std::atoi(line.c_str() + arrow + 11);
        const int expected = key.substr(slash + 3) == "UDP" ? 2 : 0;
        count += status != expected ? 1 : 0;
    }
    return count;
}

// Lines of the program's log that hold `text`.
inline std::size_t logLinesWith(const fs::path& log, const std::string& text)
{
    std::size_t count = 0;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Bytes of the log and the file it rolled over to.
inline std::uintmax_t logBytes(const fs::path& log)
{
    std::error_code error;
    std::uintmax_t total = 0;
    for (const fs::path& file : {log, fs::path(log.string() + ".1")}) {
        const std::uintmax_t size = fs::file_size(file, error);
        total += error ? 0 : size;
    }
    return total;
}

// Open descriptors of the process.
inline long openDescriptors(pid_t pid)
{
    std::error_code error;
    long count = 0;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return count;
}

// The soft open-file limit the process runs with, -1 when unknown.
inline long openFileLimitOf(pid_t pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(limits, line))
        if (line.rfind("Max open files", 0) == 0)
            return std::atol(line.c_str() + 14);
    return -1;
}

// Gives this process a mount namespace of its own in which `hosts` and a
// resolv.conf naming a loopback name server that never answers stand over the
// system's files; the program started later inherits both. Returns the
// silent server's socket, -1 on failure.
inline int installNames(const fs::path& folder, const std::string& hosts)
{
    const int server = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = probetest::loopbackAddress("127.0.0.1", 53);
    if (server < 0 || ::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "port 53 on loopback: %s\n", std::strerror(errno));
        return -1;
    }
    std::ofstream(folder / "resolv.conf") << "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n";
    std::ofstream(folder / "hosts") << "127.0.0.1 localhost\n" << hosts;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount((folder / "resolv.conf").c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0 ||
        ::mount((folder / "hosts").c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
        std::fprintf(stderr, "no private mount namespace for the name files: %s\n", std::strerror(errno));
        return -1;
    }
    return server;
}

} // namespace soak
