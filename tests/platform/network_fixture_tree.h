#pragma once

// A made-up system tree (proc, etc, run, sys) for the network readers, and
// builders of address-list entries.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/network_interfaces.h"
#include "support/core/scratch_folder.h"

namespace nettest {

class FixtureTree {
public:
    const std::filesystem::path& root() const { return folder_.path(); }

    void write(const std::string& relative, const std::string& content) const
    {
        const auto path = root() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    void link(const std::string& relative, const std::string& target) const
    {
        const auto path = root() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::create_symlink(target, path);
    }

    void folder(const std::string& relative) const
    {
        std::filesystem::create_directories(root() / relative);
    }

    // An interface folder with its index, counters, speed and (when given) driver.
    void interface(const std::string& name, unsigned index, const std::string& speed = "1000\n",
                   const std::string& driver = "e1000e") const
    {
        const std::string base = "sys/class/net/" + name + "/";
        write(base + "ifindex", std::to_string(index) + "\n");
        write(base + "statistics/rx_bytes", "0\n");
        write(base + "statistics/tx_bytes", "0\n");
        if (!speed.empty())
            write(base + "speed", speed);
        if (!driver.empty())
            link(base + "device/driver", "../../../../bus/pci/drivers/" + driver);
    }

private:
    testsupport::ScratchFolder folder_;
};

inline InterfaceAddressEntry entryOf(InterfaceAddressEntry::Family family, const std::string& label, unsigned index,
                                     bool up = true, bool running = true)
{
    InterfaceAddressEntry entry;
    entry.label = label;
    entry.index = index;
    entry.up = up;
    entry.running = running;
    entry.family = family;
    return entry;
}

inline InterfaceAddressEntry linkEntry(const std::string& name, unsigned index,
                                       std::vector<std::uint8_t> mac = {0, 26, 43, 60, 77, 94},
                                       bool up = true, bool running = true)
{
    auto entry = entryOf(InterfaceAddressEntry::Family::Link, name, index, up, running);
    entry.hardwareAddress = std::move(mac);
    return entry;
}

inline InterfaceAddressEntry ipv4Entry(const std::string& label, unsigned index, const std::string& address,
                                       const std::string& mask = "255.255.255.0", bool up = true,
                                       bool running = true)
{
    auto entry = entryOf(InterfaceAddressEntry::Family::Ipv4, label, index, up, running);
    entry.address = address;
    entry.netmask = mask;
    return entry;
}

inline InterfaceAddressEntry ipv6Entry(const std::string& label, unsigned index, const std::string& address)
{
    auto entry = entryOf(InterfaceAddressEntry::Family::Ipv6, label, index);
    entry.address = address;
    return entry;
}

inline const char* kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

}  // namespace nettest
