// The generated textures, read by the drawing library: each group has its own colour, the
// selected look differs where a set has one, and the pattern repeats within eight bars.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/gfxtextures/textures.h"
#include "outside/zul32cl1/zul32cl1.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/tests/gui_fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace {

using namespace yx;

// Before each test, the generated files are written under C:\prog inside a scoped test root;
// TearDown calls GFX_SampleClose before the headless backend goes down.
class GeneratedTextures : public gui::testing::HeadlessGui {
  protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        sys::createFolderTree("C:\\prog");
        for (const auto& f : content::tileTextureFiles())
            ASSERT_TRUE(sys::writeFileAtomic("C:\\prog\\" + f.name, f.bytes.data(), f.bytes.size()));
    }
    void TearDown() override {
        GFX_SampleClose();
        HeadlessGui::TearDown();
    }
    sys::testing::ScopedTestRoot root_;
};

TEST_F(GeneratedTextures, EachGroupHasItsOwnColourAndSeamlessPeriod) {
    // The returned device context is read pixel by pixel after each draw call below.
    const gdi::HDC dc = GFX_SampleInit(30, 2560, 2, 2, 0, "Arial", 8);
    // Pairs are numbered from 1 in the order they are added, as the three ASSERT_EQ checks
    // require; the extended set passes no selected file because texturea.bmp has no selected look.
    const int32_t groups = GFX_SampleAddTexturePair("C:\\prog\\texture.bmp", "C:\\prog\\texture2.bmp",
                                                    "C:\\prog\\rilo3.pal", 12, 25, 112);
    const int32_t extended = GFX_SampleAddTexturePair("C:\\prog\\texturea.bmp", "", "C:\\prog\\rilo3a.pal", 6, 15, 112);
    const int32_t drums = GFX_SampleAddTexturePair("C:\\prog\\textureb.bmp", "C:\\prog\\texturb2.bmp",
                                                   "C:\\prog\\rilo3b.pal", 1, 15, 112);
    ASSERT_EQ(groups, 1);
    ASSERT_EQ(extended, 2);
    ASSERT_EQ(drums, 3);
    std::set<gdi::ColorRef> seen;
    // Draws each group texture 800 pixels long and samples x=300 and the point 8 × 48 = 384 pixels
    // to the right. 384 is 6 × 64, a whole number of texture periods, so both pixels must match.
    // The selected draw must then change the first pixel.
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(GFX_SampleZeichne(groups, i, 800, "", "", 0, 0), 1);
        const gdi::ColorRef normal = gdi::getPixel(dc, 300, 20);
        seen.insert(normal);
        // Eight bars of 48 pixels later the pattern is the same.
        EXPECT_EQ(gdi::getPixel(dc, 300 + 8 * 48, 20), normal) << i;
        GFX_SampleZeichneSel(groups, i, 800, "", "", 0, 0);
        EXPECT_NE(gdi::getPixel(dc, 300, 20), normal) << i;
    }
    // Twelve distinct colours at x=300 show that no two groups share a base colour.
    EXPECT_EQ(seen.size(), 12u);
    // The drum set holds one texture, so index 0 and one 48-pixel tile are enough to see the
    // selected look differ.
    GFX_SampleZeichne(drums, 0, 48, "", "", 0, 0);
    const gdi::ColorRef drum = gdi::getPixel(dc, 20, 20);
    GFX_SampleZeichneSel(drums, 0, 48, "", "", 0, 0);
    EXPECT_NE(gdi::getPixel(dc, 20, 20), drum);
}

}  // namespace
