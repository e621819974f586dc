#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "scan/probe_result.h"

// The prober: one network probe per call, each bounded by a time-out in
// milliseconds. A probe never throws; every path ends in a ProbeResult.
// One instance is shared by all scan workers, which call it concurrently.
// `host` is UTF-8: a host name or a dotted IPv4 address.
class Sensor {
public:
    virtual ~Sensor() = default;
    virtual ProbeResult probeIcmp(const std::string& host, std::int32_t timeoutMs) = 0;
    virtual ProbeResult probeTcp(const std::string& host, std::uint16_t port, std::int32_t timeoutMs) = 0;
    virtual ProbeResult probeUdp(const std::string& host, std::uint16_t port, std::int32_t timeoutMs) = 0;
    // `expectedStatus` is the effective expected HTTP status of the service.
    virtual ProbeResult probeHttp(const std::string& host, std::uint16_t port, std::int32_t expectedStatus,
                                  std::int32_t timeoutMs) = 0;
    virtual ProbeResult probeHttps(const std::string& host, std::uint16_t port, std::int32_t expectedStatus,
                                   std::int32_t timeoutMs) = 0;
};

// The platform's prober, trusting the system's root certificates.
std::unique_ptr<Sensor> createSensor();

// Judges the status line of an HTTP reply; `latencyMs` is kept when a code
// was read.
ProbeResult parseHttpStatusLine(const std::string& reply, std::int64_t latencyMs);

// First IPv4 address of `host` as dotted text; false (output untouched) when
// resolution fails. A name server that does not answer within a few seconds
// counts as a failure.
bool resolveIPv4(const std::string& host, std::string& out);

// Text of the first address of any family (IPv4 dotted or IPv6); false
// (output untouched) when resolution fails, gives no text or takes more than
// a few seconds.
bool resolveAddress(const std::string& host, std::string& out);

// Milliseconds of the monotonic clock; only differences mean anything.
std::int64_t steadyMillis();

// RFC 1071 Internet checksum: 16-bit words summed in host byte order, a
// trailing odd byte added as its value, carries folded, then complemented.
std::uint16_t internetChecksum(const std::uint8_t* data, std::size_t length);
