/*
 * Checks the integer arithmetic that ties a scroll position to the place of a scrollbar thumb,
 * with no window involved. The geometry table goes from position to thumb, and the drag tests go
 * back from a thumb offset to a position. Paging and clamping then check that results stay between
 * 0 and the largest position. Models are built per test from track, visible amount, total and
 * minimum thumb length, so no test depends on another.
 */
#include <climits>
#include <cstdint>

#include <gtest/gtest.h>

#include "ui/controls/scroll_model.h"

namespace {

using ui::ScrollModel;

struct GeometryCase {
    const char* what;
    int track;
    // Content sizes are 64-bit because the total may exceed an int, while positions remain int.
    std::int64_t visible;
    std::int64_t total;
    int position;
    // Total minus visible, kept within 0 and INT_MAX: 2400 - 240 = 2160, and 0 for empty content.
    int maxPosition;
    int thumbLength;
    // Track minus thumb length, which goes negative when the minimum thumb is longer than the
    // track: 10 - 24 = -14.
    int travel;
    int thumbOffset;
};

class ScrollModelGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(ScrollModelGeometry, ThumbLengthTravelAndOffset)
{
    const GeometryCase& c = GetParam();
    const ScrollModel model(c.track, c.visible, c.total, 24);
    EXPECT_EQ(model.maxPosition(), c.maxPosition);
    EXPECT_EQ(model.thumbLength(), c.thumbLength);
    EXPECT_EQ(model.travel(), c.travel);
    // Position * travel / maxPosition, truncated. In the huge range 1999999970 * 276 is far beyond
    // 32 bits, so the product needs a wider type. With a largest position of 0 the offset is 0,
    // without a division.
    EXPECT_EQ(model.thumbOffset(c.position), c.thumbOffset);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScrollModelGeometry,
    ::testing::Values(
        // 100 rows of 24 px in a 240 px list: 57600 / 2400 = 24.
        GeometryCase{"list-top", 240, 240, 2400, 0, 2160, 24, 216, 0},
        GeometryCase{"list-middle", 240, 240, 2400, 1080, 2160, 24, 216, 108},
        GeometryCase{"list-end", 240, 240, 2400, 2160, 2160, 24, 216, 216},
        // Proportional thumb: 200 * 50 / 100 = 100.
        GeometryCase{"half-visible", 200, 50, 100, 25, 50, 100, 100, 50},
        // Truncation of the length: 100 * 10 / 30 = 33.33.
        GeometryCase{"truncated-length", 100, 10, 30, 20, 20, 33, 67, 67},
        // Truncation of the offset: 1 * 67 / 20 = 3.35.
        GeometryCase{"truncated-offset", 100, 10, 30, 1, 20, 33, 67, 3},
        // Huge content: the thumb keeps its minimum and reaches the end at the last position.
        GeometryCase{"huge-range", 300, 30, 2000000000, 1999999970, 1999999970, 24, 276, 276},
        GeometryCase{"huge-range-middle", 300, 30, 2000000000, 999999985, 1999999970, 24, 276, 138},
        // A track shorter than the minimum thumb: negative travel.
        GeometryCase{"short-track", 10, 10, 100, 90, 90, 24, -14, -14},
        // Nothing to scroll.
        GeometryCase{"empty", 240, 240, 0, 0, 0, 24, 216, 0},
        // More than an int of content height (a very long list).
        GeometryCase{"beyond-int", 240, 240, std::int64_t{INT_MAX} + 1000, INT_MAX, INT_MAX, 24, 216, 216}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "list-top"
        // becomes "list_top". Names must also be unique within the table.
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == '-')
                ch = '_';
        return name;
    });

struct DragCase {
    double offset;
    int expected;
};

TEST(ScrollModel, DragMapsThumbOffsetToPositionTruncatedAndClamped)
{
    const ScrollModel model(240, 240, 2400, 24); // travel 216, max 2160
    const DragCase cases[] = {
        {0, 0},       {108, 1080},   {216, 2160}, {1, 10},
        {0.5, 5},     {-30, 0},      {500, 2160}, {215.99, 2159},
        {1e12, 2160}, {-1e12, 0},
    };
    // One pixel of thumb is 2160 / 216 = 10 positions, so 215.99 gives 2159.9 and then 2159. The
    // 77 is the fallback for a track without travel and must not show up here.
    for (const DragCase& c : cases)
        EXPECT_EQ(model.positionAtThumbOffset(c.offset, 77), c.expected) << "offset " << c.offset;
}

TEST(ScrollModel, DragWithoutTravelKeepsThePosition)
{
    const ScrollModel shortTrack(10, 10, 100, 24); // thumb longer than the track
    EXPECT_EQ(shortTrack.positionAtThumbOffset(5, 42), 42);
    // 24 * 10 / 100 is below the minimum, so the thumb fills the whole track. Dividing by this
    // travel of 0 has to be avoided.
    const ScrollModel exactTrack(24, 10, 100, 24); // travel 0
    EXPECT_EQ(exactTrack.positionAtThumbOffset(5, 7), 7);
}

struct PageCase {
    int position;
    std::int64_t page;
    bool towardsStart;
    int expected;
};

TEST(ScrollModel, PagesClampAtBothEnds)
{
    const ScrollModel model(240, 240, 2400, 24); // max 2160
    const PageCase cases[] = {
        {0, 240, true, 0},          {100, 240, true, 0},        {500, 240, true, 260},
        {2160, 240, false, 2160},   {2000, 240, false, 2160},   {500, 240, false, 740},
        {2160, 240, true, 1920},    {0, INT_MAX, false, 2160},  {2160, INT_MAX, true, 0},
        {5, std::int64_t{INT_MAX} * 4, false, 2160},
    };
    // 2000 + 240 passes the end and becomes 2160. The last page size does not fit an int, so the
    // sum has to be clamped before it is narrowed.
    for (const PageCase& c : cases)
        EXPECT_EQ(model.pageFrom(c.position, c.page, c.towardsStart), c.expected)
            << c.position << (c.towardsStart ? " - " : " + ") << c.page;
}

TEST(ScrollModel, ClampPosition)
{
    const ScrollModel model(100, 20, 120, 24); // max 100
    EXPECT_EQ(model.clampPosition(-5), 0);
    EXPECT_EQ(model.clampPosition(50), 50);
    EXPECT_EQ(model.clampPosition(101), 100);
    // Narrowed to 32 bits first, this value would become 0 instead of 100.
    EXPECT_EQ(model.clampPosition(std::int64_t{1} << 40), 100);
    // Content smaller than the view gives a largest position of 0, not -10.
    EXPECT_EQ(ScrollModel(100, 20, 10, 24).clampPosition(3), 0);
}

} // namespace
