/*
 * Converts protocols to text and back, with the switch as the single source of the text forms, so
 * both directions agree.
 */
#include "core/protocol.h"

#include <stdexcept>

#include <wx/intl.h>
#include <wx/string.h>

std::string protocolToString(Protocol protocol)
{
    switch (protocol) {
    case Protocol::ICMP: return "ICMP";
    case Protocol::TCP: return "TCP";
    case Protocol::UDP: return "UDP";
    case Protocol::HTTP: return "HTTP";
    case Protocol::HTTPS: return "HTTPS";
    }
    return "Unknown";
}

Protocol protocolFromString(const std::string& text)
{
    // A new protocol must be added to this list as well as to the switch. "Unknown" matches
    // nothing here and throws.
    for (Protocol p : {Protocol::ICMP, Protocol::TCP, Protocol::UDP, Protocol::HTTP, Protocol::HTTPS}) {
        if (text == protocolToString(p))
            return p;
    }
    // Shown to the user by the import, so the fixed part is translated.
    throw std::invalid_argument(wxString(_("Invalid protocol string: ")).utf8_string() + text);
}

bool isValidPort(std::uint16_t port)
{
    return port != 0;
}
