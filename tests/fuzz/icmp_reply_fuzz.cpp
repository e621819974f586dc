// A packet received on an ICMP socket: anyone on the network can send one.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "platform/icmp_echo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const std::uint8_t flags = data[0];
    IcmpEcho::Expectation expected;
    expected.identifier = static_cast<std::uint16_t>(data[1] << 8 | data[2]);
    expected.sequence = static_cast<std::uint16_t>(data[3] << 8 | data[4]);
    expected.matchIdentifier = (flags & 1) != 0;
    expected.data = reinterpret_cast<const std::uint8_t*>(IcmpEcho::kPayload);
    expected.dataLength = IcmpEcho::kPayloadLength;
    const bool includesIpHeader = (flags & 2) != 0;
    const bool fromTarget = (flags & 4) != 0;

    // An exact-size copy, so any read past the received length is caught.
    const std::vector<std::uint8_t> packet(data + 5, data + size);
    const IcmpEcho::Verdict verdict =
        IcmpEcho::judge(packet.data(), packet.size(), includesIpHeader, expected, fromTarget);
    if (verdict == IcmpEcho::Verdict::Reply && !fromTarget)
        fuzzsupport::fail("a reply accepted from another address");
    return 0;
}
