/*
 * Builds services, renders them as text and moves them to and from JSON, keeping port 0 for ICMP
 * alone in what it reads. The constructor sets an ICMP port to 0 silently, while fromJson rejects
 * any other value with a translated message. The local throw helpers never return, so reading goes
 * on only with accepted values.
 */
#include "core/service.h"

#include <wx/intl.h>

#include "core/json_numbers.h"

namespace {

using json_numbers::throwReadError;

// The invalid-port message names the value as it stands in the file, which
// need not be an unsigned number (-1, 80.7, true), so the catalogue's %u is
// filled with text.
[[noreturn]] void throwInvalidPort(const std::string& name, const std::string& portText)
{
    wxString format = _("Service '%s' has invalid port %u.");
    // Done after the translation lookup, so the catalogue key keeps its %u while the format
    // accepts text.
    format.Replace("%u", "%s", false);
    throwReadError(wxString::Format(format, wxString::FromUTF8(name), wxString::FromUTF8(portText)));
}

[[noreturn]] void throwIcmpPortNotZero(const std::string& name)
{
    throwReadError(wxString::Format(_("ICMP service '%s' must have port 0."), wxString::FromUTF8(name)));
}

Service makeProbeService(const std::string& name, Protocol protocol, std::uint16_t port,
                         std::int32_t expectedStatus)
{
    // The constructor takes no expected status and leaves the default of 200, so it is set
    // afterwards.
    Service service(name, protocol, port, false);
    service.httpExpectedStatus = expectedStatus;
    return service;
}

}  // namespace

Service::Service(const std::string& name_, Protocol protocol_, std::uint16_t port_, bool isDefault_)
    : name(name_), protocol(protocol_), port(protocol_ == Protocol::ICMP ? 0 : port_), isDefault(isDefault_)
{
}

bool Service::operator==(const Service& other) const
{
    // ICMP services made by the constructor all have port 0, so any two of them are equal whatever
    // their names.
    return protocol == other.protocol && port == other.port;
}

bool Service::operator!=(const Service& other) const
{
    return !(*this == other);
}

std::string Service::protocolName() const
{
    return protocolToString(protocol);
}

std::string Service::label() const
{
    std::string text = name + " (" + protocolName();
    if (protocol != Protocol::ICMP)
        text += ":" + std::to_string(port);
    text += ")";
    return text;
}

nlohmann::json Service::toJson() const
{
    nlohmann::json json = nlohmann::json::object();
    json["name"] = name;
    // Written as text, in the form protocolFromString reads back.
    json["protocol"] = protocolToString(protocol);
    json["port"] = static_cast<unsigned>(port);
    json["isDefault"] = isDefault;
    json["httpExpectedStatus"] = httpExpectedStatus;
    return json;
}

void Service::fromJson(const nlohmann::json& json)
{
    name = json.at("name").get<std::string>();
    if (name.empty())
        throwReadError(_("Service has an empty name."));

    // Read before the port, because the protocol decides which ports are valid and which message a
    // bad one gets.
    protocol = protocolFromString(json.at("protocol").get<std::string>());

    // The port must be a whole number in 0..65535 as written; it is never
    // cut to 16 bits, so an import cannot end up watching another port.
    const nlohmann::json& portValue = json.at("port");
    const auto portNumber = json_numbers::wholeNumberIn(portValue, 0, 65535);
    // Reached for values such as 70000 or 80.7, which never become a port number.
    if (!portNumber) {
        if (protocol == Protocol::ICMP)
            throwIcmpPortNotZero(name);
        throwInvalidPort(name, json_numbers::describe(portValue));
    }
    port = static_cast<std::uint16_t>(*portNumber);

    // The range check above lets 0 through because ICMP needs it, so the protocol decides here:
    // TCP with 0 fails this test, and ICMP with 22 fails the next.
    if (protocol != Protocol::ICMP && !isValidPort(port))
        throwInvalidPort(name, std::to_string(port));
    if (protocol == Protocol::ICMP && port != 0)
        throwIcmpPortNotZero(name);

    const auto flag = json.find("isDefault");
    // A missing key means false, but a present value that is not a boolean makes get<bool> throw.
    isDefault = flag == json.end() ? false : flag->get<bool>();

    httpExpectedStatus = json_numbers::readInt32(json, "httpExpectedStatus", 200, name);
}

Service makeHttpService(const std::string& name, std::uint16_t port, std::int32_t expectedStatus)
{
    return makeProbeService(name, Protocol::HTTP, port, expectedStatus);
}

Service makeHttpsService(const std::string& name, std::uint16_t port, std::int32_t expectedStatus)
{
    return makeProbeService(name, Protocol::HTTPS, port, expectedStatus);
}

wxString serviceLabel(const Service& service)
{
    // FromUTF8 gives an empty string for malformed bytes, so the name must be valid UTF-8 for a
    // label to appear.
    return wxString::FromUTF8(service.label());
}

wxString serviceEndpoint(const Service& service)
{
    const wxString protocolText = wxString::FromUTF8(service.protocolName());
    if (service.protocol == Protocol::ICMP)
        return protocolText;
    return wxString::Format("%s:%u", protocolText, static_cast<unsigned>(service.port));
}
