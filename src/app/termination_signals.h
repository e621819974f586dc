#pragma once

#include <array>
#include <csignal>

// SIGTERM, SIGINT and SIGHUP: logout, `kill`, Ctrl+C, a closed terminal.
inline constexpr std::array<int, 3> kTerminationSignals = {SIGTERM, SIGINT, SIGHUP};

// Holds the termination signals back, from the first line of main until
// the application object can take them: one that comes while the toolkit
// starts waits instead of killing the process.
void holdTerminationSignals();
// Lets them through again; one held back is delivered now.
void releaseTerminationSignals();

// "SIGTERM", "SIGINT", "SIGHUP", or "signal".
const char* terminationSignalName(int signal);
