#pragma once

#include <cstdint>

// Outcome class of one probe. Stored in the database as a number.
enum class ScanStatus : std::uint8_t {
    Available = 0,  // answered as a working service
    Timeout = 1,    // no answer in time
    Refused = 2,    // the host answered but refused the service
    Error = 3,      // any other failure; also a record not yet filled
};
