#include "scan/udp_payload_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class MarkerStrategy : public UdpPayloadStrategy {
public:
    MarkerStrategy(std::uint8_t marker, bool* destroyed) : marker(marker), destroyed(destroyed) {}
    ~MarkerStrategy() override
    {
        if (destroyed)
            *destroyed = true;
    }
    Bytes build() const override { return {marker}; }

private:
    std::uint8_t marker;
    bool* destroyed;
};

}  // namespace

TEST(UdpPayloadRegistry, EachWellKnownPortGetsItsProtocolsRequest)
{
    const auto& registry = UdpPayloadRegistry::instance();
    EXPECT_EQ(&registry, &UdpPayloadRegistry::instance());
    const struct {
        std::uint16_t port;
        Bytes expected;
    } fixed[] = {
        {53, DnsPayloadStrategy().build()},
        {123, NtpPayloadStrategy().build()},
        {161, SnmpPayloadStrategy().build()},
        {162, SnmpPayloadStrategy().build()},
        {1194, OpenVpnPayloadStrategy().build()},
    };
    for (const auto& c : fixed)
        EXPECT_EQ(registry.payloadFor(c.port), c.expected) << c.port;
    EXPECT_EQ(registry.payloadFor(161).size(), 40u);

    const Bytes ike = registry.payloadFor(500);
    ASSERT_EQ(ike.size(), 232u);
    EXPECT_EQ(ike[18], 34);  // IKE_SA_INIT
    const Bytes natT = registry.payloadFor(4500);
    ASSERT_EQ(natT.size(), 236u);
    EXPECT_EQ(Bytes(natT.begin(), natT.begin() + 4), Bytes(4, 0));
    EXPECT_EQ(natT[22], 34);
}

TEST(UdpPayloadRegistry, PortsWithoutAStrategyGetOneZeroByte)
{
    for (std::uint16_t port : {0, 1, 54, 5353, 65535})
        EXPECT_EQ(UdpPayloadRegistry::instance().payloadFor(port), Bytes{0x00}) << port;
}

TEST(UdpPayloadRegistry, TheFirstRegistrationForAPortStays)
{
    UdpPayloadRegistry registry;
    bool secondDestroyed = false;
    registry.registerStrategy(53, std::make_unique<MarkerStrategy>(0x42, &secondDestroyed));
    EXPECT_TRUE(secondDestroyed);
    EXPECT_EQ(registry.payloadFor(53), DnsPayloadStrategy().build());

    registry.registerStrategy(7000, std::make_unique<MarkerStrategy>(0x01, nullptr));
    registry.registerStrategy(7000, std::make_unique<MarkerStrategy>(0x02, nullptr));
    EXPECT_EQ(registry.payloadFor(7000), Bytes{0x01});
}

TEST(UdpPayloadRegistry, ServesManyThreadsAtOnce)
{
    std::vector<std::thread> workers;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([t, &wrong] {
            for (int i = 0; i < 200; ++i) {
                if (UdpPayloadRegistry::instance().payloadFor(500).size() != 232 ||
                    UdpPayloadRegistry::instance().payloadFor(53).size() != 17)
                    ++wrong[t];
            }
        });
    }
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

TEST(UdpServiceCatalogue, SevenServicesInOrder)
{
    const std::vector<std::pair<std::uint16_t, std::string>> expected = {
        {53, "DNS"},          {123, "NTP"},      {161, "SNMP"},        {162, "SNMP Trap"},
        {500, "IKEv2/IPSec"}, {1194, "OpenVPN"}, {4500, "IKEv2 NAT-T"},
    };
    const auto& list = UdpServiceCatalogue();
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].port, expected[i].first);
        EXPECT_EQ(std::string(list[i].name), expected[i].second);
    }
    // Every catalogue port has a request of its own.
    for (const auto& entry : list)
        EXPECT_NE(UdpPayloadRegistry::instance().payloadFor(entry.port), Bytes{0x00}) << entry.port;
}
