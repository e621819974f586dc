// The system's interfaces: the address list, merged per interface and
// completed from /proc, /etc and sysfs.
#include "platform/network_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "platform/network_files.h"

namespace {

struct InterfaceListDeleter {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

// "eth0" of the alias label "eth0:1"; kernel names never hold a colon.
std::string baseName(const std::string& label)
{
    return label.substr(0, label.find(':'));
}

std::string addressText(const sockaddr* address)
{
    if (!address)
        return {};
    char buffer[INET6_ADDRSTRLEN] = {};
    const void* bytes = nullptr;
    if (address->sa_family == AF_INET)
        bytes = &reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
    else if (address->sa_family == AF_INET6)
        bytes = &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (!bytes || !inet_ntop(address->sa_family, bytes, buffer, sizeof buffer))
        return {};
    return buffer;
}

std::optional<InterfaceCounters> countersIn(const std::filesystem::path& root, const std::string& name,
                                            unsigned index)
{
    auto folder = interfaceFolder(root, name);
    if (!folder)
        return std::nullopt;
    auto indexText = readSmallFile(*folder / "ifindex");
    auto folderIndex = indexText ? parseUnsigned(*indexText) : std::nullopt;
    if (!folderIndex || *folderIndex != index)
        return std::nullopt;
    // The 64-bit counters; the link entry's statistics of the address list
    // are 32 bits wide and wrap every 4 GiB.
    auto received = readSmallFile(*folder / "statistics/rx_bytes");
    auto sent = readSmallFile(*folder / "statistics/tx_bytes");
    auto receivedOctets = received ? parseUnsigned(*received) : std::nullopt;
    auto sentOctets = sent ? parseUnsigned(*sent) : std::nullopt;
    if (!receivedOctets || !sentOctets)
        return std::nullopt;
    return InterfaceCounters{*receivedOctets, *sentOctets, true};
}

}  // namespace

std::vector<InterfaceAddressEntry> readInterfaceAddresses()
{
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0)
        return {};
    std::unique_ptr<ifaddrs, InterfaceListDeleter> list(raw);

    std::vector<InterfaceAddressEntry> entries;
    std::map<std::string, unsigned> indexByName;
    for (const ifaddrs* item = list.get(); item; item = item->ifa_next) {
        if (!item->ifa_name || !item->ifa_addr)
            continue;
        InterfaceAddressEntry entry;
        entry.label = item->ifa_name;
        entry.up = (item->ifa_flags & IFF_UP) != 0;
        entry.running = (item->ifa_flags & IFF_RUNNING) != 0;
        entry.loopback = (item->ifa_flags & IFF_LOOPBACK) != 0;
        switch (item->ifa_addr->sa_family) {
        case AF_PACKET: {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(item->ifa_addr);
            entry.family = InterfaceAddressEntry::Family::Link;
            entry.index = static_cast<unsigned>(link->sll_ifindex);
            const std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
            entry.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
            indexByName[entry.label] = entry.index;
            break;
        }
        case AF_INET:
            entry.family = InterfaceAddressEntry::Family::Ipv4;
            entry.address = addressText(item->ifa_addr);
            entry.netmask = addressText(item->ifa_netmask);
            break;
        case AF_INET6:
            entry.family = InterfaceAddressEntry::Family::Ipv6;
            entry.address = addressText(item->ifa_addr);
            break;
        default:
            continue;
        }
        entries.push_back(std::move(entry));
    }
    // The link entries come first and carry the index; the address entries
    // take it by name.
    for (auto& entry : entries) {
        if (entry.index != 0)
            continue;
        const std::string name = baseName(entry.label);
        auto found = indexByName.find(name);
        entry.index = found != indexByName.end() ? found->second : if_nametoindex(name.c_str());
    }
    return entries;
}

std::vector<SystemInterface> collectInterfaces(const std::vector<InterfaceAddressEntry>& entries,
                                               const std::filesystem::path& root)
{
    struct Gathered {
        SystemInterface facts;
        const InterfaceAddressEntry* flags = nullptr;
    };
    std::vector<Gathered> gathered;  // in the order the system lists them
    for (const auto& entry : entries) {
        if (entry.index == 0)
            continue;
        auto it = std::find_if(gathered.begin(), gathered.end(),
                               [&](const Gathered& g) { return g.facts.index == entry.index; });
        if (it == gathered.end()) {
            gathered.push_back({});
            it = std::prev(gathered.end());
            it->facts.index = entry.index;
            it->facts.name = baseName(entry.label);
            it->flags = &entry;
        }
        SystemInterface& facts = it->facts;
        if (entry.family == InterfaceAddressEntry::Family::Link) {
            // The link entry is never an alias: its label is the name.
            facts.name = entry.label;
            facts.hardwareAddress = entry.hardwareAddress;
            it->flags = &entry;
        } else if (entry.family == InterfaceAddressEntry::Family::Ipv4 && facts.ipv4Address.empty() &&
                   !entry.address.empty()) {
            facts.ipv4Address = entry.address;
            facts.subnetMask = entry.netmask;
        }
    }

    std::vector<SystemInterface> listed;
    const auto ipv4Text = readSmallFile(root / "proc/net/route");
    const auto ipv6Text = readSmallFile(root / "proc/net/ipv6_route");
    const auto ipv4Routes = ipv4Text ? parseIpv4DefaultRoutes(*ipv4Text) : std::vector<DefaultRoute>{};
    const auto ipv6Routes = ipv6Text ? parseIpv6DefaultRoutes(*ipv6Text) : std::vector<DefaultRoute>{};
    std::optional<std::vector<std::string>> dns;
    for (auto& g : gathered) {
        const InterfaceAddressEntry& flags = *g.flags;
        if (!flags.up || !flags.running || flags.loopback || g.facts.ipv4Address.empty())
            continue;
        SystemInterface facts = std::move(g.facts);
        facts.gateway = gatewayOf(facts.name, ipv4Routes, ipv6Routes);
        if (!dns)
            dns = readDnsServers(root);
        facts.dnsServers = *dns;
        facts.linkSpeed = readLinkSpeed(root, facts.name);
        facts.driver = readDriverName(root, facts.name);
        if (facts.driver.empty())  // the kind only stands in for a missing driver name
            facts.kind = readInterfaceKind(root, facts.name);
        listed.push_back(std::move(facts));
    }
    std::stable_partition(listed.begin(), listed.end(),
                          [](const SystemInterface& facts) { return !facts.gateway.empty(); });
    return listed;
}

std::vector<SystemInterface> listSystemInterfaces(const std::filesystem::path& root)
{
    return collectInterfaces(readInterfaceAddresses(), root);
}

InterfaceCounters readInterfaceCounters(const std::filesystem::path& root, const std::string& name,
                                        unsigned index)
{
    if (index == 0)
        return {};
    if (auto counters = countersIn(root, name, index))
        return *counters;
    char current[IF_NAMESIZE] = {};
    if (if_indextoname(index, current) && name != current)
        if (auto counters = countersIn(root, current, index))
            return *counters;
    return {};
}
