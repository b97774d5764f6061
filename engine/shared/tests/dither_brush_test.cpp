// The engine library's dither brush, made in the process's drawing layer: the host selects it
// into its own device contexts to darken a picture with a checkerboard mesh.
#include <gtest/gtest.h>

#include "engine/zul32d5.h"
#include "platform/gui/draw/gdi.h"

namespace {

namespace gdi = yx::gdi;

constexpr gdi::ColorRef kGrey = 0x00A08060;

// A 24-bit picture of w x h pixels in a memory device context.
struct Picture {
    gdi::HDC dc = gdi::createCompatibleDC();
    gdi::HBITMAP bitmap;
    gdi::HGDIOBJ previous;
    Picture(int32_t w, int32_t h) : bitmap(gdi::createDibSection({w, -h, 24, false, {}})) {
        previous = gdi::selectObject(dc, bitmap);
    }
    ~Picture() {
        gdi::selectObject(dc, previous);
        gdi::deleteDC(dc);
        gdi::deleteObject(bitmap);
    }
};

TEST(EngineLibraryDitherBrush, DarkensEveryOtherPixelInACheckerboardUntilDeleted) {
    Picture picture(19, 13);
    const size_t objectsBefore = gdi::liveObjectCount();
    const int32_t brush = Extra();
    ASSERT_NE(brush, 0);
    EXPECT_EQ(Extra(), 0);  // made once until deleted

    // Pattern AND destination over a grey picture: a set pattern bit keeps the grey, a clear
    // one leaves black, so the picture shows a checkerboard starting with grey at (0,0).
    gdi::fillSolid(picture.dc, {0, 0, 19, 13}, kGrey);
    const gdi::HGDIOBJ oldBrush = gdi::selectObject(picture.dc, brush);
    ASSERT_NE(oldBrush, 0);
    ASSERT_TRUE(gdi::patBlt(picture.dc, 0, 0, 19, 13, gdi::PATANDDEST));
    gdi::selectObject(picture.dc, oldBrush);
    int greyPixels = 0;
    for (int32_t y = 0; y < 13; ++y)
        for (int32_t x = 0; x < 19; ++x) {
            const gdi::ColorRef want = (x + y) % 2 == 0 ? kGrey : 0;
            ASSERT_EQ(gdi::getPixel(picture.dc, x, y), want) << "at " << x << "," << y;
            greyPixels += want == kGrey;
        }
    EXPECT_EQ(greyPixels, (19 * 13 + 1) / 2);

    EXPECT_EQ(ExtraAus(), 1);
    // Brush and bitmap are gone from the drawing layer: the handle no longer selects.
    EXPECT_EQ(gdi::selectObject(picture.dc, brush), 0);
    EXPECT_FALSE(gdi::deleteObject(brush));
    EXPECT_EQ(gdi::liveObjectCount(), objectsBefore);
    EXPECT_EQ(ExtraAus(), 1);  // nothing left to delete

    // Made again after the delete.
    const int32_t again = Extra();
    EXPECT_NE(again, 0);
    EXPECT_EQ(ExtraAus(), 1);
}

}  // namespace
