#include "platform/process_limits.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "core/logger.h"

namespace {

unsigned long long shown(rlim_t value)
{
    return value == RLIM_INFINITY ? std::numeric_limits<unsigned long long>::max()
                                  : static_cast<unsigned long long>(value);
}

} // namespace

void raiseOpenFileLimit()
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return;
    if (files.rlim_cur == files.rlim_max)
        return;
    const rlim_t before = files.rlim_cur;
    files.rlim_cur = files.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0) {
        gLogger.log(LogLevels::Warn, "The open-file limit stays at %llu: raising it to %llu failed: %s",
                    shown(before), shown(files.rlim_max), std::strerror(errno));
        return;
    }
    gLogger.log(LogLevels::Info, "Open-file limit raised from %llu to %llu", shown(before), shown(files.rlim_max));
}

std::uint64_t openFileLimit()
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(files.rlim_cur);
}
