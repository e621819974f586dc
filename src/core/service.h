#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "core/json_serializable.h"
#include "core/protocol.h"

// One entry of the service catalogue. Its identity is (protocol, port); the
// name is only a label.
struct Service : JsonSerializable {
    std::string name;
    Protocol protocol = Protocol::ICMP;
    std::uint16_t port = 0;
    bool isDefault = false;
    std::int32_t httpExpectedStatus = 200;

    Service() = default;
    // An ICMP service always gets port 0, whatever is passed.
    Service(const std::string& name, Protocol protocol, std::uint16_t port, bool isDefault);
    Service(const Service&) = default;
    Service(Service&&) = default;
    Service& operator=(const Service&) = default;
    Service& operator=(Service&&) = default;
    ~Service() override = default;

    // Equal when protocol and port match; name, flag and status are ignored.
    bool operator==(const Service& other) const;
    bool operator!=(const Service& other) const;

    std::string protocolName() const;
    // "SSH (TCP:22)", "ICMP Ping (ICMP)".
    std::string label() const;

    // Keys: "name", "protocol", "port", "isDefault", "httpExpectedStatus".
    nlohmann::json toJson() const override;
    // Throws std::runtime_error with a translated UTF-8 message on an empty
    // name, an invalid port or a number outside its range; the JSON library's
    // own errors for missing keys and wrong types; std::invalid_argument for an
    // unknown protocol text.
    void fromJson(const nlohmann::json& json) override;
};

Service makeHttpService(const std::string& name, std::uint16_t port, std::int32_t expectedStatus);
Service makeHttpsService(const std::string& name, std::uint16_t port, std::int32_t expectedStatus);

// Service::label as a toolkit string (list and choice items).
wxString serviceLabel(const Service& service);
// "TCP:22", "HTTPS:443"; an ICMP service gives "ICMP".
wxString serviceEndpoint(const Service& service);
