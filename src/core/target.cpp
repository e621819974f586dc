/*
 * Keeps one host's services and its own settings, resolves those settings against global or
 * per-service defaults, and converts the whole to and from JSON. Services are matched by protocol
 * and port, while overrides are found by service name, so a rename has to touch both.
 * followCatalogue does that, and effectiveExpectedStatus relies on the names agreeing. fromJson
 * replaces the current content and uses the default for an optional key that is absent.
 */
#include "core/target.h"

#include <algorithm>
#include <utility>

#include <wx/intl.h>
#include <wx/string.h>

#include "core/json_numbers.h"

namespace {

using json_numbers::throwReadError;

// Only a missing key gives the empty string; a value that is present but not a string, null
// included, raises the library's type error.
std::string optionalString(const nlohmann::json& json, const char* key)
{
    const auto it = json.find(key);
    return it == json.end() ? std::string() : it->get<std::string>();
}

}  // namespace

void Target::addService(const Service& service)
{
    if (!hasService(service))
        services.push_back(service);
}

bool Target::hasService(const Service& service) const
{
    for (const Service& s : services) {
        if (s == service)
            return true;
    }
    return false;
}

void Target::removeServiceAt(std::size_t index)
{
    if (index < services.size())
        services.erase(services.begin() + static_cast<std::ptrdiff_t>(index));
}

// Example: the overrides are A=404 and B=301, and the catalogue renames A to B and B to C. The
// loop takes out 404 for B and 301 for C, and the map ends as B=404 and C=301. Writing 404 to B at
// once would have overwritten 301 before B's turn came.
void Target::followCatalogue(std::span<const Service> catalogue)
{
    // Every moved override is taken out before any is put back, so that a
    // chain of renames (B to C, then A to B) keeps each one.
    std::vector<std::pair<std::string, HttpProbeOverride>> moved;
    for (Service& own : services) {
        const auto entry = std::find(catalogue.begin(), catalogue.end(), own);
        if (entry == catalogue.end())
            continue;
        if (own.name != entry->name) {
            const auto kept = httpProbeOverrides.find(own.name);
            if (kept != httpProbeOverrides.end()) {
                moved.emplace_back(entry->name, kept->second);
                httpProbeOverrides.erase(kept);
            }
            own.name = entry->name;
        }
        // The status is taken over even when the name is unchanged; the override, if there is one,
        // still wins in effectiveExpectedStatus.
        own.httpExpectedStatus = entry->httpExpectedStatus;
    }
    for (auto& [name, entry] : moved)
        httpProbeOverrides[name] = entry;
}

int Target::effectiveScanPeriod(int globalPeriod) const
{
    return scanPeriod > 0 ? scanPeriod : globalPeriod;
}

std::int32_t Target::effectiveExpectedStatus(const Service& service) const
{
    const auto it = httpProbeOverrides.find(service.name);
    // An entry may exist with -1, which counts as no override. With a service status of 200, an
    // override of 404 gives 404 and one of -1 gives 200.
    if (it != httpProbeOverrides.end() && it->second.expectedStatus >= 0)
        return it->second.expectedStatus;
    return service.httpExpectedStatus;
}

int Target::effectiveAlarmMode(int globalMode) const
{
    // Zero is a mode of its own here, so the test is >= 0, unlike the scan period, where 0 means
    // the global value.
    return alarmModeOverride >= 0 ? alarmModeOverride : globalMode;
}

nlohmann::json Target::toJson() const
{
    nlohmann::json json = nlohmann::json::object();
    json["hostname"] = hostname;
    json["ipAddress"] = ipAddress;
    json["description"] = description;
    json["group"] = group;
    json["enabled"] = enabled;
    json["scanPeriod"] = scanPeriod;
    json["alarmModeOverride"] = alarmModeOverride;

    nlohmann::json list = nlohmann::json::array();
    for (const Service& s : services)
        list.push_back(s.toJson());
    json["services"] = std::move(list);

    nlohmann::json overrides = nlohmann::json::object();
    for (const auto& [serviceName, entry] : httpProbeOverrides)
        overrides[serviceName] = nlohmann::json{{"expectedStatus", entry.expectedStatus}};
    json["httpProbeOverrides"] = std::move(overrides);
    return json;
}

void Target::fromJson(const nlohmann::json& json)
{
    // The host name is required, and at() throws when it is missing. It is read first because the
    // number readers below are passed it.
    hostname = json.at("hostname").get<std::string>();
    if (hostname.empty())
        throwReadError(_("A target has an empty hostname."));

    ipAddress = optionalString(json, "ipAddress");
    description = optionalString(json, "description");
    group = optionalString(json, "group");

    const auto flag = json.find("enabled");
    enabled = flag == json.end() ? true : flag->get<bool>();

    scanPeriod = json_numbers::readInt32(json, "scanPeriod", 0, hostname);
    if (scanPeriod < 0)
        throwReadError(wxString::Format(_("Target '%s' has negative scanPeriod."), wxString::FromUTF8(hostname)));

    alarmModeOverride = json_numbers::readInt32(json, "alarmModeOverride", -1, hostname);

    // The list is emptied first so that reading into a used target does not append to its old
    // services. A value that is not an array leaves it empty.
    services.clear();
    const auto list = json.find("services");
    if (list != json.end() && list->is_array()) {
        for (const nlohmann::json& element : *list) {
            Service service;
            service.fromJson(element);
            services.push_back(std::move(service));
        }
    }

    httpProbeOverrides.clear();
    const auto overrides = json.find("httpProbeOverrides");
    if (overrides != json.end() && overrides->is_object()) {
        for (const auto& [serviceName, value] : overrides->items()) {
            HttpProbeOverride entry;
            // A member value that is not an object raises the library's error.
            const auto status = value.find("expectedStatus");
            if (!value.is_object())
                (void)value.at("expectedStatus");
            // An object without the key still gets an entry, holding the default of -1.
            if (status != value.end())
                entry.expectedStatus = json_numbers::toInt32(*status, "expectedStatus", serviceName);
            httpProbeOverrides[serviceName] = entry;
        }
    }
}
