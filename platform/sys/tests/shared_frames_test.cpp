// Shared sound rings: both ways of moving bytes (frame by frame, and the build's own choice)
// give exactly a byte copy or fill, for ranges starting and ending anywhere in a frame, and
// touch nothing outside the range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/sys/shared_frames.h"

namespace yx::sys {
namespace {

// 37 is odd, so the first 256 bytes all differ from each other, and a byte copied from the wrong
// place shows up.
std::vector<uint8_t> patternBytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 37);
    return b;
}

TEST(SharedFrames, LoadsStoresAndClearsAreByteExactAtEveryOffset) {
    constexpr size_t kSize = 96;
    int cases = 0;
    // Offsets 0 to 7 from a 16-aligned ring cover every misalignment. The lengths include 0 and
    // sizes that are not multiples of 4 or 8, so ranges start and end inside a frame.
    for (size_t first = 0; first < 8; ++first) {
        for (size_t bytes :
             {size_t(0), size_t(1), size_t(3), size_t(4), size_t(5), size_t(8), size_t(31), size_t(64)}) {
            for (bool oneByOne : {false, true}) {
                alignas(16) uint8_t ring[kSize];
                const std::vector<uint8_t> before = patternBytes(kSize, uint8_t(first + bytes));
                std::copy(before.begin(), before.end(), ring);
                const std::vector<uint8_t> data = patternBytes(bytes, 200);

                // One extra 0xEE byte after the buffer catches a load that writes past its length.
                std::vector<uint8_t> loaded(bytes + 1, 0xEE);
                if (oneByOne)
                    loadSharedFramesOneByOne(loaded.data(), ring + first, bytes);
                else
                    loadSharedFrames(loaded.data(), ring + first, bytes);
                EXPECT_TRUE(std::equal(loaded.begin(), loaded.end() - 1, before.begin() + long(first)));
                EXPECT_EQ(loaded.back(), 0xEE);

                // Expected is the old ring with the data laid in at first, and the later clear
                // zeroes that same range. Any byte outside the range must keep its pattern.
                std::vector<uint8_t> expected = before;
                std::copy(data.begin(), data.end(), expected.begin() + long(first));
                if (oneByOne)
                    storeSharedFramesOneByOne(ring + first, data.data(), bytes);
                else
                    storeSharedFrames(ring + first, data.data(), bytes);
                EXPECT_EQ(std::vector<uint8_t>(ring, ring + kSize), expected)
                    << "store " << first << "+" << bytes;

                std::fill(expected.begin() + long(first), expected.begin() + long(first + bytes), 0);
                if (oneByOne)
                    clearSharedFramesOneByOne(ring + first, bytes);
                else
                    clearSharedFrames(ring + first, bytes);
                EXPECT_EQ(std::vector<uint8_t>(ring, ring + kSize), expected)
                    << "clear " << first << "+" << bytes;
                ++cases;
            }
        }
    }
    // 8 offsets times 8 lengths times 2 ways of moving make 128 cases.
    EXPECT_EQ(cases, 128);
}

}  // namespace
}  // namespace yx::sys
