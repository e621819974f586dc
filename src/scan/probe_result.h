#pragma once

#include <cstdint>
#include <string>

#include "core/scan_status.h"

// The outcome of one probe.
struct ProbeResult {
    ScanStatus status = ScanStatus::Error;
    // Measured time in milliseconds; -1 when no exchange completed.
    std::int64_t latencyMs = -1;
    // "HTTP:<code>" for an HTTP(S) reply whose status line was read,
    // "HTTP:error" when its code is not a readable number, else empty.
    std::string details;
};
