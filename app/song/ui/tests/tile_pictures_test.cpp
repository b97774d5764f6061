// The kept tile pictures of the list's drawing over the drawing library: a page drawn from
// kept pictures equals a page drawn afresh, also after renames, selection changes and a
// change of the library's looks, and the kept pictures stay bounded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/song/ui/tile_library.h"
#include "outside/zul32cl1/zul32cl1.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/tests/gui_fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::song::ui {
namespace {

constexpr int32_t kKeptTileHeight = 30, kPageWidth = 900, kPageRows = 5;

struct PageTile {
    int32_t set, index, width;
    std::string name, name2;
    bool selected;
};

class KeptTilePictures : public gui::testing::HeadlessGui {
  protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        sys::createFolderTree("C:\\gfx");
        tileDc = GFX_SampleInit(kKeptTileHeight, 2560, 3, 2, 0, "Arial", 8);
        ASSERT_NE(tileDc, 0);
        set = GFX_SampleAddTexturePair(strip("texture.bmp", 4, 0).c_str(), strip("texture2.bmp", 4, 120).c_str(),
                                       palette("rilo3.pal", 4).c_str(), 4, 15, 112);
        ASSERT_EQ(set, 1);
        for (int32_t i = 0; i < 15; ++i)
            tiles.push_back({set, i % 4, 60 + 37 * (i % 5), "sample " + std::to_string(i), i % 3 ? "loop" : "", i == 4});
    }
    void TearDown() override {
        GFX_SampleClose();
        HeadlessGui::TearDown();
    }
    std::string strip(const std::string& name, int count, int shift) {
        gdi::Surface s;
        EXPECT_TRUE(s.allocate(64, 16 * count, 24, true));
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x) s.setColor(x, y, gdi::rgb(30 * (y / 16) + shift, 4 * x, 200 - shift));
        auto bytes = gdi::writeBmp24(s);
        std::string path = "C:\\gfx\\" + name;
        EXPECT_TRUE(sys::writeFileAtomic(path, bytes.data(), bytes.size()));
        return path;
    }
    std::string palette(const std::string& name, int count) {
        std::string text = "# name2 frame selected-frame\r\n";
        for (int i = 0; i < count; ++i) text += "FFFF00 101010 F0F0F0\r\n";
        std::string path = "C:\\gfx\\" + name;
        EXPECT_TRUE(sys::writeFileAtomic(path, text.data(), text.size()));
        return path;
    }
    // The page as the list lays it out: every tile drawn, then copied from the tile context.
    std::vector<uint8_t> drawPage(TileDrawing& drawing) {
        auto page = gdi::makeSurface(kPageWidth, kPageRows * (kKeptTileHeight + 4), 24);
        const gdi::HDC pageDc = gdi::createSurfaceDC(page);
        int32_t x = 0, y = 0;
        for (const PageTile& t : tiles) {
            if (x + t.width > kPageWidth) x = 0, y += kKeptTileHeight + 4;
            drawing.drawTile(t.set, t.index, t.width, t.name, t.name2, t.selected);
            gdi::bitBlt(pageDc, x, y, t.width, kKeptTileHeight, tileDc, 0, 0, gdi::SRCCOPY);
            x += t.width + 4;
        }
        gdi::deleteDC(pageDc);
        return gdi::writeBmp24(*page);
    }
    // What the page looks like drawn afresh (a drawing without a context keeps nothing).
    std::vector<uint8_t> freshPage() {
        LibraryTileDrawing fresh;
        return drawPage(fresh);
    }

    sys::testing::ScopedTestRoot root_;
    gdi::HDC tileDc = 0;
    int32_t set = 0;
    std::vector<PageTile> tiles;
};

TEST_F(KeptTilePictures, APageFromKeptPicturesEqualsAFreshDrawingThroughRenamesSelectionAndLooks) {
    LibraryTileDrawing kept;
    kept.useContext(tileDc);
    const std::vector<uint8_t> first = freshPage();
    EXPECT_EQ(drawPage(kept), first);
    EXPECT_EQ(kept.keptTiles(), tiles.size());
    EXPECT_EQ(drawPage(kept), first) << "the page from kept pictures";

    // Renames of either line and selection changes (also of a tile whose name stays).
    tiles[2].name = "renamed";
    tiles[7].name2 = "other line";
    tiles[4].selected = false;
    tiles[9].selected = true;
    const std::vector<uint8_t> changed = freshPage();
    ASSERT_NE(changed, first);
    EXPECT_EQ(drawPage(kept), changed);
    EXPECT_EQ(drawPage(kept), changed);

    // A change of the library's looks (the text colour) drops every kept picture.
    gdi::setTextColor(tileDc, gdi::rgb(255, 40, 40));
    kept.looksChanged();
    EXPECT_EQ(kept.keptTiles(), 0u);
    const std::vector<uint8_t> recoloured = freshPage();
    ASSERT_NE(recoloured, changed);
    EXPECT_EQ(drawPage(kept), recoloured);
    EXPECT_EQ(drawPage(kept), recoloured);

    // A new start of the library (same context, new height and texts) drops them too.
    ASSERT_EQ(GFX_SampleInit(kKeptTileHeight, 2560, 6, 4, 0, "Arial", 10), tileDc);
    kept.useContext(tileDc);
    EXPECT_EQ(kept.keptTiles(), 0u);
    EXPECT_EQ(drawPage(kept), freshPage());
}

TEST_F(KeptTilePictures, KeptPicturesStayBoundedAndRefusedTilesAreNotKept) {
    LibraryTileDrawing kept;
    kept.useContext(tileDc);
    for (size_t i = 0; i < LibraryTileDrawing::kKeptTiles + 40; ++i)
        kept.drawTile(set, 0, 80, "tile " + std::to_string(i), "", false);
    EXPECT_LE(kept.keptTiles(), LibraryTileDrawing::kKeptTiles);
    EXPECT_GT(kept.keptTiles(), 0u);
    kept.looksChanged();
    kept.drawTile(set + 5, 0, 80, "no such set", "", false);
    kept.drawTile(set, 9, 80, "no such texture", "", false);
    kept.drawTile(set, 0, 0, "no width", "", false);
    EXPECT_EQ(kept.keptTiles(), 0u);
    kept.useContext(0);
    kept.drawTile(set, 0, 80, "without a context", "", false);
    EXPECT_EQ(kept.keptTiles(), 0u);
}

}  // namespace
}  // namespace yx::song::ui
