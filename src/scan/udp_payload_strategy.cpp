#include "scan/udp_payload_strategy.h"

#include <random>

std::vector<std::uint8_t> DnsPayloadStrategy::build() const
{
    return {
        0x00, 0x01,  // ID
        0x01, 0x00,  // flags: recursion desired
        0x00, 0x01,  // QDCOUNT
        0x00, 0x00,  // ANCOUNT
        0x00, 0x00,  // NSCOUNT
        0x00, 0x00,  // ARCOUNT
        0x00,        // QNAME: the root
        0x00, 0x01,  // QTYPE A
        0x00, 0x01,  // QCLASS IN
    };
}

std::vector<std::uint8_t> NtpPayloadStrategy::build() const
{
    std::vector<std::uint8_t> packet(48, 0x00);
    packet[0] = 0x1B;  // LI 0, version 3, mode 3 (client)
    return packet;
}

std::vector<std::uint8_t> SnmpPayloadStrategy::build() const
{
    return {
        0x30, 0x26,                                      // SEQUENCE, 38 bytes
        0x02, 0x01, 0x00,                                // version: SNMPv1
        0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c',        // community
        0xA0, 0x19,                                      // GetRequest-PDU, 25 bytes
        0x02, 0x01, 0x01,                                // request-id 1
        0x02, 0x01, 0x00,                                // error-status 0
        0x02, 0x01, 0x00,                                // error-index 0
        0x30, 0x0E,                                      // variable-bindings
        0x30, 0x0C,                                      // one binding
        0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00,  // 1.3.6.1.2.1.1.1.0
        0x05, 0x00,                                      // value: NULL
    };
}

std::vector<std::uint8_t> IkeV2PayloadStrategy::build() const
{
    return buildIkeSaInit();
}

std::vector<std::uint8_t> IkeV2NatTPayloadStrategy::build() const
{
    std::vector<std::uint8_t> packet = IkeV2PayloadStrategy::build();
    packet.insert(packet.begin(), 4, 0x00);  // non-ESP marker
    return packet;
}

std::vector<std::uint8_t> OpenVpnPayloadStrategy::build() const
{
    return {
        0x38,                                            // P_CONTROL_HARD_RESET_CLIENT_V2, key id 0
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // session id
        0x00,                                            // no acknowledgements
        0x00, 0x00, 0x00, 0x01,                          // message packet id
    };
}

std::vector<std::uint8_t> buildIkeSaInit()
{
    std::vector<std::uint8_t> packet = {
        // IKE header
        0, 0, 0, 0, 0, 0, 0, 0,  // initiator SPI (random, below)
        0, 0, 0, 0, 0, 0, 0, 0,  // responder SPI
        33,                      // next payload: SA
        0x20,                    // version 2.0
        34,                      // exchange: IKE_SA_INIT
        0x08,                    // flags: initiator
        0x00, 0x00, 0x00, 0x00,  // message id
        0x00, 0x00, 0x00, 0xE8,  // length 232
        // SA payload
        34, 0x00, 0x00, 48,        // next payload KE, length 48
        0, 0, 0x00, 44, 1, 1, 0, 4,  // last proposal, length 44, #1, IKE, no SPI, 4 transforms
        3, 0, 0x00, 12, 1, 0, 0x00, 12, 0x80, 0x0E, 0x00, 0x80,  // ENCR AES-CBC, key length 128
        3, 0, 0x00, 8, 2, 0, 0x00, 2,  // PRF HMAC-SHA1
        3, 0, 0x00, 8, 3, 0, 0x00, 2,  // INTEG HMAC-SHA1-96
        0, 0, 0x00, 8, 4, 0, 0x00, 2,  // D-H group 2 (1024-bit MODP)
        // KE payload
        40, 0x00, 0x00, 136,  // next payload Nonce, length 136
        0x00, 0x02,           // D-H group 2
        0x00, 0x00,           // reserved
    };
    packet.insert(packet.end(), 128, 0x00);  // key exchange data
    const std::uint8_t nonceHeader[] = {0, 0x00, 0x00, 20};  // last payload, length 20
    packet.insert(packet.end(), std::begin(nonceHeader), std::end(nonceHeader));
    packet.insert(packet.end(), 16, 0x00);  // nonce (random, below)

    randomFill(packet.data(), 8);
    packet[0] |= 0x01;  // never an all-zero SPI
    randomFill(packet.data() + packet.size() - 16, 16);
    return packet;
}

void randomFill(std::uint8_t* data, std::size_t length)
{
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t i = 0; i < length; ++i)
        data[i] = static_cast<std::uint8_t>(byte(generator));
}
