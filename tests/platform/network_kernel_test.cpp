// Adapters and rates on real kernel interfaces: a veth pair in a network
// namespace (and a sysfs of that namespace) that the test makes itself.
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/network_adapter.h"
#include "core/traffic_rate.h"
#include "support/core/scratch_folder.h"

namespace {

// Runs `ip` with the arguments; true when it succeeded.
bool ip(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "ip");
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, STDOUT_FILENO);
        execvp("ip", argv.data());
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sends `count` broadcast frames of `size` bytes out of interface `index`.
bool sendFrames(unsigned index, int count, std::size_t size)
{
    int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
    if (fd < 0)
        return false;
    std::vector<unsigned char> frame(size, 0x5a);
    std::memset(frame.data(), 0xff, ETH_ALEN);  // broadcast destination
    const std::uint16_t experimental = htons(0x88B5);
    std::memcpy(frame.data() + 12, &experimental, sizeof experimental);
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = static_cast<int>(index);
    to.sll_halen = ETH_ALEN;
    std::memset(to.sll_addr, 0xff, ETH_ALEN);
    bool sent = true;
    for (int i = 0; i < count && sent; ++i)
        sent = sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(frame.size());
    ::close(fd);
    return sent;
}

const NetworkAdapter* findAdapter(const std::vector<NetworkAdapter>& adapters, const wxString& name)
{
    for (const auto& adapter : adapters)
        if (adapter.name == name)
            return &adapter;
    return nullptr;
}

// The body of the test, in a child process inside the new namespaces; an
// empty return is success, anything else says what failed.
std::string runInNamespace(const std::filesystem::path& root)
{
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0)
        return "unshare: " + std::string(std::strerror(errno));
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "private mounts: " + std::string(std::strerror(errno));
    // sysfs shows the interfaces of the namespace that mounts it.
    std::filesystem::create_directories(root / "sys");
    if (mount("sysfs", (root / "sys").c_str(), "sysfs", 0, nullptr) != 0)
        return "sysfs: " + std::string(std::strerror(errno));
    std::filesystem::create_symlink("/proc", root / "proc");
    std::filesystem::create_directories(root / "etc");
    std::ofstream(root / "etc/resolv.conf") << "nameserver 10.200.0.53\n";

    if (!ip({"link", "set", "lo", "up"}) || !ip({"link", "add", "tbva", "type", "veth", "peer", "name", "tbvb"}) ||
        !ip({"addr", "add", "10.200.0.1/24", "dev", "tbva"}) || !ip({"addr", "add", "10.200.0.2/24", "dev", "tbvb"}) ||
        !ip({"link", "set", "tbva", "up"}) || !ip({"link", "set", "tbvb", "up"}) ||
        !ip({"route", "add", "default", "via", "10.200.0.254", "dev", "tbvb", "onlink"}))
        return "the veth pair could not be set up";

    // The carrier of both ends comes up shortly after the links do.
    std::vector<NetworkAdapter> adapters;
    for (int attempt = 0; attempt < 200; ++attempt) {
        adapters = enumerateAdapters(root);
        if (adapters.size() == 2)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (adapters.size() != 2)
        return "expected both ends listed, got " + std::to_string(adapters.size());
    // The end with the default route comes first.
    if (adapters[0].name != "tbvb" || adapters[0].gateway != "10.200.0.254" || adapters[1].name != "tbva")
        return "order or gateway: " + adapters[0].name.utf8_string() + " " + adapters[0].gateway.utf8_string();
    const NetworkAdapter sender = *findAdapter(adapters, "tbva");
    const NetworkAdapter receiver = *findAdapter(adapters, "tbvb");
    if (sender.luid != if_nametoindex("tbva") || sender.ipv4Address != "10.200.0.1" ||
        sender.subnetMask != "255.255.255.0" || sender.macAddress.size() != 17 ||
        sender.dnsServers != std::vector<wxString>{"10.200.0.53"} || sender.description != "Virtual")
        return "facts of tbva: " + sender.ipv4Address.utf8_string() + " " + sender.description.utf8_string();

    RateSampler sent;
    RateSampler received;
    auto t0 = std::chrono::steady_clock::now();
    sent.sample(sender.readCounters(root), t0);
    received.sample(receiver.readCounters(root), t0);
    if (!sent.present() || !received.present())
        return "counters could not be read";
    if (!sendFrames(static_cast<unsigned>(sender.luid), 200, 1000))
        return "frames could not be sent: " + std::string(std::strerror(errno));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto t1 = std::chrono::steady_clock::now();
    sent.sample(sender.readCounters(root), t1);
    received.sample(receiver.readCounters(root), t1);
    if (!(sent.uploadRate() > 0) || !(received.downloadRate() > 0))
        return "no rate: sent " + std::to_string(sent.uploadRate()) + " received " +
               std::to_string(received.downloadRate());

    // A renamed interface keeps its identity; its counters still read.
    if (!ip({"link", "set", "tbvb", "down"}) || !ip({"link", "set", "tbvb", "name", "tbvc"}))
        return "rename failed";
    if (!receiver.readCounters(root).ok)
        return "the renamed interface's counters were not found";
    // One that is gone does not.
    if (!ip({"link", "del", "tbva"}))
        return "delete failed";
    if (sender.readCounters(root).ok || receiver.readCounters(root).ok)
        return "counters of a deleted interface";
    if (!enumerateAdapters(root).empty())
        return "adapters left after the delete";
    return {};
}

}  // namespace

TEST(KernelInterfaces, VethTrafficGivesARateAndVanishingEndsAreNoticed)
{
    testsupport::ScratchFolder scratch;
    int channel[2];
    ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        std::string failure;
        try {
            failure = runInNamespace(scratch.path());
        } catch (const std::exception& e) {
            failure = e.what();
        }
        umount2((scratch.path() / "sys").c_str(), MNT_DETACH);
        if (!failure.empty() && write(channel[1], failure.data(), failure.size()) < 0)
            _exit(2);
        _exit(failure.empty() ? 0 : 1);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (report.rfind("unshare:", 0) == 0 || report.rfind("sysfs:", 0) == 0)
        GTEST_SKIP() << "no network namespace of our own here: " << report;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
}
