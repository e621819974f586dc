#include "scan/udp_payload_registry.h"

UdpPayloadRegistry& UdpPayloadRegistry::instance()
{
    static UdpPayloadRegistry registry;
    return registry;
}

UdpPayloadRegistry::UdpPayloadRegistry()
{
    registerStrategy(53, std::make_unique<DnsPayloadStrategy>());
    registerStrategy(123, std::make_unique<NtpPayloadStrategy>());
    registerStrategy(161, std::make_unique<SnmpPayloadStrategy>());
    registerStrategy(162, std::make_unique<SnmpPayloadStrategy>());
    registerStrategy(500, std::make_unique<IkeV2PayloadStrategy>());
    registerStrategy(1194, std::make_unique<OpenVpnPayloadStrategy>());
    registerStrategy(4500, std::make_unique<IkeV2NatTPayloadStrategy>());
}

void UdpPayloadRegistry::registerStrategy(std::uint16_t port, std::unique_ptr<UdpPayloadStrategy> strategy)
{
    if (!strategy)
        return;
    strategies.try_emplace(port, std::move(strategy));
}

std::vector<std::uint8_t> UdpPayloadRegistry::payloadFor(std::uint16_t port) const
{
    const auto it = strategies.find(port);
    if (it == strategies.end())
        return {0x00};
    return it->second->build();
}

const std::vector<UdpServiceEntry>& UdpServiceCatalogue()
{
    static const std::vector<UdpServiceEntry> services = {
        {53, "DNS"},           {123, "NTP"},      {161, "SNMP"},        {162, "SNMP Trap"},
        {500, "IKEv2/IPSec"},  {1194, "OpenVPN"}, {4500, "IKEv2 NAT-T"},
    };
    return services;
}
