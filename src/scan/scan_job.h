#pragma once

#include <cstdint>
#include <memory>

#include "core/service.h"
#include "core/target.h"

// One queued probe. All jobs of one host from one tick share the same copy of
// the target, taken when the tick planned them.
struct ScanJob {
    std::shared_ptr<const Target> target;
    Service service;
    std::int64_t scheduledAt = 0;
};
