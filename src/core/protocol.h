#pragma once

#include <cstdint>
#include <string>

// How a service is probed. The numeric values and the text forms are stored
// in the database and in the export files; never renumber them.
enum class Protocol : std::uint8_t {
    ICMP = 0,
    TCP = 1,
    UDP = 2,
    HTTP = 3,
    HTTPS = 4,
};

// "ICMP", "TCP", "UDP", "HTTP", "HTTPS"; any other value gives "Unknown".
std::string protocolToString(Protocol protocol);

// Exact, case-sensitive match of a text form; anything else throws
// std::invalid_argument("Invalid protocol string: " + text).
Protocol protocolFromString(const std::string& text);

// True for 1..65535.
bool isValidPort(std::uint16_t port);
