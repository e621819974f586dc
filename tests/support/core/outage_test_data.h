#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/scan_result.h"
#include "core/target.h"

namespace testsupport {

// A target watching TCP services by these names (ports from 1000 up).
inline Target watchedTarget(const std::string& host, const std::vector<std::string>& services,
                            int alarmOverride = -1, int period = 0)
{
    Target target;
    target.hostname = host;
    target.alarmModeOverride = alarmOverride;
    target.scanPeriod = period;
    for (std::size_t i = 0; i < services.size(); ++i) {
        Service service;
        service.name = services[i];
        service.protocol = Protocol::TCP;
        service.port = static_cast<std::uint16_t>(1000 + i);
        target.services.push_back(service);
    }
    return target;
}

inline ScanResult scanResult(const std::string& host, const std::string& service, ScanStatus status,
                             std::int64_t scannedAt = 0)
{
    ScanResult r;
    r.hostname = host;
    r.svcName = service;
    r.status = status;
    r.scannedAt = scannedAt;
    return r;
}

// The WARN lines logged, each without its time and tag.
struct WarnLines : ILoggerSink {
    void write(LogLevel level, const std::string& line) override
    {
        if (level == LogLevels::Warn)
            lines.push_back(line.substr(line.find("[WARN] ") + 7));
    }
    std::vector<std::string> lines;
};

// The logger keeps its sinks for the process: one sink, emptied by each test.
inline WarnLines& loggedWarnings()
{
    static const auto sink = [] {
        auto s = std::make_shared<WarnLines>();
        gLogger.addSink(s);
        return s;
    }();
    return *sink;
}

} // namespace testsupport
