#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Builds the request datagram that a UDP service of one protocol answers.
class UdpPayloadStrategy {
public:
    virtual ~UdpPayloadStrategy() = default;
    // A fresh datagram on every call.
    virtual std::vector<std::uint8_t> build() const = 0;
};

// DNS standard query for the A record of the root name (17 bytes).
class DnsPayloadStrategy : public UdpPayloadStrategy {
public:
    std::vector<std::uint8_t> build() const override;
};

// NTP version 3 client request (48 bytes).
class NtpPayloadStrategy : public UdpPayloadStrategy {
public:
    std::vector<std::uint8_t> build() const override;
};

// SNMPv1 GetRequest for sysDescr.0 with the community "public" (40 bytes).
class SnmpPayloadStrategy : public UdpPayloadStrategy {
public:
    std::vector<std::uint8_t> build() const override;
};

// IKEv2 IKE_SA_INIT request with a random initiator SPI and nonce (232 bytes).
class IkeV2PayloadStrategy : public UdpPayloadStrategy {
public:
    std::vector<std::uint8_t> build() const override;
};

// IKEv2 request behind the four-byte non-ESP marker of NAT traversal (236 bytes).
class IkeV2NatTPayloadStrategy : public IkeV2PayloadStrategy {
public:
    std::vector<std::uint8_t> build() const override;
};

// OpenVPN client hard reset (protocol version 2) without tls-auth (14 bytes).
class OpenVpnPayloadStrategy : public UdpPayloadStrategy {
public:
    std::vector<std::uint8_t> build() const override;
};

// The 232-byte IKEv2 IKE_SA_INIT request with fresh random values.
std::vector<std::uint8_t> buildIkeSaInit();

// Fills `length` bytes with random values from this thread's own generator.
void randomFill(std::uint8_t* data, std::size_t length);
