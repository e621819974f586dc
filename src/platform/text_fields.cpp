#include "platform/text_fields.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

}  // namespace

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (true) {
        pos = line.find_first_not_of(kBlanks, pos);
        if (pos == std::string_view::npos)
            break;
        auto end = line.find_first_of(kBlanks, pos);
        if (end == std::string_view::npos)
            end = line.size();
        fields.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

std::string_view trimBlanks(std::string_view text)
{
    auto begin = text.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos)
        return {};
    auto end = text.find_last_not_of(kBlanks);
    return text.substr(begin, end - begin + 1);
}
