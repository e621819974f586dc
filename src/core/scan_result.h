#pragma once

#include <cstdint>
#include <string>

#include "core/protocol.h"
#include "core/scan_status.h"

// One probe of one service on one target.
struct ScanResult {
    std::string hostname;       // Target::hostname, also when the IP address was probed
    std::string svcName;        // the service's name at the time of the probe
    Protocol protocol = Protocol::ICMP;
    std::uint16_t port = 0;
    ScanStatus status = ScanStatus::Error;
    std::int64_t latencyMs = -1;  // -1 = none measured
    std::int64_t scannedAt = 0;   // seconds since the epoch (UTC)
    std::string details;

    bool isAvailable() const;
};
