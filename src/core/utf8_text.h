#pragma once

#include <string>
#include <string_view>

// `text` with every byte that is not part of a well-formed UTF-8 sequence
// (stray continuation bytes, truncated, overlong or surrogate forms, code
// points above U+10FFFF) replaced by U+FFFD, and every NUL byte too (text
// views cannot show it); valid text is returned as it is.
std::string validUtf8(std::string_view text);
