#pragma once

#include <cstdint>

namespace ui {

// Geometry of a vertical thumb in a track, shared by the list box and the
// scroll bar. `visible` of `total` units are shown at once; the position runs
// from 0 to maxPosition(); the track is `trackLength` pixels long and the
// thumb is never shorter than `minThumbLength` pixels. All products are
// formed in 64 bits or double precision, so long contents never overflow.
class ScrollModel {
public:
    ScrollModel(int trackLength, std::int64_t visible, std::int64_t total, int minThumbLength);

    // max(0, total - visible), at most the largest int.
    int maxPosition() const;
    // The position limited to 0 .. maxPosition().
    int clampPosition(std::int64_t position) const;

    // max(minThumbLength, trackLength * visible / total truncated); the
    // minimum alone when total is not positive.
    int thumbLength() const;
    // trackLength - thumbLength(): the pixels the thumb can move. Negative
    // when the track is shorter than the thumb.
    int travel() const;
    // The thumb's top relative to the track's top for `position`:
    // position * travel / maxPosition truncated toward zero, 0 when there is
    // nothing to scroll.
    int thumbOffset(int position) const;

    // Dragging: the position that puts the thumb's top `offset` pixels below
    // the track's top, offset * maxPosition / travel truncated toward zero and
    // clamped. `fallback` (the current position) when the thumb cannot move.
    int positionAtThumbOffset(double offset, int fallback) const;

    // A click on the track: one page towards the start (a click above the
    // thumb) or towards the end, clamped.
    int pageFrom(int position, std::int64_t page, bool towardsStart) const;

private:
    int trackLength_;
    std::int64_t visible_;
    std::int64_t total_;
    int minThumbLength_;
};

} // namespace ui
