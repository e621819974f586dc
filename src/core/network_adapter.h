#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/network_interfaces.h"

// One network adapter as the adapter area shows it. Two enumerations that
// differ in any field differ as a whole, so a changed address, name server
// list or link speed is noticed.
struct NetworkAdapter {
    wxString name;         // the interface's name; saved as the chosen adapter
    wxString description;  // the driver's name, or what kind of interface it is
    wxString macAddress;
    wxString ipv4Address;
    wxString subnetMask;
    wxString gateway;
    std::vector<wxString> dnsServers;
    wxString linkSpeedText;
    std::uint64_t linkSpeed = 0;  // bits per second, 0 = not reported
    // The interface index: the adapter's identity across enumerations, never
    // 0 for an enumerated adapter.
    std::uint64_t luid = 0;
    bool valid = false;

    bool operator==(const NetworkAdapter&) const = default;

    // The octet counters of the running system's interface.
    InterfaceCounters readCounters() const;
    // The same, from the sysfs tree below `root`.
    InterfaceCounters readCounters(const std::filesystem::path& root) const;
};

// The record of one listed interface.
NetworkAdapter adapterFrom(const SystemInterface& facts);
// The adapters of the system, those with a gateway first.
std::vector<NetworkAdapter> enumerateAdapters(const std::filesystem::path& root = "/");

// "00:1A:2B:3C:4D:5E"; empty for a null pointer or no bytes.
wxString formatMacAddress(const std::uint8_t* bytes, std::size_t length);
// "100 Mbps", "2.5 Gbps"; empty for 0 and the all-ones value (not reported).
wxString formatLinkSpeed(std::uint64_t bitsPerSecond);
// The translated word for an interface without a driver name.
wxString interfaceKindText(InterfaceKind kind);

// Translated at every call, so a card set after a language change speaks
// the new language.
wxString noAdapterText();
wxString adapterGoneText();
