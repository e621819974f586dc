#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The system's network interfaces as the adapter area needs them: every
// interface that is up, running, not loopback and has an IPv4 address, with
// its gateway, name servers, link speed and driver. Files are read below a
// root folder ("/" for the running system) so that tests can hand in a tree
// of their own.

// One entry of the system's address list (getifaddrs), reduced to what the
// enumeration uses. An interface has one entry per address and one for its
// link layer.
struct InterfaceAddressEntry {
    enum class Family { Other, Link, Ipv4, Ipv6 };

    // The interface name, or an alias label such as "eth0:1".
    std::string label;
    // The kernel's interface index; 0 when it could not be found.
    unsigned index = 0;
    bool up = false;
    bool running = false;
    bool loopback = false;
    Family family = Family::Other;
    // Ipv4 and Ipv6: the address and (Ipv4) its mask as text; mask empty when
    // the system gave none.
    std::string address;
    std::string netmask;
    // Link: the hardware address; empty when the interface has none.
    std::vector<std::uint8_t> hardwareAddress;
};

// What the driver link of an interface without a driver leaves us to say.
enum class InterfaceKind { Ethernet, Wireless, Virtual };

// The facts of one listed interface.
struct SystemInterface {
    std::string name;
    unsigned index = 0;
    // The driver's name from sysfs; empty when the interface has no device.
    std::string driver;
    // Read only when there is no driver name.
    InterfaceKind kind = InterfaceKind::Virtual;
    std::vector<std::uint8_t> hardwareAddress;
    std::string ipv4Address;
    std::string subnetMask;
    // The default route's next hop, IPv4 preferred; empty without one.
    std::string gateway;
    std::vector<std::string> dnsServers;
    // Bits per second; 0 when the system does not report it.
    std::uint64_t linkSpeed = 0;

    bool operator==(const SystemInterface&) const = default;
};

// Octets through an interface since it appeared; `ok` false when they could
// not be read (both counts are then 0).
struct InterfaceCounters {
    std::uint64_t receivedOctets = 0;
    std::uint64_t sentOctets = 0;
    bool ok = false;
};

// The running system's address list.
std::vector<InterfaceAddressEntry> readInterfaceAddresses();

// Groups `entries` by interface index and keeps the interfaces that are up,
// running, not loopback and have an IPv4 address, completed from the files
// below `root`. Interfaces with a gateway come first; within each group the
// system's order is kept.
std::vector<SystemInterface> collectInterfaces(const std::vector<InterfaceAddressEntry>& entries,
                                               const std::filesystem::path& root);

// collectInterfaces over the running system's address list.
std::vector<SystemInterface> listSystemInterfaces(const std::filesystem::path& root = "/");

// The 64-bit octet counters of interface `index` from sysfs below `root`.
// `name` is where to look first; when that folder belongs to another index
// (the interface was renamed, or the name now belongs to another one), the
// index's current name is asked of the system.
InterfaceCounters readInterfaceCounters(const std::filesystem::path& root, const std::string& name,
                                        unsigned index);
