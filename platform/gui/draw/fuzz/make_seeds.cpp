// Writes the seed pictures of the picture fuzz corpus: BMPs of every depth (both row
// orders), an SZDD-wrapped BMP, a cursor and an icon file.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gui/draw/lz.h"
#include "platform/gui/draw/tests/bmp_fixture.h"

namespace {
void save(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& b) {
    if (FILE* f = std::fopen((dir / name).string().c_str(), "wb")) {
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);
    using yx::gdi::testing::BmpLayout;
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        for (int32_t h : {3, -3}) {
            BmpLayout s;
            s.width = 5;
            s.height = h;
            s.bitCount = bpp;
            if (bpp <= 8)
                for (uint32_t i = 0; i < (1u << bpp); ++i) s.palette.push_back(i * 0x010203u);
            s.raw = [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 37 + y * 11); };
            auto f = yx::gdi::testing::makeBmp(s);
            std::string name = "bmp" + std::to_string(bpp) + (h < 0 ? "td" : "bu") + ".bmp";
            save(dir, name, f);
            if (bpp == 8 && h > 0) save(dir, "szdd8.bm_", yx::gdi::szddCompressLiteral(f.data(), f.size()));
        }
    }
    BmpLayout c;
    c.width = 8;
    c.height = 16;  // colour image and mask of 8x8
    c.bitCount = 1;
    c.palette = {0, 0xFFFFFF};
    auto bmp = yx::gdi::testing::makeBmp(c);
    std::vector<uint8_t> cur = {0, 0, 2, 0, 1, 0, 8, 8, 0, 0, 1, 0, 1, 0};
    uint32_t n = static_cast<uint32_t>(bmp.size() - 14), off = 22;
    for (int i = 0; i < 4; ++i) cur.push_back(static_cast<uint8_t>(n >> (8 * i)));
    for (int i = 0; i < 4; ++i) cur.push_back(static_cast<uint8_t>(off >> (8 * i)));
    cur.insert(cur.end(), bmp.begin() + 14, bmp.end());
    save(dir, "arrow.cur", cur);
    cur[2] = 1;  // the same image as an icon
    save(dir, "arrow.ico", cur);
    return 0;
}
