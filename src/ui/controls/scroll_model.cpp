/*
 * Converts between scroll positions and thumb pixels. Everything derives from four values fixed at
 * construction, so a changed geometry needs a new model. thumbLength decides travel, and travel
 * and maxPosition together drive both conversions.
 */
#include "ui/controls/scroll_model.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ui {

ScrollModel::ScrollModel(int trackLength, std::int64_t visible, std::int64_t total, int minThumbLength)
    : trackLength_(trackLength), visible_(visible), total_(total), minThumbLength_(minThumbLength)
{
}

int ScrollModel::maxPosition() const
{
    const std::int64_t span = total_ - visible_;
    if (span <= 0)
        return 0;
    return static_cast<int>(std::min<std::int64_t>(span, INT_MAX));
}

int ScrollModel::clampPosition(std::int64_t position) const
{
    return static_cast<int>(std::clamp<std::int64_t>(position, 0, maxPosition()));
}

int ScrollModel::thumbLength() const
{
    if (total_ <= 0)
        return minThumbLength_;
    // With a track of 200, 10 of 100 units visible and a minimum of 30, this gives 20, so the
    // thumb is 30 long and travel is 170.
    const double proportional = std::trunc(static_cast<double>(trackLength_) * static_cast<double>(visible_)
                                           / static_cast<double>(total_));
    // The proportional length never exceeds the track unless visible > total,
    // which no scrollable geometry has; limit it anyway before converting.
    const double limited = std::clamp(proportional, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    return std::max(minThumbLength_, static_cast<int>(limited));
}

int ScrollModel::travel() const
{
    return trackLength_ - thumbLength();
}

int ScrollModel::thumbOffset(int position) const
{
    const int maxPos = maxPosition();
    if (maxPos <= 0)
        return 0;
    // In that example maxPosition is 90, so position 45 puts the thumb at 85, and dragging it to
    // 85 gives 45 again.
    return static_cast<int>(std::trunc(static_cast<double>(position) * travel() / maxPos));
}

int ScrollModel::positionAtThumbOffset(double offset, int fallback) const
{
    const int t = travel();
    // Also keeps the division below from dividing by zero.
    if (t <= 0)
        return fallback;
    const double position = std::trunc(offset * maxPosition() / t);
    // Clamp before converting: a pointer far outside the window gives
    // values no int holds.
    return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(maxPosition())));
}

int ScrollModel::pageFrom(int position, std::int64_t page, bool towardsStart) const
{
    // Widened to 64 bits first, so a page step near the largest int cannot overflow before
    // clamping.
    const std::int64_t target = towardsStart ? std::int64_t{position} - page : std::int64_t{position} + page;
    return clampPosition(target);
}

} // namespace ui
