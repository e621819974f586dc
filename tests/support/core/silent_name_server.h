#pragma once

// A name server that never answers, for tests of what a lookup costs when
// the network's resolver is silent. It lives in a child process with network
// and mount namespaces of its own, whose /etc/resolv.conf names a loopback
// port that reads queries and never replies; the test's own process is left
// as it was.

#include <functional>
#include <string>

namespace testsupport {

// A name that only the (silent) name server could answer.
inline constexpr const char* kSilentlyResolvedName = "silent-resolver-test.example";

enum class SilentNameServerRun {
    Passed,   // the body returned 0
    Failed,   // the body returned another value or the child died
    Skipped,  // no private namespaces or loopback port 53 here
};

// Runs `body` in a forked child whose name server is silent. The body prints
// what went wrong to stderr and returns the number of faults it found.
// `folder` takes the child's resolv.conf.
SilentNameServerRun runWithSilentNameServer(const std::string& folder, const std::function<int()>& body);

} // namespace testsupport
