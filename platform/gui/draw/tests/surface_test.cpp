#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/gui/draw/surface.h"

namespace yx::gdi {
namespace {

bool allZero(const Surface& s) {
    return std::all_of(s.bits, s.bits + s.byteSize(), [](uint8_t b) { return b == 0; });
}

// New pixels are black whatever the memory held before: a surface written over whole and
// freed leaves its memory to the next one of the same size, and a surface given a new size
// in place drops what it showed.
TEST(Surface, NewPixelsAreZeroAfterMemoryWasWrittenAndFreed) {
    struct Size { int32_t w, h; int bpp; };
    // A small picture from the heap, a large one past the heap's mapping threshold, the odd
    // widths whose rows carry padding, and the sizes around the one that asks for huge pages.
    for (const Size sz : {Size{3, 5, 1}, Size{7, 3, 4}, Size{33, 17, 8}, Size{61, 40, 16}, Size{13, 9, 24},
                          Size{64, 64, 32}, Size{1280, 1024, 32}, Size{1280, 1024, 16}, Size{512, 511, 32},
                          Size{512, 512, 32}, Size{1023, 1025, 24}}) {
        for (int round = 0; round < 3; ++round) {
            {
                SurfacePtr used = makeSurface(sz.w, sz.h, sz.bpp);
                ASSERT_TRUE(used);
                std::memset(used->bits, 0xA5, used->byteSize());
            }
            SurfacePtr fresh = makeSurface(sz.w, sz.h, sz.bpp);
            ASSERT_TRUE(fresh);
            EXPECT_TRUE(allZero(*fresh)) << sz.w << "x" << sz.h << " at " << sz.bpp << " bits, round " << round;

            std::memset(fresh->bits, 0x5A, fresh->byteSize());
            ASSERT_TRUE(fresh->allocate(sz.w + 1, sz.h, sz.bpp, false));
            EXPECT_TRUE(allZero(*fresh)) << "reallocated " << sz.w + 1 << "x" << sz.h << " at " << sz.bpp << " bits";
        }
    }
}

TEST(Surface, SizesBeyondTheLimitsAllocateNothing) {
    Surface s;
    EXPECT_FALSE(s.allocate(0, 5, 32, true));
    EXPECT_FALSE(s.allocate(5, -1, 32, true));
    EXPECT_FALSE(s.allocate(5, 5, 12, true));
    EXPECT_FALSE(s.allocate(32768, 32768, 32, true));  // past the byte limit
    EXPECT_EQ(s.bits, nullptr);
}

}  // namespace
}  // namespace yx::gdi
