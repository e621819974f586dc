#pragma once

#include <nlohmann/json.hpp>

// A value that converts itself to and from its JSON form.
struct JsonSerializable {
    JsonSerializable() = default;
    JsonSerializable(const JsonSerializable&) = default;
    JsonSerializable& operator=(const JsonSerializable&) = default;

    virtual nlohmann::json toJson() const = 0;
    // Fills the object from the value; throws on invalid input. Fields read
    // before the failing step keep their new values.
    virtual void fromJson(const nlohmann::json& json) = 0;
    virtual ~JsonSerializable() = default;
};
