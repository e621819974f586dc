#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "scan/udp_payload_strategy.h"

// Maps a UDP destination port to the request its service answers.
class UdpPayloadRegistry {
public:
    // The one registry of the process, built on first use.
    static UdpPayloadRegistry& instance();

    // Registers the strategies of the well-known ports.
    UdpPayloadRegistry();
    UdpPayloadRegistry(const UdpPayloadRegistry&) = delete;
    UdpPayloadRegistry& operator=(const UdpPayloadRegistry&) = delete;

    // A port keeps its first strategy; a later one for the same port is dropped.
    void registerStrategy(std::uint16_t port, std::unique_ptr<UdpPayloadStrategy> strategy);

    // The datagram for `port`; a single zero byte for a port without a strategy.
    std::vector<std::uint8_t> payloadFor(std::uint16_t port) const;

private:
    std::unordered_map<std::uint16_t, std::unique_ptr<UdpPayloadStrategy>> strategies;
};

// A well-known UDP service of the catalogue.
struct UdpServiceEntry {
    std::uint16_t port;
    const char* name;
};

// The well-known UDP services, in catalogue order.
const std::vector<UdpServiceEntry>& UdpServiceCatalogue();
