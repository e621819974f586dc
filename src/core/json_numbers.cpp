#include "core/json_numbers.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <wx/intl.h>
#include <wx/string.h>

namespace json_numbers {

std::optional<std::int64_t> wholeNumberIn(const nlohmann::json& value, std::int64_t min, std::int64_t max)
{
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (max < 0 || v > static_cast<std::uint64_t>(max))
            return std::nullopt;
        const auto s = static_cast<std::int64_t>(v);
        if (s < min)
            return std::nullopt;
        return s;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < min || v > max)
            return std::nullopt;
        return v;
    }
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // Whole numbers written with a fraction part (80.0) are accepted;
        // anything with a real fraction, infinities and NaN are not.
        if (!std::isfinite(v) || std::trunc(v) != v)
            return std::nullopt;
        if (v < static_cast<double>(min) || v > static_cast<double>(max))
            return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    if (value.is_boolean())
        return std::nullopt;
    // Wrong JSON type (string, null, array, object): the library's own error.
    (void)value.get<std::int64_t>();
    return std::nullopt;
}

std::string describe(const nlohmann::json& value)
{
    return value.dump();
}

std::int32_t toInt32(const nlohmann::json& value, const std::string& keyText, const std::string& owner)
{
    const auto v = wholeNumberIn(value, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
    if (!v) {
        const wxString message = wxString::Format(
            _("Invalid value %s for '%s' of '%s': a whole number from -2147483648 to "
                             "2147483647 is required."),
            wxString::FromUTF8(describe(value)), wxString::FromUTF8(keyText), wxString::FromUTF8(owner));
        throwReadError(message);
    }
    return static_cast<std::int32_t>(*v);
}

void throwReadError(const wxString& message)
{
    throw std::runtime_error(message.utf8_string());
}

std::int32_t readInt32(const nlohmann::json& object, const char* key, std::int32_t fallback,
                       const std::string& owner)
{
    const auto it = object.find(key);
    if (it == object.end())
        return fallback;
    return toInt32(*it, key, owner);
}

}  // namespace json_numbers
