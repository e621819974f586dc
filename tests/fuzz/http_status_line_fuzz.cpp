// The status line of an HTTP reply, as a server (or anything on that port) sends it.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "scan/sensor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const ProbeResult result = parseHttpStatusLine(reply, 7);
    // A judged code always names itself; anything unparsable is an error without latency.
    if (result.status != ScanStatus::Error && result.latencyMs != 7)
        fuzzsupport::fail("a non-error result without the measured latency");
    if (!result.details.empty() && result.details.rfind("HTTP:", 0) != 0)
        fuzzsupport::fail("details that do not start with HTTP:");
    return 0;
}
