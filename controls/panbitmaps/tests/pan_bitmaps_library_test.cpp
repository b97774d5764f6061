// The built strip control by its ProgID loads a generated knob strip: each frame's top row
// in the buffer is the generator's frame.
#include <gtest/gtest.h>

#include "content/panstrips/knob_strip.h"
#include "controls/panbitmaps/pan_bitmaps_dispatch.h"
#include "platform/com/classes.h"
#include "platform/com/tests/com_fixture.h"
#include "platform/gui/draw/gdi.h"

namespace yx::ctl {
namespace {

namespace D = ctl::panbitmaps;

class PanStripLibrary : public com::testing::ComRoot {};

// The -99 fallback makes a result that is not a long fail every comparison.
int32_t readI(com::Object& o, com::DispId id) {
    com::Value r;
    EXPECT_TRUE(com::call(o, id, &r).isOk());
    return r.variant().longOr(-99);
}

TEST_F(PanStripLibrary, GeneratedStripLoadsFrameByFrame) {
    // The built library is registered first so createObject can find the ProgID.
    ASSERT_TRUE(com::registerLibrary(place(YX_PANBITMAPS_LIBRARY, sys::programFolder(), "yx_panBitmaps")).isOk());
    com::Ref<com::Object> ctrl;
    ASSERT_TRUE(com::createObject(D::kProgId, ctrl).isOk());

    // 61 frames of 40 x 40 pixels make a strip of 2440 rows.
    constexpr int kFrames = 61, kSize = 40;
    ASSERT_TRUE(content::writeKnobStrip(native(sys::programFolder()) + "/yaxo30a.bmp", kFrames, kSize));
    com::Value loaded;
    ASSERT_TRUE(com::call(*ctrl, D::LoadBitmap, &loaded, std::string(sys::programFolder() + "yaxo30a.bmp"),
                          int16_t{kFrames})
                    .isOk());
    ASSERT_EQ(loaded.variant().longOr(0), 1);
    // 1 means the generated file stores its rows bottom-up.
    EXPECT_EQ(readI(*ctrl, D::IsTopDown), 1);
    EXPECT_EQ(readI(*ctrl, D::GetBytePerPixel), 3);
    EXPECT_EQ(readI(*ctrl, D::GetSizeX), kSize);
    EXPECT_EQ(readI(*ctrl, D::GetSizeY), kSize);
    com::Value address;
    ASSERT_TRUE(com::call(*ctrl, D::GetBuffer, &address).isOk());
    std::intptr_t buffer = 0;
    // Turns the returned value back into the buffer's address.
    ASSERT_TRUE(com::detail::fromValue(address, buffer).isOk());
    ASSERT_NE(buffer, 0);

    // 3 x 40 = 120 is already a multiple of 4, so rows carry no padding.
    const size_t rowBytes = (3 * kSize + 3) / 4 * 4;
    const size_t rows = static_cast<size_t>(kFrames) * kSize;
    const auto* block = reinterpret_cast<const uint8_t*>(buffer);
    int differing = 0;
    for (int k = 0; k < kFrames; ++k) {
        gdi::SurfacePtr frame = content::knobFrame(k, kFrames, kSize);
        ASSERT_TRUE(frame);
        // Stored bottom-up: the strip's visual row r is stored row rows - 1 - r.
        const uint8_t* top = block + rowBytes * (rows - 1 - static_cast<size_t>(k) * kSize);
        for (int x = 0; x < kSize; ++x) {
            const gdi::ColorRef c = frame->getColor(x, 0);
            // BMP pixels are stored blue, green, red, so each byte is checked against that
            // channel.
            ASSERT_EQ(top[3 * x], gdi::blueOf(c)) << "frame " << k << " x " << x;
            ASSERT_EQ(top[3 * x + 1], gdi::greenOf(c));
            ASSERT_EQ(top[3 * x + 2], gdi::redOf(c));
        }
        // The pointer turns: the middle row differs from frame to frame.
        gdi::SurfacePtr prev = k > 0 ? content::knobFrame(k - 1, kFrames, kSize) : nullptr;
        if (prev) {
            // The outer test stops at one count per frame; the break moves on after the first
            // changed pixel in a row.
            for (int y = 0; y < kSize && differing < k; ++y)
                for (int x = 0; x < kSize; ++x)
                    if (prev->getColor(x, y) != frame->getColor(x, y)) {
                        ++differing;
                        break;
                    }
        }
    }
    // 60: one count for each frame after the first.
    EXPECT_EQ(differing, kFrames - 1) << "every frame differs from the one before";
}

}  // namespace
}  // namespace yx::ctl
