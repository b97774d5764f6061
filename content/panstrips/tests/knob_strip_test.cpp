// The knob strip generator: the sizes it accepts, the BMP it writes (24-bit, bottom-up,
// frames stacked top to bottom) and a failed write that leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "content/panstrips/knob_strip.h"
#include "platform/gui/draw/image_io.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::content {
namespace {

// The cases straddle each limit: 7 and 257 pixels, 0 and 1001 frames, and 128 × 256 = 32768 rows
// against 127 × 256 = 32512. Every rejected size must also make knobStripFile empty and knobFrame
// null.
TEST(KnobStrip, AcceptsOnlyStripsTheControlCanHold) {
    struct Case {
        int frames, size;
        bool valid;
    };
    for (Case c : {Case{61, 64, true}, Case{181, 64, true}, Case{1, 8, true}, Case{127, 256, true},
                   Case{0, 64, false}, Case{61, 7, false}, Case{61, 257, false}, Case{128, 256, false},
                   Case{1001, 8, false}}) {
        SCOPED_TRACE(std::to_string(c.frames) + " x " + std::to_string(c.size));
        EXPECT_EQ(knobStripSizeValid(c.frames, c.size), c.valid);
        if (!c.valid) {
            EXPECT_TRUE(knobStripFile(c.frames, c.size).empty());
            EXPECT_EQ(knobFrame(0, c.frames, c.size), nullptr);
        }
    }
    EXPECT_FALSE(knobStripFile(3, 8).empty());
    // Frame indices run 0..frames-1, so 61 lies past the end of a 61-frame strip.
    EXPECT_EQ(knobFrame(61, 61, 64), nullptr) << "frames count from 0";
}

TEST(KnobStrip, WritesFramesTopToBottomInABottomUpBmp) {
    constexpr int kFrames = 91, kSize = 24;
    const std::vector<uint8_t> file = knobStripFile(kFrames, kSize);
    // 54 bytes cover the 14-byte file header and the 40-byte info header parsed from offset 14.
    ASSERT_GE(file.size(), 54u);
    gdi::BmpHeader h;
    ASSERT_TRUE(gdi::parseBmpInfoHeader(file.data() + 14, file.size() - 14, h));
    gdi::SurfacePtr strip = gdi::readBmp(file.data(), file.size());
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->width, kSize);
    EXPECT_EQ(strip->height, kFrames * kSize);
    EXPECT_EQ(h.bitCount, 24);
    // A positive stored height marks bottom-up rows in a BMP, while readBmp's surface is indexed
    // top-down, so frame k is compared from row k×24.
    EXPECT_EQ(h.height, kFrames * kSize) << "bottom-up";
    for (int k : {0, 45, 90}) {
        gdi::SurfacePtr frame = knobFrame(k, kFrames, kSize);
        ASSERT_TRUE(frame);
        // Checking every fifth row and third column of the first, middle and last frames keeps the
        // test quick.
        for (int y = 0; y < kSize; y += 5)
            for (int x = 0; x < kSize; x += 3)
                ASSERT_EQ(strip->getColor(x, k * kSize + y), frame->getColor(x, y)) << k << " " << x << "," << y;
    }
    // The pointer turns: it points down-left in the first frame and down-right in the last.
    EXPECT_NE(knobFrame(0, kFrames, kSize)->getColor(7, 16), knobFrame(90, kFrames, kSize)->getColor(7, 16));
    // (16,16) lies down-right of the centre (12,12): it is on the pointer in frame 90 but on the
    // cap in frame 0.
    EXPECT_NE(knobFrame(0, kFrames, kSize)->getColor(16, 16), knobFrame(90, kFrames, kSize)->getColor(16, 16));
}

TEST(KnobStrip, WriteIntoAMissingFolderFailsAndLeavesNothing) {
    sys::testing::ScopedTestRoot root;
    // The parent folder is not created, so the write fails and "missing" must still be absent.
    EXPECT_FALSE(writeKnobStrip(root.native("missing/yaxo30a.bmp"), 61, 32));
    EXPECT_FALSE(std::filesystem::exists(root.native("missing")));
    // Invalid sizes fail before any file is opened, so no target appears.
    EXPECT_FALSE(writeKnobStrip(root.native("yaxo30a.bmp"), 0, 32));
    EXPECT_FALSE(root.existsNative("yaxo30a.bmp"));
    ASSERT_TRUE(writeKnobStrip(root.native("yaxo30a.bmp"), 61, 32));
    EXPECT_EQ(root.readNative("yaxo30a.bmp").size(), knobStripFile(61, 32).size());
    // A single entry in the root shows that the ".new" sibling was renamed away.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.root()), {}), 1) << "no sibling left";
}

}  // namespace
}  // namespace yx::content
