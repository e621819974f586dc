#pragma once

#include <cstdint>

// Raises the soft open-file limit to the hard one: the program holds a socket
// per running probe and waits with poll(2), never select(2), so descriptors
// above 1,024 are safe. Logs the limit it leaves; a failure keeps the old one.
void raiseOpenFileLimit();

// The soft open-file limit in effect (RLIMIT_NOFILE); "unlimited" is given as
// the largest count.
std::uint64_t openFileLimit();
