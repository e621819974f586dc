// Default routes from the kernel's routing tables in /proc/net.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstring>

#include "platform/network_files.h"
#include "platform/text_fields.h"

namespace {

constexpr unsigned kRouteGateway = 0x0002;  // RTF_GATEWAY

std::optional<std::uint32_t> parse32(std::string_view text, int base)
{
    std::uint32_t value = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> parseHex32(std::string_view text)
{
    return parse32(text, 16);
}

// 32 hexadecimal digits, most significant byte first, as /proc prints IPv6
// addresses.
bool parseIpv6Hex(std::string_view text, in6_addr& out)
{
    if (text.size() != 32)
        return false;
    for (std::size_t i = 0; i < 16; ++i) {
        unsigned byte = 0;
        const auto* begin = text.data() + 2 * i;
        auto [ptr, ec] = std::from_chars(begin, begin + 2, byte, 16);
        if (ec != std::errc() || ptr != begin + 2)
            return false;
        out.s6_addr[i] = static_cast<std::uint8_t>(byte);
    }
    return true;
}

bool isZero(const in6_addr& address)
{
    for (auto byte : address.s6_addr)
        if (byte != 0)
            return false;
    return true;
}

}  // namespace

std::vector<DefaultRoute> parseIpv4DefaultRoutes(std::string_view text)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT;
    // the addresses are the kernel's 32-bit words printed in host order.
    std::vector<DefaultRoute> routes;
    for (std::string_view line : splitLines(text)) {
        auto fields = splitFields(line);
        if (fields.size() < 8)
            continue;
        auto destination = parseHex32(fields[1]);
        auto gateway = parseHex32(fields[2]);
        auto flags = parseHex32(fields[3]);
        auto metric = parse32(fields[6], 10);
        auto mask = parseHex32(fields[7]);
        if (!destination || !gateway || !flags || !metric || !mask)
            continue;  // the header line, or a line we cannot read
        if (*destination != 0 || *mask != 0 || (*flags & kRouteGateway) == 0 || *gateway == 0)
            continue;
        in_addr address{};
        std::memcpy(&address, &*gateway, sizeof address);
        char buffer[INET_ADDRSTRLEN] = {};
        if (!inet_ntop(AF_INET, &address, buffer, sizeof buffer))
            continue;
        routes.push_back({std::string(fields[0]), buffer, *metric});
    }
    return routes;
}

std::vector<DefaultRoute> parseIpv6DefaultRoutes(std::string_view text)
{
    // destination prefix source prefix next-hop metric refcount use flags device
    std::vector<DefaultRoute> routes;
    for (std::string_view line : splitLines(text)) {
        auto fields = splitFields(line);
        if (fields.size() < 10)
            continue;
        in6_addr destination{};
        in6_addr nextHop{};
        auto prefix = parseHex32(fields[1]);
        auto metric = parseHex32(fields[5]);
        if (!parseIpv6Hex(fields[0], destination) || !parseIpv6Hex(fields[4], nextHop) || !prefix ||
            !metric)
            continue;
        if (*prefix != 0 || !isZero(destination) || isZero(nextHop))
            continue;
        char buffer[INET6_ADDRSTRLEN] = {};
        if (!inet_ntop(AF_INET6, &nextHop, buffer, sizeof buffer))
            continue;
        routes.push_back({std::string(fields[9]), buffer, *metric});
    }
    return routes;
}

std::string gatewayOf(const std::string& name, const std::vector<DefaultRoute>& ipv4,
                      const std::vector<DefaultRoute>& ipv6)
{
    for (const auto* routes : {&ipv4, &ipv6}) {
        const DefaultRoute* best = nullptr;
        for (const auto& route : *routes)
            if (route.interfaceName == name && (!best || route.metric < best->metric))
                best = &route;
        if (best)
            return best->gateway;
    }
    return {};
}
