/*
 * Forks a child that moves into its own network and mount namespaces, binds UDP port 53 on
 * loopback and mounts a resolv.conf naming that address, then runs the body. The exit code carries
 * the outcome back to the parent: 0 for no faults, 1 for faults, and kSkipExitCode when the setup
 * was not possible.
 */
#include "support/core/silent_name_server.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/socket_handle.h"

namespace testsupport {
namespace {

constexpr int kSkipExitCode = 77;

// A network namespace of the child's own, with loopback up: port 53 there
// is free even while other tests run the same server beside it.
bool enterPrivateNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    const SocketHandle control = SocketHandle::open(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if (!control.valid() || ::ioctl(control.get(), SIOCGIFFLAGS, &request) != 0)
        return false;
    // A new network namespace starts with loopback down. The flags were read first so that IFF_UP
    // is added and the others stay.
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    return ::ioctl(control.get(), SIOCSIFFLAGS, &request) == 0;
}

// Why the silent name server could not be set up in this (child) process, or "".
std::string installSilentNameServer(const std::string& folder, SocketHandle& server)
{
    // This must come before the socket is opened, because a socket belongs to the namespace it was
    // created in.
    if (!enterPrivateNetwork())
        return "no network namespace of our own";
    // The caller owns the socket, so it stays bound while the body runs. Queries then queue unread
    // instead of being refused, which would end a lookup early.
    server = SocketHandle::open(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!server.valid() || ::bind(server.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return "port 53 on loopback could not be bound";
    const std::string conf = folder + "/resolv.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is mounted.
    std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n";
    if (::unshare(CLONE_NEWNS) != 0)
        return "no mount namespace of our own";
    // Making every mount private first keeps the bind mount from spreading to the parent's
    // namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
        return "resolv.conf could not be replaced";
    return "";
}

} // namespace

SilentNameServerRun runWithSilentNameServer(const std::string& folder, const std::function<int()>& body)
{
    // Output still buffered at the fork would be printed by both processes.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return SilentNameServerRun::Failed;
    if (child == 0) {
        SocketHandle server;
        const std::string why = installSilentNameServer(folder, server);
        if (!why.empty()) {
            std::fprintf(stderr, "skip: %s\n", why.c_str());
            ::_exit(kSkipExitCode);
        }
        const int faults = body();
        std::fflush(nullptr);
        // No destructors, no exit handlers: they belong to the parent.
        ::_exit(faults == 0 ? 0 : 1);
    }
    int status = 0;
    // A child ended by a signal has no exit code and counts as failed.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return SilentNameServerRun::Failed;
    if (WEXITSTATUS(status) == kSkipExitCode)
        return SilentNameServerRun::Skipped;
    return WEXITSTATUS(status) == 0 ? SilentNameServerRun::Passed : SilentNameServerRun::Failed;
}

} // namespace testsupport
