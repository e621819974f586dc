// Interfaces merged from address-list entries and a made-up system tree,
// and their counters.
#include "platform/network_interfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/network_fixture_tree.h"

using namespace nettest;

namespace {

std::vector<std::string> namesOf(const std::vector<SystemInterface>& interfaces)
{
    std::vector<std::string> names;
    for (const auto& facts : interfaces)
        names.push_back(facts.name);
    return names;
}

const SystemInterface* find(const std::vector<SystemInterface>& interfaces, const std::string& name)
{
    for (const auto& facts : interfaces)
        if (facts.name == name)
            return &facts;
    return nullptr;
}

// A host with a wired and a wireless link (both with a default route), a
// virtual bridge without one, listed first by the system, and interfaces
// that must not be listed.
struct Host {
    FixtureTree tree;
    std::vector<InterfaceAddressEntry> entries;

    Host()
    {
        tree.write("proc/net/route", std::string(kRouteHeader) +
                                         "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                         "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n");
        tree.write("proc/net/ipv6_route",
                   "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                   "fe800000000000000000000000000001 00000258 00000001 00000000 00450003    wlan0\n");
        tree.write("etc/resolv.conf", "nameserver 127.0.0.53\n");
        tree.write("run/systemd/resolve/resolv.conf", "nameserver 192.168.1.1\nnameserver fd00::1\n");
        tree.interface("br0", 2, "-1\n", "");
        tree.interface("eth0", 3, "1000\n", "e1000e");
        tree.interface("wlan0", 4, "", "");  // a device whose driver is not linked
        tree.folder("sys/class/net/wlan0/device");
        tree.folder("sys/class/net/wlan0/phy80211");

        entries = {
            linkEntry("lo", 1, {}),
            linkEntry("br0", 2, {2, 0, 0, 0, 0, 1}),
            linkEntry("eth0", 3),
            linkEntry("wlan0", 4, {0xf0, 0xde, 0xf1, 0x12, 0x34, 0x56}),
            linkEntry("eth1", 5, {1, 2, 3, 4, 5, 6}, /*up=*/false, /*running=*/false),
            linkEntry("eth2", 6, {1, 2, 3, 4, 5, 7}, /*up=*/true, /*running=*/false),
            linkEntry("wg0", 7, {}),
            ipv4Entry("lo", 1, "127.0.0.1", "255.0.0.0"),
            ipv4Entry("br0", 2, "172.17.0.1", "255.255.0.0"),
            ipv4Entry("eth0", 3, "192.168.1.20"),
            ipv4Entry("eth0:1", 3, "192.168.1.21"),  // an alias label: the same interface
            ipv4Entry("wlan0:home", 4, "10.1.2.3", ""),  // only an alias label, no mask given
            ipv4Entry("eth1", 5, "192.168.2.20", "255.255.255.0", false, false),
            ipv4Entry("eth2", 6, "192.168.3.20", "255.255.255.0", true, false),
            ipv6Entry("wg0", 7, "fd00::7"),  // IPv6 only
            ipv6Entry("eth0", 3, "fe80::1234"),
        };
        entries.front().loopback = true;
        entries[7].loopback = true;
    }
};

}  // namespace

TEST(Interfaces, ListedAreUpRunningNotLoopbackWithIpv4AndGatewaysFirst)
{
    Host host;
    const auto listed = collectInterfaces(host.entries, host.tree.root());
    EXPECT_EQ(namesOf(listed), (std::vector<std::string>{"eth0", "wlan0", "br0"}));
}

TEST(Interfaces, FactsOfEachInterface)
{
    Host host;
    const auto listed = collectInterfaces(host.entries, host.tree.root());
    const std::vector<std::string> dns = {"192.168.1.1", "fd00::1"};

    const auto* eth0 = find(listed, "eth0");
    ASSERT_NE(eth0, nullptr);
    EXPECT_EQ(eth0->index, 3u);
    EXPECT_EQ(eth0->ipv4Address, "192.168.1.20");  // the primary address, not the alias
    EXPECT_EQ(eth0->subnetMask, "255.255.255.0");
    EXPECT_EQ(eth0->gateway, "192.168.1.1");
    EXPECT_EQ(eth0->dnsServers, dns);
    EXPECT_EQ(eth0->linkSpeed, 1'000'000'000ULL);
    EXPECT_EQ(eth0->driver, "e1000e");
    EXPECT_EQ(eth0->hardwareAddress, (std::vector<std::uint8_t>{0, 26, 43, 60, 77, 94}));

    const auto* wlan0 = find(listed, "wlan0");
    ASSERT_NE(wlan0, nullptr);
    EXPECT_EQ(wlan0->ipv4Address, "10.1.2.3");
    EXPECT_EQ(wlan0->subnetMask, "");
    EXPECT_EQ(wlan0->gateway, "fe80::1");  // the IPv6 default route
    EXPECT_EQ(wlan0->linkSpeed, 0u);       // no speed file
    EXPECT_EQ(wlan0->driver, "");
    EXPECT_EQ(wlan0->kind, InterfaceKind::Wireless);

    const auto* br0 = find(listed, "br0");
    ASSERT_NE(br0, nullptr);
    EXPECT_EQ(br0->gateway, "");
    EXPECT_EQ(br0->linkSpeed, 0u);  // "-1"
    EXPECT_EQ(br0->driver, "");
    EXPECT_EQ(br0->kind, InterfaceKind::Virtual);
}

TEST(Interfaces, NoneLeft)
{
    FixtureTree tree;
    const std::vector<std::vector<InterfaceAddressEntry>> lists = {
        {},
        {linkEntry("lo", 1, {}), ipv4Entry("lo", 1, "127.0.0.1", "255.0.0.0")},
        {linkEntry("wg0", 7, {}), ipv6Entry("wg0", 7, "fd00::7")},
        {linkEntry("eth1", 5, {1}, false, false), ipv4Entry("eth1", 5, "192.0.2.1", "", false, false)},
        {ipv4Entry("eth9", 0, "192.0.2.9")},  // no index: not an identity we could keep
    };
    for (auto list : lists) {
        if (list.size() == 2 && list[0].label == "lo") {
            list[0].loopback = true;
            list[1].loopback = true;
        }
        EXPECT_TRUE(collectInterfaces(list, tree.root()).empty());
    }
}

TEST(Interfaces, WithoutAnyFilesTheAddressesStillCount)
{
    FixtureTree tree;  // no /proc, /etc or /sys at all
    const auto listed = collectInterfaces({linkEntry("eth0", 3), ipv4Entry("eth0", 3, "192.0.2.5")}, tree.root());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].gateway, "");
    EXPECT_TRUE(listed[0].dnsServers.empty());
    EXPECT_EQ(listed[0].linkSpeed, 0u);
    EXPECT_EQ(listed[0].kind, InterfaceKind::Virtual);
}

TEST(Interfaces, RunningSystemListsLoopbackButNeverTakesIt)
{
    // The tests run in a network namespace of their own with loopback alone.
    const auto entries = readInterfaceAddresses();
    bool sawLoopback = false;
    for (const auto& entry : entries) {
        EXPECT_NE(entry.index, 0u) << entry.label;
        if (entry.label == "lo") {
            sawLoopback = true;
            EXPECT_TRUE(entry.loopback);
        }
    }
    EXPECT_TRUE(sawLoopback);
    for (const auto& facts : collectInterfaces(entries, "/"))
        EXPECT_NE(facts.name, "lo");
}

TEST(Counters, SixtyFourBitCountersOfTheIndexedInterface)
{
    FixtureTree tree;
    tree.interface("eth0", 3);
    tree.write("sys/class/net/eth0/statistics/rx_bytes", "18446744073709551000\n");
    tree.write("sys/class/net/eth0/statistics/tx_bytes", "4294967296\n");
    tree.interface("eth1", 4);
    tree.write("sys/class/net/eth1/statistics/rx_bytes", "garbage\n");
    tree.interface("eth2", 5);
    std::filesystem::remove(tree.root() / "sys/class/net/eth2/statistics/tx_bytes");

    const auto good = readInterfaceCounters(tree.root(), "eth0", 3);
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(good.receivedOctets, 18446744073709551000ULL);
    EXPECT_EQ(good.sentOctets, 4294967296ULL);

    struct Case {
        const char* what;
        const char* name;
        unsigned index;
    } failing[] = {
        {"the name now belongs to another interface", "eth0", 9},
        {"unreadable counter", "eth1", 4},
        {"missing counter", "eth2", 5},
        {"gone", "eth7", 12},
        {"no identity", "eth0", 0},
        {"a path, not a name", "../eth0", 3},
    };
    for (const auto& c : failing) {
        const auto counters = readInterfaceCounters(tree.root(), c.name, c.index);
        EXPECT_FALSE(counters.ok) << c.what;
        EXPECT_EQ(counters.receivedOctets, 0u) << c.what;
        EXPECT_EQ(counters.sentOctets, 0u) << c.what;
    }
}
