// The adapter record, its texts and its counters.
#include "core/network_adapter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "core/languages.h"
#include "platform/network_fixture_tree.h"

TEST(AdapterText, MacAddress)
{
    // Written in decimal: 26 is 1A in hexadecimal and 94 is 5E, so the result also shows upper
    // case and the leading zero of 00.
    const std::uint8_t six[] = {0, 26, 43, 60, 77, 94};
    const std::uint8_t one[] = {0xff};
    const std::uint8_t eight[] = {0xde, 0xad, 0xbe, 0xef, 0, 1, 2, 3};
    // The length is free, from one byte to eight here. A length of zero or a null pointer gives an
    // empty text, and with null the length of 6 must not be used.
    struct Case {
        const std::uint8_t* bytes;
        std::size_t length;
        const char* text;
    } cases[] = {
        {six, 6, "00:1A:2B:3C:4D:5E"},
        {one, 1, "FF"},
        {eight, 8, "DE:AD:BE:EF:00:01:02:03"},
        {six, 0, ""},
        {nullptr, 6, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMacAddress(c.bytes, c.length), c.text) << c.text;
}

TEST(AdapterText, LinkSpeed)
{
    // Zero and the largest 64-bit value both count as no known speed and give an empty text. Below
    // 1,000,000,000 the result is in whole Mbps, so 500,000 bits show as "0 Mbps"; from there on
    // it is in Gbps with one decimal.
    struct Case {
        std::uint64_t bits;
        const char* text;
    } cases[] = {
        {0, ""},
        {std::numeric_limits<std::uint64_t>::max(), ""},
        {10'000'000ULL, "10 Mbps"},
        {100'000'000ULL, "100 Mbps"},
        {999'000'000ULL, "999 Mbps"},
        {1'000'000'000ULL, "1.0 Gbps"},
        {2'500'000'000ULL, "2.5 Gbps"},
        {100'000'000'000ULL, "100.0 Gbps"},
        {500'000ULL, "0 Mbps"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatLinkSpeed(c.bits), c.text) << c.bits;
}

TEST(Adapter, RecordOfAListedInterface)
{
    SystemInterface facts;
    facts.name = "eth0";
    facts.index = 3;
    facts.driver = "e1000e";
    facts.hardwareAddress = {0, 26, 43, 60, 77, 94};
    facts.ipv4Address = "192.168.1.20";
    facts.subnetMask = "255.255.255.0";
    facts.gateway = "192.168.1.1";
    facts.dnsServers = {"192.168.1.1", "fd00::1"};
    facts.linkSpeed = 1'000'000'000ULL;

    const NetworkAdapter adapter = adapterFrom(facts);
    EXPECT_TRUE(adapter.valid);
    // The interface index serves as the record's identity, which readCounters() later needs.
    EXPECT_EQ(adapter.luid, 3u);
    EXPECT_EQ(adapter.name, "eth0");
    // The driver name is the first choice for the description; the kind is used when there is
    // none, as the cases below show.
    EXPECT_EQ(adapter.description, "e1000e");
    EXPECT_EQ(adapter.macAddress, "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(adapter.ipv4Address, "192.168.1.20");
    EXPECT_EQ(adapter.subnetMask, "255.255.255.0");
    EXPECT_EQ(adapter.gateway, "192.168.1.1");
    EXPECT_EQ(adapter.dnsServers, (std::vector<wxString>{"192.168.1.1", "fd00::1"}));
    EXPECT_EQ(adapter.linkSpeedText, "1.0 Gbps");

    // Without a driver the kind stands in; without a hardware address the MAC is empty.
    struct Case {
        InterfaceKind kind;
        const char* text;
    } kinds[] = {{InterfaceKind::Ethernet, "Ethernet"}, {InterfaceKind::Wireless, "Wireless"},
                 {InterfaceKind::Virtual, "Virtual"}};
    for (const auto& c : kinds) {
        // Each case starts from the full facts and changes just the driver, the address and the
        // kind.
        SystemInterface bare = facts;
        bare.driver.clear();
        bare.hardwareAddress.clear();
        bare.kind = c.kind;
        const NetworkAdapter plain = adapterFrom(bare);
        EXPECT_EQ(plain.description, c.text);
        EXPECT_EQ(plain.macAddress, "");
    }
}

TEST(Adapter, AnyChangedFieldMakesTheRecordsDiffer)
{
    SystemInterface facts;
    facts.name = "eth0";
    facts.index = 3;
    facts.ipv4Address = "192.0.2.5";
    facts.dnsServers = {"192.0.2.1"};
    const NetworkAdapter base = adapterFrom(facts);
    // Two records built separately from the same facts are equal, so the comparison goes by
    // content.
    EXPECT_EQ(base, adapterFrom(facts));

    // Six copies with one changed field each: a comparison that left out one of these fields would
    // be caught by its own copy. The size must match the highest index used below.
    std::vector<NetworkAdapter> changed(6, base);
    changed[0].dnsServers.push_back("192.0.2.2");
    changed[1].ipv4Address = "192.0.2.6";
    changed[2].linkSpeed = 1;
    changed[3].luid = 4;
    changed[4].valid = false;
    changed[5].description = "x";
    for (const auto& other : changed)
        EXPECT_FALSE(other == base);
    EXPECT_FALSE(NetworkAdapter() == base);
}

TEST(Adapter, CountersNeedAValidRecordWithAnIdentity)
{
    // A made-up system tree. readCounters() takes its root as an argument, so the numbers come
    // from these files and not from the machine's own interfaces.
    nettest::FixtureTree tree;
    tree.interface("eth0", 3);
    tree.write("sys/class/net/eth0/statistics/rx_bytes", "123\n");
    tree.write("sys/class/net/eth0/statistics/tx_bytes", "456\n");

    // Starts invalid and is then changed step by step, so each refusal below has a single cause.
    NetworkAdapter adapter;
    adapter.name = "eth0";
    adapter.luid = 3;
    EXPECT_FALSE(adapter.readCounters(tree.root()).ok);  // not valid
    adapter.valid = true;
    const auto counters = adapter.readCounters(tree.root());
    EXPECT_TRUE(counters.ok);
    EXPECT_EQ(counters.receivedOctets, 123u);
    EXPECT_EQ(counters.sentOctets, 456u);
    // Zero stands for no identity, so the counters are refused although the name still matches.
    adapter.luid = 0;
    EXPECT_FALSE(adapter.readCounters(tree.root()).ok);
    // Cut to 32 bits this would be 3, the index of eth0 in the tree, and would pass by mistake.
    // The full value has to be checked.
    adapter.luid = (1ULL << 32) + 3;  // larger than any interface index
    EXPECT_FALSE(adapter.readCounters(tree.root()).ok);
}

// A card set after a language change says it in the new language, not in
// the one of the first use.
TEST(Adapter, NoAdapterTextsFollowTheLanguage)
{
    // English stands at both ends: the last row proves the way back and leaves the process in
    // English for the tests that follow.
    const struct {
        const char* code;
        const char* none;
        const char* gone;
    } cases[] = {
        {"en", "no active network adapter", "adapter is no longer present"},
        {"de", "kein aktiver Netzwerkadapter", "der Adapter ist nicht mehr vorhanden"},
        {"uk", "немає активного мережевого адаптера", "адаптер більше не доступний"},
        {"en", "no active network adapter", "adapter is no longer present"},
    };
    for (const auto& c : cases) {
        // The language must be set before the texts are asked for. If a catalogue is missing the
        // test stops here, since the texts would be English and the comparisons below would
        // mislead.
        ASSERT_EQ(applyLanguage(c.code), c.code);
        EXPECT_EQ(noAdapterText(), wxString::FromUTF8(c.none)) << c.code;
        EXPECT_EQ(adapterGoneText(), wxString::FromUTF8(c.gone)) << c.code;
    }
}
