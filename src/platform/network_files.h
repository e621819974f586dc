#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/network_interfaces.h"

// Readers of the files that describe the network set-up: the routing tables
// in /proc, the resolver's configuration and the per-interface folders of
// sysfs. Each takes the root folder that those paths lie below.

// A default route: the interface it leaves through, its next hop as text
// and its metric.
struct DefaultRoute {
    std::string interfaceName;
    std::string gateway;
    std::uint32_t metric = 0;

    bool operator==(const DefaultRoute&) const = default;
};

// The IPv4 default routes with a next hop of /proc/net/route, in file order.
std::vector<DefaultRoute> parseIpv4DefaultRoutes(std::string_view text);
// The IPv6 default routes with a next hop of /proc/net/ipv6_route, in file order.
std::vector<DefaultRoute> parseIpv6DefaultRoutes(std::string_view text);
// The next hop of interface `name`: its IPv4 default route of the lowest
// metric, else its IPv6 one; empty without either. Equal metrics: the
// first listed.
std::string gatewayOf(const std::string& name, const std::vector<DefaultRoute>& ipv4,
                      const std::vector<DefaultRoute>& ipv6);

// The addresses of the "nameserver" lines of a resolv.conf, in file order;
// lines whose address is not an IPv4 or IPv6 address are skipped.
std::vector<std::string> parseNameservers(std::string_view text);
// Whether every address is on the loopback network: a local stub resolver.
bool onlyLocalResolvers(const std::vector<std::string>& servers);
// The name servers of etc/resolv.conf below `root`; when that names only a
// local stub, the upstream list that systemd-resolved keeps in
// run/systemd/resolve/resolv.conf (the stub itself when that list is empty
// or missing).
std::vector<std::string> readDnsServers(const std::filesystem::path& root);

// sys/class/net/NAME below `root`; nothing for a name that is not a single
// path component.
std::optional<std::filesystem::path> interfaceFolder(const std::filesystem::path& root,
                                                     const std::string& name);
// The link speed in bits per second from the interface's "speed" file, which
// counts Mb/s; 0 when it says -1 (unknown), cannot be read or is out of range.
std::uint64_t readLinkSpeed(const std::filesystem::path& root, const std::string& name);
// The driver's name: the last component of the device's "driver" link;
// empty when the interface has no device or driver.
std::string readDriverName(const std::filesystem::path& root, const std::string& name);
// Virtual without a device behind it, wireless when sysfs has wireless
// extensions or a radio for it, else Ethernet.
InterfaceKind readInterfaceKind(const std::filesystem::path& root, const std::string& name);

// A whole small file; nothing when it cannot be opened or read.
std::optional<std::string> readSmallFile(const std::filesystem::path& path);
// An unsigned decimal number with optional surrounding blanks and newline.
std::optional<std::uint64_t> parseUnsigned(std::string_view text);
