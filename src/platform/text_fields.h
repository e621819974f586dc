#pragma once

#include <string_view>
#include <vector>

// Splitting of the line-oriented system files (routing tables, resolver
// configuration, sysfs values). The views point into the given text.

// The lines of `text` without their line ends; a last line without a line
// end counts, an empty text has none.
std::vector<std::string_view> splitLines(std::string_view text);
// The runs of `line` between blanks and tabs.
std::vector<std::string_view> splitFields(std::string_view line);
// `text` without leading and trailing blanks, tabs, carriage returns and line feeds.
std::string_view trimBlanks(std::string_view text);
