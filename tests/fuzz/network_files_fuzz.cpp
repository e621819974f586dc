// The routing tables, the resolver's configuration and the sysfs number
// files, as the system (or a container's bind mount) presents them.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "platform/network_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto ipv4 = parseIpv4DefaultRoutes(text);
    const auto ipv6 = parseIpv6DefaultRoutes(text);
    for (const DefaultRoute& route : ipv4)
        (void)gatewayOf(route.interfaceName, ipv4, ipv6);
    for (const DefaultRoute& route : ipv6)
        (void)gatewayOf(route.interfaceName, ipv4, ipv6);
    const auto servers = parseNameservers(text);
    (void)onlyLocalResolvers(servers);
    (void)parseUnsigned(text);
    return 0;
}
