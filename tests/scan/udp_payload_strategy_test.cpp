#include "scan/udp_payload_strategy.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// "30 26 02" -> bytes: two hex digits per byte, spaces ignored.
Bytes hex(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (c != ' ')
            digits += c;
    }
    EXPECT_EQ(digits.size() % 2, 0u) << text;
    Bytes out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes slice(const Bytes& b, std::size_t from, std::size_t length)
{
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + length));
}

// The IKE_SA_INIT request with its random fields (SPI and nonce) zeroed.
Bytes ikeFixedPart()
{
    Bytes b = hex(
        "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"  // SPIs
        "21 20 22 08 00 00 00 00  00 00 00 e8"              // SA, v2.0, IKE_SA_INIT, initiator, id 0, length 232
        "22 00 00 30"                                       // SA payload, next KE, length 48
        "00 00 00 2c 01 01 00 04"                           // proposal 1, IKE, 4 transforms
        "03 00 00 0c 01 00 00 0c 80 0e 00 80"               // ENCR_AES_CBC, key length 128
        "03 00 00 08 02 00 00 02"                           // PRF_HMAC_SHA1
        "03 00 00 08 03 00 00 02"                           // AUTH_HMAC_SHA1_96
        "00 00 00 08 04 00 00 02"                           // DH group 2
        "28 00 00 88 00 02 00 00");                         // KE payload, next Nonce, length 136, group 2
    b.insert(b.end(), 128, 0x00);
    const Bytes nonceHeader = hex("00 00 00 14");
    b.insert(b.end(), nonceHeader.begin(), nonceHeader.end());
    b.insert(b.end(), 16, 0x00);
    return b;
}

Bytes withRandomZeroed(Bytes b, std::size_t offset)
{
    std::fill(b.begin() + static_cast<std::ptrdiff_t>(offset), b.begin() + static_cast<std::ptrdiff_t>(offset + 8), 0);
    std::fill(b.end() - 16, b.end(), 0);
    return b;
}

}  // namespace

TEST(UdpPayloadStrategy, FixedPayloadsMatchTheirGoldenBytes)
{
    Bytes ntp(48, 0x00);
    ntp[0] = 0x1b;
    const struct {
        const char* name;
        Bytes built;
        Bytes expected;
    } cases[] = {
        {"DNS", DnsPayloadStrategy().build(), hex("00 01 01 00 00 01 00 00 00 00 00 00 00 00 01 00 01")},
        {"NTP", NtpPayloadStrategy().build(), ntp},
        {"SNMP", SnmpPayloadStrategy().build(),
         hex("30 26 02 01 00 04 06 70 75 62 6c 69 63 a0 19 02 01 01 02 01 00 02 01 00"
             "30 0e 30 0c 06 08 2b 06 01 02 01 01 01 00 05 00")},
        {"OpenVPN", OpenVpnPayloadStrategy().build(), hex("38 01 02 03 04 05 06 07 08 00 00 00 00 01")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.name;
    EXPECT_EQ(cases[0].built.size(), 17u);
    EXPECT_EQ(cases[2].built.size(), 40u);
    EXPECT_EQ(cases[3].built.size(), 14u);
}

TEST(UdpPayloadStrategy, IkeRequestHasTheGoldenBytesAroundItsRandomFields)
{
    const Bytes fixed = ikeFixedPart();
    ASSERT_EQ(fixed.size(), 232u);
    for (const Bytes& built : {buildIkeSaInit(), IkeV2PayloadStrategy().build()}) {
        ASSERT_EQ(built.size(), 232u);
        EXPECT_EQ(withRandomZeroed(built, 0), fixed);
    }
}

TEST(UdpPayloadStrategy, NatTraversalRequestIsTheIkeRequestBehindAZeroMarker)
{
    const Bytes built = IkeV2NatTPayloadStrategy().build();
    ASSERT_EQ(built.size(), 236u);
    EXPECT_EQ(slice(built, 0, 4), hex("00 00 00 00"));
    EXPECT_EQ(slice(built, 28, 4), hex("00 00 00 e8"));  // the IKE length field of the inner request
    Bytes expected = ikeFixedPart();
    expected.insert(expected.begin(), 4, 0x00);
    EXPECT_EQ(withRandomZeroed(built, 4), expected);
    EXPECT_EQ(built[4] & 0x01, 0x01);
}

TEST(UdpPayloadStrategy, IkeSpiAndNonceAreFreshRandomBlocks)
{
    // Compared as whole blocks: two random 8- or 16-byte blocks are equal
    // with negligible probability, single bytes would be equal often.
    std::set<Bytes> spis, nonces;
    constexpr int builds = 64;
    Bytes previous = buildIkeSaInit();
    for (int i = 0; i < builds; ++i) {
        const Bytes b = buildIkeSaInit();
        EXPECT_EQ(b[0] & 0x01, 0x01) << "the initiator SPI is odd, so never zero";
        EXPECT_NE(slice(b, 0, 8), slice(previous, 0, 8));
        EXPECT_NE(slice(b, 216, 16), slice(previous, 216, 16));
        EXPECT_EQ(withRandomZeroed(b, 0), withRandomZeroed(previous, 0));
        spis.insert(slice(b, 0, 8));
        nonces.insert(slice(b, 216, 16));
        EXPECT_NE(slice(b, 0, 8), Bytes(8, 0));
        EXPECT_NE(slice(b, 216, 16), Bytes(16, 0));
        previous = b;
    }
    EXPECT_EQ(spis.size(), static_cast<std::size_t>(builds));
    EXPECT_EQ(nonces.size(), static_cast<std::size_t>(builds));
}

TEST(UdpPayloadStrategy, RandomFillWritesExactlyTheGivenBytesAndDiffersPerThread)
{
    Bytes buffer(40, 0xAA);
    randomFill(buffer.data() + 4, 32);
    EXPECT_EQ(slice(buffer, 0, 4), Bytes(4, 0xAA));
    EXPECT_EQ(slice(buffer, 36, 4), Bytes(4, 0xAA));
    randomFill(buffer.data(), 0);
    EXPECT_EQ(buffer[0], 0xAA);

    // Each thread has a generator of its own, seeded on its own.
    Bytes a(32), b(32);
    std::thread first([&] { randomFill(a.data(), a.size()); });
    std::thread second([&] { randomFill(b.data(), b.size()); });
    first.join();
    second.join();
    EXPECT_NE(a, b);
}
