#include "scan/sensor.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <climits>
#include <cstring>

#include "platform/bounded_lookup.h"
#include "platform/sensor_posix.h"
#include "platform/socket_handle.h"

std::unique_ptr<Sensor> createSensor()
{
    return std::make_unique<SensorPosix>();
}

namespace {

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a decimal int the way std::stoi does: leading white space skipped, an
// optional sign, then digits; trailing characters ignored. False without
// digits or outside the range of a signed 32-bit integer.
bool readDecimalInt(const std::string& text, std::int32_t& value)
{
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t firstDigit = i;
    std::int64_t magnitude = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > static_cast<std::int64_t>(INT32_MAX) + 1)
            return false;
        ++i;
    }
    if (i == firstDigit)
        return false;
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

// How long a lookup of resolveIPv4 / resolveAddress may take: long enough
// for a slow name server, short enough for a window waiting on it.
constexpr std::int32_t kResolveTimeoutMs = 5000;

// The text of the first address that the name lookup gives for `host` in
// `family` before kResolveTimeoutMs; false (output untouched) when resolution
// fails or takes longer, or the address is neither IPv4 nor IPv6.
bool resolveFirstAddress(const std::string& host, int family, std::string& out)
{
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    const AddressList list = lookUpBefore(host, "0", hints, monotonicMillis() + kResolveTimeoutMs);
    if (!list)
        return false;
    char text[INET6_ADDRSTRLEN] = {};
    if (list->ai_family == AF_INET) {
        const auto* address = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr)
            text[0] = '\0';
    } else if (list->ai_family == AF_INET6) {
        const auto* address = reinterpret_cast<const sockaddr_in6*>(list->ai_addr);
        if (::inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text) == nullptr)
            text[0] = '\0';
    }
    if (text[0] == '\0')
        return false;
    out = text;
    return true;
}

}  // namespace

ProbeResult parseHttpStatusLine(const std::string& reply, std::int64_t latencyMs)
{
    ProbeResult result;  // Error, -1, no details
    if (reply.empty())
        return result;

    std::size_t lineEnd = reply.find("\r\n");
    if (lineEnd == std::string::npos)
        lineEnd = reply.find('\n');
    if (lineEnd == std::string::npos)
        return result;
    const std::string line = reply.substr(0, lineEnd);

    const std::size_t space = line.find(' ');
    if (space == std::string::npos)
        return result;
    const std::size_t codeEnd = line.find(' ', space + 1);
    const std::string codeText =
        line.substr(space + 1, codeEnd == std::string::npos ? std::string::npos : codeEnd - space - 1);

    std::int32_t code = 0;
    if (!readDecimalInt(codeText, code)) {
        result.details = "HTTP:error";
        return result;
    }
    result.details = "HTTP:" + std::to_string(code);
    result.latencyMs = latencyMs;
    if (code >= 500)
        result.status = ScanStatus::Error;
    else if (code >= 400)
        result.status = ScanStatus::Refused;
    else
        result.status = ScanStatus::Available;
    return result;
}

bool resolveIPv4(const std::string& host, std::string& out)
{
    return resolveFirstAddress(host, AF_INET, out);
}

bool resolveAddress(const std::string& host, std::string& out)
{
    return resolveFirstAddress(host, AF_UNSPEC, out);
}

std::int64_t steadyMillis()
{
    return monotonicMillis();
}

std::uint16_t internetChecksum(const std::uint8_t* data, std::size_t length)
{
    std::uint64_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < length; i += 2) {
        std::uint16_t word;
        std::memcpy(&word, data + i, sizeof word);
        sum += word;
    }
    if (i < length)
        sum += data[i];
    while ((sum >> 16) != 0)
        sum = (sum & 0xFFFFu) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFFu);
}
