// The routing tables, the resolver's configuration and the sysfs number
// files, as the system (or a container's bind mount) presents them.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/network_files.h"
#include "platform/network_interfaces.h"

namespace {

// The files the readers take from below a root folder; the input holds their
// texts one after another, split at byte 0x01.
const char* const kFiles[] = {
    "etc/resolv.conf",
    "run/systemd/resolve/resolv.conf",
    "sys/class/net/eth0/speed",
    "sys/class/net/eth0/ifindex",
    "sys/class/net/eth0/statistics/rx_bytes",
    "sys/class/net/eth0/statistics/tx_bytes",
};

void readFromFolder(std::string_view input)
{
    static const std::filesystem::path root = fuzzsupport::scratchFolder() + "/root";
    for (const char* name : kFiles) {
        const std::filesystem::path file = root / name;
        std::filesystem::create_directories(file.parent_path());
        const std::size_t end = std::min(input.find('\x01'), input.size());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    (void)readDnsServers(root);
    (void)readLinkSpeed(root, "eth0");
    (void)readInterfaceKind(root, "eth0");
    (void)readDriverName(root, "eth0");
    // Index 2: what ifindex must say for the counters to be read.
    (void)readInterfaceCounters(root, "eth0", 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto ipv4 = parseIpv4DefaultRoutes(text);
    const auto ipv6 = parseIpv6DefaultRoutes(text);
    for (const DefaultRoute& route : ipv4)
        (void)gatewayOf(route.interfaceName, ipv4, ipv6);
    for (const DefaultRoute& route : ipv6)
        (void)gatewayOf(route.interfaceName, ipv4, ipv6);
    const auto servers = parseNameservers(text);
    (void)onlyLocalResolvers(servers);
    (void)parseUnsigned(text);
    readFromFolder(text);
    return 0;
}
