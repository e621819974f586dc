#include <gtest/gtest.h>

#include "core/scan_result.h"
#include "core/service_stats.h"
#include "support/core/scan_record_checks.h"

TEST(ScanRecords, Defaults)
{
    const ScanResult r;
    EXPECT_FALSE(r.isAvailable());
    EXPECT_EQ(static_cast<int>(r.status), 3);
    EXPECT_EQ(r.latencyMs, -1);
    EXPECT_EQ(r.scannedAt, 0);
    EXPECT_EQ(r.port, 0);

    testsupport::expectNoProbeData(ServiceStats{});
}

TEST(ScanRecords, AvailableOnlyForAvailable)
{
    const struct {
        ScanStatus status;
        int value;
        bool available;
    } cases[] = {{ScanStatus::Available, 0, true},
                 {ScanStatus::Timeout, 1, false},
                 {ScanStatus::Refused, 2, false},
                 {ScanStatus::Error, 3, false}};
    for (const auto& c : cases) {
        ScanResult r;
        r.status = c.status;
        EXPECT_EQ(static_cast<int>(c.status), c.value);
        EXPECT_EQ(r.isAvailable(), c.available);
    }
}
