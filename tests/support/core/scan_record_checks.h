#pragma once

// Checks shared by the tests of the scan records and of the statistics
// queries.

#include <gtest/gtest.h>

#include "core/service_stats.h"

namespace testsupport {

// Statistics that hold no probe: every count 0, no latencies, no times,
// current status Error.
inline void expectNoProbeData(const ServiceStats& s)
{
    EXPECT_FALSE(s.hasData);
    EXPECT_EQ(s.total, 0);
    EXPECT_EQ(s.available, 0);
    EXPECT_EQ(s.timeouts, 0);
    EXPECT_EQ(s.refused, 0);
    EXPECT_EQ(s.errors, 0);
    EXPECT_EQ(s.latMinMs, -1);
    EXPECT_EQ(s.latAvgMs, -1);
    EXPECT_EQ(s.latMaxMs, -1);
    EXPECT_EQ(s.lastAvailableAt, 0);
    EXPECT_EQ(s.lastScannedAt, 0);
    EXPECT_EQ(s.currentStatus, ScanStatus::Error);
}

}  // namespace testsupport
