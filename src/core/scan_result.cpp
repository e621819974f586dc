/*
 * Treats a probe as available only when it was answered as working.
 */
#include "core/scan_result.h"

bool ScanResult::isAvailable() const
{
    return status == ScanStatus::Available;
}
