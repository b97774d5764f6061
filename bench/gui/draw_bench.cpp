// BitBlt SRCCOPY against memcpy of the same bytes; a text line against filling its box.
#include <cstring>
#include <vector>

#include "bench/gui/bench_ratio.h"
#include "platform/gui/draw/gdi.h"

namespace {

using namespace yx::gdi;

// Owns a DIB section of the given size and bit depth, selected into a memory DC made for it; the
// destructor deletes the DC first and then the bitmap it held.
struct Dc {
    HDC dc;
    HBITMAP bmp;
    Dc(int32_t w, int32_t h, int bpp) {
        DibInfo i;
        i.width = w;
        i.height = h;
        i.bitCount = bpp;
        bmp = createDibSection(i);
        dc = createCompatibleDC();
        selectObject(dc, bmp);
    }
    ~Dc() {
        deleteDC(dc);
        deleteObject(bmp);
    }
};

// range(0) is the bit depth, 24 or 32 from the registrations below. The memcpy reference copies
// exactly byteSize() of the source surface, so both sides move the same number of bytes, and that
// byte count is what gets reported.
void BM_BitBltSrcCopy(benchmark::State& state) {
    int bpp = static_cast<int>(state.range(0));
    Dc a(1024, 768, bpp), b(1024, 768, bpp);
    size_t bytes = dcSurface(a.dc)->byteSize();
    std::vector<uint8_t> s(bytes, 3), d(bytes);
    yx::bench::runWithReference(
        state, [&] { bitBlt(b.dc, 0, 0, 1024, 768, a.dc, 0, 0, SRCCOPY); },
        [&] {
            std::memcpy(d.data(), s.data(), bytes);
            // Nothing reads the destination afterwards, so this keeps the copy from being removed.
            benchmark::ClobberMemory();
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
// With manual time, the reported time is the blit alone, as set by runWithReference.
BENCHMARK(BM_BitBltSrcCopy)->Arg(24)->Arg(32)->UseManualTime();

// The page is 32 bits per pixel, which the reference relies on when it writes each row as
// uint32_t.
void BM_TextLine(benchmark::State& state) {
    Dc page(640, 40, 32);
    HFONT f = createPointFont(10, FW_NORMAL, false, "Arial");
    selectObject(page.dc, f);
    setBkMode(page.dc, TRANSPARENT);
    const char* line = "Drum loop 128 BPM - Electro Kit (c) take 04";
    Rect box{0, 0, 640, 40};
    Surface& s = *dcSurface(page.dc);
    yx::bench::runWithReference(
        state, [&] { drawText(page.dc, line, box, 0x25); },
        [&] {
            // Plain reference: writing every pixel of the same box once.
            for (int32_t y = 0; y < s.height; ++y) {
                auto* r = reinterpret_cast<uint32_t*>(s.row(y));
                for (int32_t x = 0; x < s.width; ++x) r[x] = 0x00FFFFFF;
            }
            benchmark::ClobberMemory();
        });
    // Another font is selected first, so f is no longer selected into the DC when it is deleted.
    selectObject(page.dc, createPointFont(8, FW_NORMAL, false, "Arial"));
    deleteObject(f);
}
BENCHMARK(BM_TextLine)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
