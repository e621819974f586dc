#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <openssl/ssl.h>

#include "scan/sensor.h"

// The prober on POSIX sockets, ICMP echo sockets and one OpenSSL client
// context. The context is only read after construction, so every probe may
// run on any thread at the same time.
class SensorPosix : public Sensor {
public:
    // At most this much of an HTTP(S) reply is kept; only its status line is
    // judged.
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;

    // Trusts the root certificates of the distribution's CA bundle, read once
    // here.
    SensorPosix();
    // Trusts exactly the PEM certificates of `trustedRootsPem` instead of the
    // system's roots. Only tests use this.
    explicit SensorPosix(const std::string& trustedRootsPem);
    ~SensorPosix() override;
    SensorPosix(const SensorPosix&) = delete;
    SensorPosix& operator=(const SensorPosix&) = delete;

    ProbeResult probeIcmp(const std::string& host, std::int32_t timeoutMs) override;
    ProbeResult probeTcp(const std::string& host, std::uint16_t port, std::int32_t timeoutMs) override;
    ProbeResult probeUdp(const std::string& host, std::uint16_t port, std::int32_t timeoutMs) override;
    ProbeResult probeHttp(const std::string& host, std::uint16_t port, std::int32_t expectedStatus,
                          std::int32_t timeoutMs) override;
    ProbeResult probeHttps(const std::string& host, std::uint16_t port, std::int32_t expectedStatus,
                           std::int32_t timeoutMs) override;

    // The status line judged as parseHttpStatusLine does, then held against
    // the expected status: the expected code is Available; another readable
    // code is not: 400 to 499 Refused, anything else Error (details kept).
    static ProbeResult judgeReply(const std::string& reply, std::int64_t latencyMs, std::int32_t expectedStatus);

    // Whether a TLS client context exists (HTTPS probes give Error without).
    bool hasTlsContext() const { return tlsContext != nullptr; }

private:
    void createContext();

    SSL_CTX* tlsContext = nullptr;
};
