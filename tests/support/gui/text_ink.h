#pragma once

// The shape of the text drawn in a part of a screenshot, to tell which entry
// a control shows by comparing it with the same entry drawn elsewhere (a
// choice's closed text and its list row share their font and their inset,
// not their background). Header-only beside program_process.h.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "support/gui/program_process.h"

namespace testsupport {

// The pixels of a rectangle that stand out from its background (its most
// common colour) by at least half the strongest contrast in it, cropped to
// their bounding box. Empty where nothing stands out clearly.
struct TextInk {
    int width = 0;
    int height = 0;
    std::vector<bool> ink;

    bool empty() const { return width == 0; }
};

inline TextInk textInk(const Desktop::Picture& picture, int left, int top, int width, int height)
{
    left = std::clamp(left, 0, picture.width);
    top = std::clamp(top, 0, picture.height);
    const int right = std::clamp(left + width, left, picture.width);
    const int bottom = std::clamp(top + height, top, picture.height);
    const auto at = [&](int x, int y) {
        return picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                              static_cast<std::size_t>(x)];
    };
    std::map<std::uint32_t, int> counts;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            ++counts[at(x, y)];
    if (counts.empty())
        return {};
    const std::uint32_t background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    const auto distance = [&](std::uint32_t colour) {
        int most = 0;
        for (int shift : {0, 8, 16})
            most = std::max(most, std::abs(static_cast<int>((colour >> shift) & 0xFF) -
                                           static_cast<int>((background >> shift) & 0xFF)));
        return most;
    };
    int strongest = 0;
    for (const auto& [colour, count] : counts)
        strongest = std::max(strongest, distance(colour));
    // Below this the "text" is a shade of the background, such as a border.
    constexpr int kFaintest = 48;
    if (strongest < kFaintest)
        return {};
    int minX = right, minY = bottom, maxX = left - 1, maxY = top - 1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (2 * distance(at(x, y)) >= strongest) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    TextInk result;
    result.width = maxX - minX + 1;
    result.height = maxY - minY + 1;
    result.ink.resize(static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height));
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x)
            result.ink[static_cast<std::size_t>(y - minY) * static_cast<std::size_t>(result.width) +
                       static_cast<std::size_t>(x - minX)] = 2 * distance(at(x, y)) >= strongest;
    return result;
}

// Whether two inks are the same text: boxes of the same size give or take a
// pixel, and few pixels that differ once their corners are laid together
// (anti-aliasing against another background moves a pixel here and there).
inline bool sameText(const TextInk& a, const TextInk& b)
{
    if (a.empty() || b.empty() || std::abs(a.width - b.width) > 1 || std::abs(a.height - b.height) > 1)
        return false;
    const int width = std::min(a.width, b.width);
    const int height = std::min(a.height, b.height);
    int differing = 0, inked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inA = a.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)];
            const bool inB = b.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) + static_cast<std::size_t>(x)];
            differing += inA != inB;
            inked += inA || inB;
        }
    return inked > 0 && differing * 5 <= inked;
}

} // namespace testsupport
