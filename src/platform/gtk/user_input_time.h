#pragma once

#include <cstdint>

namespace platform {

// The display server's time stamp of the last key or button press that the
// toolkit has handled in this process, 0 before the first or where the
// display keeps none. Two equal readings mean the user pressed nothing in
// between.
std::uint32_t lastUserInputTime();

} // namespace platform
