#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/json_serializable.h"
#include "core/service.h"

// Per-target expected HTTP status for one service; -1 = no override.
struct HttpProbeOverride {
    std::int32_t expectedStatus = -1;
};

// One watched host. Its identity is the host name, which never changes after
// the target was added.
struct Target : JsonSerializable {
    std::string hostname;
    std::string ipAddress;
    std::string description;
    std::string group;
    std::vector<Service> services;
    bool enabled = true;
    std::int32_t scanPeriod = 0;          // seconds; 0 = the global period
    std::int32_t alarmModeOverride = -1;  // -1 = the global alarm mode
    // Keyed by service name.
    std::map<std::string, HttpProbeOverride> httpProbeOverrides;

    Target() = default;
    Target(const Target&) = default;
    Target(Target&&) = default;
    Target& operator=(const Target&) = default;
    Target& operator=(Target&&) = default;
    ~Target() override = default;

    // Appends a copy unless a service with the same protocol and port is there.
    void addService(const Service& service);
    bool hasService(const Service& service) const;
    // An index at or beyond the end changes nothing.
    void removeServiceAt(std::size_t index);
    // Each service that a catalogue entry identifies (protocol and port)
    // takes that entry's name and expected status. An override moves with
    // its service from the old name to the new one, replacing one kept
    // there, so none stays under a name the target no longer has.
    void followCatalogue(std::span<const Service> catalogue);

    int effectiveScanPeriod(int globalPeriod) const;
    std::int32_t effectiveExpectedStatus(const Service& service) const;
    int effectiveAlarmMode(int globalMode) const;

    nlohmann::json toJson() const override;
    void fromJson(const nlohmann::json& json) override;
};
