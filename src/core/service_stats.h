#pragma once

#include <cstdint>
#include <string>

#include "core/protocol.h"
#include "core/scan_status.h"

// Statistics of one target's service over a time window.
struct ServiceStats {
    std::string svcName;
    Protocol protocol = Protocol::ICMP;  // not filled by the statistics query
    std::uint16_t port = 0;              // not filled by the statistics query
    std::int32_t total = 0;
    std::int32_t available = 0;
    std::int32_t timeouts = 0;
    std::int32_t refused = 0;
    std::int32_t errors = 0;
    std::int64_t latMinMs = -1;  // over Available probes with a latency; -1 = none
    std::int64_t latAvgMs = -1;  // truncated to a whole millisecond
    std::int64_t latMaxMs = -1;
    std::int64_t lastAvailableAt = 0;  // 0 = never
    std::int64_t lastScannedAt = 0;    // 0 = never
    ScanStatus currentStatus = ScanStatus::Error;
    bool hasData = false;  // total > 0
};
