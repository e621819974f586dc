#pragma once

#include <cstdint>
#include <string>

#include "core/scan_status.h"

// A resource of this program that a probe could not have. Such a probe says
// nothing about its host: it is not recorded, and the service is probed
// again at its next turn.
enum class OwnLimit : std::uint8_t {
    None,
    OpenFiles,    // EMFILE or ENFILE
    Memory,       // ENOMEM, ENOBUFS or EAGAIN, for a socket or a lookup
    Threads,      // a thread the system would not start
    LookupSlots,  // every name lookup slot held by lookups still running
};

// The outcome of one probe.
struct ProbeResult {
    ScanStatus status = ScanStatus::Error;
    // Measured time in milliseconds; -1 when no exchange completed.
    std::int64_t latencyMs = -1;
    // "HTTP:<code>" for an HTTP(S) reply whose status line was read,
    // "HTTP:error" when its code is not a readable number, else empty.
    std::string details;
    // Not None when the probe failed for want of this program's own resources.
    OwnLimit ownLimit = OwnLimit::None;
};

// The limit a failed socket(2) or lookup's errno names, None when it names
// none (EAGAIN there means kernel resources, not the network).
OwnLimit ownLimitOfErrno(int error);

// The limit in words, for the log.
const char* describeOwnLimit(OwnLimit limit);
