// The picture loader with real files: every BMP depth and row order and a JPEG give
// top-down blue, green, red rows; the handle is a BitBlt source; broken files give zeros.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "outside/loadimage/loadimage.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/draw/tests/bmp_fixture.h"
#include "platform/gui/tests/gui_fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace {

using namespace yx;

// The fields start at -1, so allZero proves that the loader really wrote 0 to each output.
struct Picture {
    int32_t width = -1, height = -1, rowBytes = -1, handle = -1;
    intptr_t pixels = -1;
    // This is the header's address rule. It is computed in size_t so that a large picture cannot
    // overflow int.
    const uint8_t* at(int32_t x, int32_t y) const {
        return reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * static_cast<size_t>(rowBytes) +
               3 * static_cast<size_t>(x);
    }
    bool allZero() const { return width == 0 && height == 0 && rowBytes == 0 && pixels == 0 && handle == 0; }
};

// The return value is ignored, so each test judges the loader by its outputs alone.
Picture load(const std::string& file, bool jpeg) {
    Picture p;
    (jpeg ? LoadRGBJPEG : LoadRGBBitmap)(file.c_str(), &p.width, &p.height, &p.rowBytes, &p.pixels, &p.handle);
    return p;
}

// Eight colours with every channel 0 or 255, so every depth stores them exactly.
gdi::ColorRef colourNumber(uint32_t i) { return gdi::rgb(i & 1 ? 255 : 0, i & 2 ? 255 : 0, i & 4 ? 255 : 0); }

// A 24-bit picture in two colours: `first` where inFirst(x, y) holds, else `second`.
template <class Split>
void twoColours(gdi::Surface& s, int32_t w, int32_t h, Split inFirst, gdi::ColorRef first, gdi::ColorRef second) {
    EXPECT_TRUE(s.allocate(w, h, 24, true));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s.setColor(x, y, inFirst(x, y) ? first : second);
}

// The headless GUI supplies the window for the blit test. The scoped root holds the "C:" folder
// that every written file and the out-of-root case are resolved against.
class Loader : public gui::testing::HeadlessGui {
  protected:
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = "C:\\pics\\" + name;
        sys::createFolderTree("C:\\pics");
        EXPECT_TRUE(sys::writeFileAtomic(path, bytes.data(), bytes.size()));
        return path;
    }
    sys::testing::ScopedTestRoot root_;
};

// There are six depths and two row orders, so twelve files are loaded, and each picture is checked
// pixel by pixel.
TEST_F(Loader, EveryBmpDepthAndRowOrderGivesTopDownBlueGreenRed) {
    constexpr int32_t kW = 7, kH = 3;
    for (int depth : {1, 4, 8, 16, 24, 32})
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, " << (topDown ? "top-down" : "bottom-up"));
            // A 1-bit palette holds only two entries, so its colour numbers wrap at 2.
            const uint32_t colours = depth == 1 ? 2 : 8;
            // Each row is shifted by three colour numbers, so swapped rows read back wrong. With 8
            // colours, (0,0) is 0 and (0,1) is 3.
            auto number = [&](int32_t x, int32_t y) { return static_cast<uint32_t>(x + 3 * y) % colours; };
            gdi::testing::BmpLayout layout;
            layout.width = kW;
            // A negative height marks a top-down BMP.
            layout.height = topDown ? -kH : kH;
            layout.bitCount = depth;
            if (depth <= 8)
                for (uint32_t i = 0; i < colours; ++i) layout.palette.push_back(gdi::quadFromColorRef(colourNumber(i)));
            // The stored value is a palette index up to 8 bits. At 16 bits it is 5-5-5 with 31 for
            // a full channel. At 24 and 32 bits it is the colour quad.
            layout.raw = [&](int32_t x, int32_t y) -> uint32_t {
                gdi::ColorRef c = colourNumber(number(x, y));
                if (depth <= 8) return number(x, y);
                if (depth == 16)
                    return (gdi::redOf(c) ? 31u << 10 : 0) | (gdi::greenOf(c) ? 31u << 5 : 0) | (gdi::blueOf(c) ? 31u : 0);
                return gdi::quadFromColorRef(c);
            };
            Picture p = load(write("d" + std::to_string(depth) + (topDown ? "t" : "b") + ".bmp", gdi::testing::makeBmp(layout)), false);
            ASSERT_EQ(p.width, kW);
            ASSERT_EQ(p.height, kH);
            // Seven pixels take 21 bytes, padded to 24.
            EXPECT_EQ(p.rowBytes, 24);
            ASSERT_NE(p.pixels, 0);
            ASSERT_NE(p.handle, 0);
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x) {
                    gdi::ColorRef c = colourNumber(number(x, y));
                    const uint8_t* px = p.at(x, y);
                    EXPECT_EQ((std::array<int, 3>{px[0], px[1], px[2]}),
                              (std::array<int, 3>{gdi::blueOf(c), gdi::greenOf(c), gdi::redOf(c)}))
                        << "pixel " << x << "," << y;
                }
            EXPECT_EQ(CloseRGB(p.handle), 1);
            // The first close erased the table entry, so the second finds nothing.
            EXPECT_EQ(CloseRGB(p.handle), 0) << "a freed handle is unknown";
        }
}

TEST_F(Loader, RowsArePaddedToFourBytesAndJpegKeepsItsColours) {
    gdi::Surface s;
    twoColours(s, 101, 8, [](int32_t x, int32_t) { return x < 50; }, gdi::rgb(200, 40, 10), gdi::rgb(10, 90, 210));
    Picture bmp = load(write("wide.bmp", gdi::writeBmp24(s)), false);
    EXPECT_EQ(bmp.width, 101);
    // A row of 101 × 3 = 303 bytes is padded to 304.
    EXPECT_EQ(bmp.rowBytes, 304);
    Picture jpg = load(write("wide.jpg", gdi::writeJpeg(s)), true);
    ASSERT_EQ(jpg.width, 101);
    ASSERT_EQ(jpg.height, 8);
    EXPECT_EQ(jpg.rowBytes, 304);
    // Columns 10 and 90 lie far from the colour edge at x = 50, where JPEG smears. The tolerance
    // of 12 allows for lossy coding.
    for (auto [x, c] : {std::pair{10, gdi::rgb(200, 40, 10)}, std::pair{90, gdi::rgb(10, 90, 210)}}) {
        const uint8_t* px = jpg.at(x, 4);
        EXPECT_NEAR(px[0], gdi::blueOf(c), 12) << x;
        EXPECT_NEAR(px[1], gdi::greenOf(c), 12) << x;
        EXPECT_NEAR(px[2], gdi::redOf(c), 12) << x;
    }
    EXPECT_EQ(CloseRGB(bmp.handle), 1);
    EXPECT_EQ(CloseRGB(jpg.handle), 1);
}

TEST_F(Loader, BrokenOrForeignFilesLeaveEveryOutputZero) {
    gdi::testing::BmpLayout layout;
    auto good = gdi::testing::makeBmp(layout);
    // The first 40 bytes of a valid BMP end before its pixels.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 40);
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    struct Case {
        const char* what;
        std::string path;
        bool jpeg;
    } cases[] = {
        {"missing", "C:\\pics\\none.bmp", false},
        {"truncated", write("cut.bmp", truncated), false},
        {"gif", write("a.gif", gif), false},
        {"bmp given as jpeg", write("b.bmp", good), true},
        {"empty", write("e.jpg", {}), true},
        {"outside the root", "C:\\..\\..\\etc\\passwd", false},
    };
    // Each case must leave all five outputs at zero, not just return 0.
    for (const Case& c : cases) EXPECT_TRUE(load(c.path, c.jpeg).allZero()) << c.what;
    Picture none;
    // A null file name still clears the outputs, because load clears them before it checks any
    // pointer.
    EXPECT_EQ(LoadRGBBitmap(nullptr, &none.width, &none.height, &none.rowBytes, &none.pixels, &none.handle), 0);
    EXPECT_TRUE(none.allZero());
    EXPECT_EQ(CloseRGB(0), 0);
    // A handle the loader never gave out is refused.
    EXPECT_EQ(CloseRGB(12345), 0);
}

TEST_F(Loader, HandleIsABitBltSourceIntoAWindow) {
    gdi::Surface s;
    twoColours(s, 20, 10, [](int32_t, int32_t y) { return y < 5; }, gdi::rgb(255, 0, 0), gdi::rgb(0, 0, 255));
    Picture p = load(write("blit.bmp", gdi::writeBmp24(s)), false);
    ASSERT_NE(p.handle, 0);
    gui::HWND w = topLevel({0, 0, 100, 100});
    paint(w, gdi::rgb(255, 255, 255));
    gui::setPersistent(w, false);  // drawing on the window's screen shows at once
    gdi::HDC dc = gui::getDC(w);
    // The 20 × 10 picture lands at (30,40), red in its top five rows.
    ASSERT_TRUE(gdi::bitBlt(dc, 30, 40, 20, 10, p.handle, 0, 0, gdi::SRCCOPY));
    // (35,42) is picture row 2, so red; (35,47) is row 7, so blue; (60,42) lies outside the blit
    // and keeps the white paint.
    EXPECT_EQ(frameAt(w, 35, 42), gdi::rgb(255, 0, 0));
    EXPECT_EQ(frameAt(w, 35, 47), gdi::rgb(0, 0, 255));
    EXPECT_EQ(frameAt(w, 60, 42), gdi::rgb(255, 255, 255));
    EXPECT_EQ(CloseRGB(p.handle), 1);
}

// The drawing layer's picture fuzz corpus through the three exports: each file gives all
// zeros or a consistent picture, and nothing crashes under the sanitizers.
TEST_F(Loader, PictureFuzzCorpusGivesZerosOrValidPictures) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(YX_DRAW_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string path = write("fuzz" + std::to_string(files++), data);
        // Each corpus file goes through both readers, whatever its contents.
        for (bool jpeg : {false, true}) {
            Picture p = load(path, jpeg);
            if (p.allZero()) continue;
            SCOPED_TRACE(entry.path().filename().string());
            EXPECT_GT(p.width, 0);
            EXPECT_GT(p.height, 0);
            // Rows are 3 × width rounded up to four bytes. A width of 5 gives 15 + 3 = 18, masked
            // to 16.
            EXPECT_EQ(p.rowBytes, (3 * p.width + 3) & ~3);
            EXPECT_NE(p.pixels, 0);
            // Every byte of the last row is readable (the sanitizer checks the bounds).
            const uint8_t* last = p.at(0, p.height - 1);
            unsigned sum = 0;
            // The loop touches every pixel byte of the last row, so a short buffer trips the
            // sanitizer.
            for (int32_t i = 0; i < 3 * p.width; ++i) sum += last[i];
            (void)sum;
            EXPECT_EQ(CloseRGB(p.handle), 1);
        }
    }
    // More than five files are required, so an empty or wrong corpus folder cannot pass with no
    // checks.
    EXPECT_GT(files, 5);
}

}  // namespace
