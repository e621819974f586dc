#pragma once

#include <netdb.h>

#include <cstdint>
#include <memory>
#include <string>

// The address list of one name lookup, freed with the system's own call.
struct AddressListDeleter {
    void operator()(addrinfo* list) const noexcept;
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

// getaddrinfo(3) that gives up at a monotonic deadline (monotonicMillis):
// the system's resolver knows no time-out of ours, and with a name server
// that does not answer it blocks for several seconds per attempt. A literal
// address is answered at once; a name is looked up on a thread of its own
// whose late answer is dropped. Empty on failure or when the deadline passed.
AddressList lookUpBefore(const std::string& host, const std::string& service, const addrinfo& hints,
                         std::int64_t deadlineMs);
