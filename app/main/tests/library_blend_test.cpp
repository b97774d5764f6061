// The page engine's cross-fade buffer in the program: the drawing library mixes two looks of
// a picture as the engine's picture slot holds it (pixels, then the 40-byte info header and
// its colour table), and the buffer it answers shows the mixture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/main/library_blend.h"
#include "platform/gui/draw/gdi.h"

namespace yx::app {
namespace {

// A 24-bit bottom-up picture of two looks side by side: the first pure red, the second pure
// blue, each 4 x 2 pixels; the header sits just before its (empty) colour table, as in a slot.
struct TwoLookPicture {
    static constexpr int32_t kWidth = 8, kHeight = 2, kStride = 24;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kStride * kHeight);
    std::vector<uint8_t> header = std::vector<uint8_t>(40 + 4);

    TwoLookPicture() {
        const auto put32 = [this](size_t at, uint32_t v) { std::memcpy(header.data() + at, &v, 4); };
        put32(0, 40);
        put32(4, kWidth);
        put32(8, kHeight);
        header[12] = 1;
        header[14] = 24;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint8_t* p = pixels.data() + y * kStride + 3 * x;  // blue, green, red
                p[0] = x < 4 ? 0 : 255;
                p[2] = x < 4 ? 255 : 0;
            }
    }
    ui::draw::PictureSet set() const {
        ui::draw::PictureSet s;
        s.width = kWidth;
        s.height = kHeight;
        s.bits = reinterpret_cast<intptr_t>(pixels.data());
        s.colors = reinterpret_cast<intptr_t>(header.data() + 40);
        return s;
    }
};

TEST(LibraryBlend, ThePhaseShowsTheFirstLookTheSecondOrTheirMixture) {
    const TwoLookPicture picture;
    const auto blend = libraryBlend();
    ASSERT_NE(blend->GFX_AnimationSwapInit(400, 400), 0);
    struct Case {
        int32_t percent;
        int red, blue;
    };
    for (const Case c : {Case{0, 255, 0}, Case{100, 0, 255}, Case{50, 127, 127}}) {
        SCOPED_TRACE(c.percent);
        blend->GFX_AnimationPhase(picture.set(), 0, 0, 4, 0, 4, 2, c.percent);
        const gdi::ColorRef pixel = gdi::getPixel(blend->bufferDC(), 1, 1);
        EXPECT_NEAR(gdi::redOf(pixel), c.red, 1);
        EXPECT_NEAR(gdi::blueOf(pixel), c.blue, 1);
        EXPECT_EQ(gdi::greenOf(pixel), 0);
    }
}

// An area larger than the buffer grows it, and the whole area is mixed.
TEST(LibraryBlend, AnAreaLargerThanTheBufferGrowsIt) {
    const TwoLookPicture picture;
    const auto blend = libraryBlend();
    ASSERT_NE(blend->GFX_AnimationSwapInit(2, 1), 0);
    blend->GFX_AnimationPhase(picture.set(), 0, 0, 4, 0, 4, 2, 100);
    EXPECT_EQ(gdi::blueOf(gdi::getPixel(blend->bufferDC(), 3, 1)), 255);
}

}  // namespace
}  // namespace yx::app
