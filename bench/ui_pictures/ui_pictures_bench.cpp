// Drawing every picture of one layout class (sheets, knobs, meters, splash, cursors) and
// encoding it as the files are written, against the plainest picture of the same sizes: a
// linear gradient filled over each surface and encoded the same way, in the same run. The
// rate is megapixels of written pictures per second; all six classes run as context.
#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <vector>

#include "content/ui/pictures/canvas.h"
#include "content/ui/pictures/ui_pictures.h"
#include "content/ui/raster/bmp16.h"
#include "content/ui/raster/bmp8.h"
#include "platform/gui/draw/image_io.h"

namespace {

using namespace yx::content::ui;
using namespace yx::content::ui::pictures;

const Table& table() {
    static const Table t = [] {
        std::string error;
        return readTable(YX_UI_TABLE_DIR, error).value_or(Table{});
    }();
    return t;
}

struct PictureSize {
    int32_t w = 0, h = 0;
};

// The size a written BMP states (cursors and icons are left out of the count).
bool bmpSize(const std::vector<uint8_t>& b, PictureSize& s) {
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return false;
    int32_t w, h;
    std::memcpy(&w, b.data() + 18, 4);
    std::memcpy(&h, b.data() + 22, 4);
    s = {w, h};
    return true;
}

std::vector<PictureSize> sizesOf(const PictureClass& k) {
    std::vector<PictureSize> sizes;
    renderClass(table(), k, [&](PictureFile&& f) {
        PictureSize s;
        if (bmpSize(f.bytes, s)) sizes.push_back(s);
    });
    return sizes;
}

double megapixels(const std::vector<PictureSize>& sizes) {
    double n = 0;
    for (const PictureSize& s : sizes) n += double(s.w) * s.h;
    return n / 1e6;
}

void BM_DrawClass(benchmark::State& state) {
    const PictureClass k = pictureClasses().at(static_cast<size_t>(state.range(0)));
    const double mp = megapixels(sizesOf(k));
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        renderClass(table(), k, [&](PictureFile&& f) { bytes += f.bytes.size(); });
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["Mpixel/s"] = benchmark::Counter(mp * state.iterations(), benchmark::Counter::kIsRate);
    state.SetLabel(k.folder);
}
BENCHMARK(BM_DrawClass)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Reference: each of the same surfaces filled with one vertical gradient, converted and
// encoded as the drawn pictures are.
void BM_GradientFillSameSurfaces(benchmark::State& state) {
    const PictureClass k = pictureClasses().at(static_cast<size_t>(state.range(0)));
    const std::vector<PictureSize> sizes = sizesOf(k);
    const double mp = megapixels(sizes);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        // An 8-bit class's palette, chosen from the first surface's colours.
        std::optional<raster::Palette> palette;
        for (const PictureSize& s : sizes) {
            Canvas c(s.w, s.h);
            setVerticalGradient(c.cr(), {0, 0, double(s.w), double(s.h)}, style::kGroundTop, style::kGroundBottom);
            cairo_paint(c.cr());
            yx::gdi::SurfacePtr surface = c.toSurface();
            if (k.depth == 8) {
                if (!palette) {
                    raster::PaletteBuilder colours;
                    colours.add(*surface);
                    palette = colours.build();
                }
                bytes += raster::writeBmp8(*surface, *palette).size();
            } else if (k.depth == 16) {
                raster::roundTo555(*surface);
                bytes += raster::writeBmp16(*surface).size();
            } else {
                bytes += yx::gdi::writeBmp24(*surface).size();
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["Mpixel/s"] = benchmark::Counter(mp * state.iterations(), benchmark::Counter::kIsRate);
    state.SetLabel(k.folder);
}
BENCHMARK(BM_GradientFillSameSurfaces)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
