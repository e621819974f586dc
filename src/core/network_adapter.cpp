/*
 * Turns the raw facts listed for each system interface into display-ready records, with the text
 * helpers below filling the formatted fields. A record keeps the interface's name and index, and
 * readCounters later needs both to find that interface's counters again. The functions keep no
 * state between calls.
 */
#include "core/network_adapter.h"

#include <wx/intl.h>

#include <limits>

NetworkAdapter adapterFrom(const SystemInterface& facts)
{
    NetworkAdapter adapter;
    adapter.name = wxString::FromUTF8(facts.name);
    adapter.description =
        facts.driver.empty() ? interfaceKindText(facts.kind) : wxString::FromUTF8(facts.driver);
    adapter.macAddress = formatMacAddress(facts.hardwareAddress.data(), facts.hardwareAddress.size());
    adapter.ipv4Address = wxString::FromUTF8(facts.ipv4Address);
    adapter.subnetMask = wxString::FromUTF8(facts.subnetMask);
    adapter.gateway = wxString::FromUTF8(facts.gateway);
    for (const auto& server : facts.dnsServers)
        adapter.dnsServers.push_back(wxString::FromUTF8(server));
    // The all-ones speed becomes 0 here, so the number and its text agree on "not reported".
    adapter.linkSpeed = facts.linkSpeed == std::numeric_limits<std::uint64_t>::max() ? 0 : facts.linkSpeed;
    adapter.linkSpeedText = formatLinkSpeed(adapter.linkSpeed);
    adapter.luid = facts.index;
    adapter.valid = true;
    return adapter;
}

std::vector<NetworkAdapter> enumerateAdapters(const std::filesystem::path& root)
{
    std::vector<NetworkAdapter> adapters;
    for (const auto& facts : listSystemInterfaces(root))
        adapters.push_back(adapterFrom(facts));
    return adapters;
}

InterfaceCounters NetworkAdapter::readCounters() const
{
    return readCounters("/");
}

InterfaceCounters NetworkAdapter::readCounters(const std::filesystem::path& root) const
{
    // A default-constructed record gives empty counters. The upper bound must be checked before
    // the cast below, which would otherwise wrap: with a 32-bit unsigned, 4294967297 would read
    // interface 1.
    if (!valid || luid == 0 || luid > std::numeric_limits<unsigned>::max())
        return {};
    return readInterfaceCounters(root, name.utf8_string(), static_cast<unsigned>(luid));
}

wxString formatMacAddress(const std::uint8_t* bytes, std::size_t length)
{
    wxString text;
    if (!bytes)
        return text;
    // The colon goes in front of every byte but the first, so no trailing separator needs
    // removing.
    for (std::size_t i = 0; i < length; ++i)
        text += wxString::Format(i == 0 ? "%02X" : ":%02X", static_cast<unsigned>(bytes[i]));
    return text;
}

wxString formatLinkSpeed(std::uint64_t bitsPerSecond)
{
    if (bitsPerSecond == 0 || bitsPerSecond == std::numeric_limits<std::uint64_t>::max())
        return {};
    const double speed = static_cast<double>(bitsPerSecond);
    // The unit is chosen before rounding: 999999999 gives "1000 Mbps", 1000000000 gives "1.0
    // Gbps".
    if (bitsPerSecond < 1'000'000'000ULL)
        return wxString::Format("%.0f Mbps", speed / 1e6);
    return wxString::Format("%.1f Gbps", speed / 1e9);
}

wxString interfaceKindText(InterfaceKind kind)
{
    switch (kind) {
    case InterfaceKind::Wireless:
        return _("Wireless");
    case InterfaceKind::Ethernet:
        return _("Ethernet");
    // Shares the final return with any value outside the enumeration.
    case InterfaceKind::Virtual:
        break;
    }
    return _("Virtual");
}

wxString noAdapterText()
{
    return _("no active network adapter");
}

wxString adapterGoneText()
{
    return _("adapter is no longer present");
}
