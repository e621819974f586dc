#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include <wx/string.h>

// Strict reading of whole numbers from JSON: nothing is wrapped, cut or
// rounded. A number or boolean that is not a whole number in range gives
// nullopt; any other JSON type raises the JSON library's own type error.
namespace json_numbers {

std::optional<std::int64_t> wholeNumberIn(const nlohmann::json& value, std::int64_t min, std::int64_t max);

// The value as it stands in the JSON text, for messages.
std::string describe(const nlohmann::json& value);

// Reads a signed 32-bit member, fallback when absent; throws
// std::runtime_error with a translated message naming the key and its owner
// when the value is not a whole number in the signed 32-bit range.
std::int32_t readInt32(const nlohmann::json& object, const char* key, std::int32_t fallback,
                       const std::string& owner);

// Reads an already located value as a signed 32-bit number, as above.
std::int32_t toInt32(const nlohmann::json& value, const std::string& keyText, const std::string& owner);

// Throws std::runtime_error with the (translated) message as UTF-8: the
// error of every JSON value that cannot be read.
[[noreturn]] void throwReadError(const wxString& message);

}  // namespace json_numbers
