#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace testsupport {

// The message of the std::runtime_error that reading `json` into a fresh
// `Item` (a Service or a Target) raises, or "<no runtime_error>".
template <typename Item>
std::string fromJsonError(const nlohmann::json& json)
{
    Item item;
    try {
        item.fromJson(json);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no runtime_error>";
}

}  // namespace testsupport
