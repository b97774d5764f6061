// Composing a 1280x960 top-level window with 40 children, against copying the same
// pixels with memcpy.
#include <cstring>
#include <vector>

#include "bench/gui/bench_ratio.h"
#include "platform/gui/gui.h"

namespace {

using namespace yx::gui;

// The window tree is built once outside the timing. The 40 children are laid out in 8 columns and
// 5 rows of 150 x 180 with 10-pixel gaps; for example, i = 9 gives column 1, row 1, and the rect
// {160, 190, 310, 370}. pumpOnce lets creation settle before the first timed frame.
void BM_ComposeFortyChildren(benchmark::State& state) {
    initialize(BackendKind::Headless);
    CreateParams p;
    p.rect = {0, 0, 1280, 960};
    p.style = WS_VISIBLE;
    HWND top = createWindow(p);
    setBackColor(top, 0x203040);
    size_t childBytes = 0;
    for (int i = 0; i < 40; ++i) {
        CreateParams c;
        c.parent = top;
        c.rect = {(i % 8) * 160, (i / 8) * 190, (i % 8) * 160 + 150, (i / 8) * 190 + 180};
        c.style = WS_VISIBLE | WS_CHILD;
        HWND w = createWindow(c);
        setBackColor(w, static_cast<yx::gdi::ColorRef>(0x10101 * i));
        childBytes += 150 * 180 * 4;
    }
    pumpOnce();
    size_t frameBytes = 1280u * 960u * 4u;
    // The reference copies the frame plus every child's pixels: 1280*960*4 = 4,915,200 bytes plus
    // 40*108,000 = 4,320,000 bytes, 9,235,200 bytes in all.
    std::vector<uint8_t> src(frameBytes + childBytes, 1), dst(frameBytes + childBytes);
    yx::bench::runWithReference(
        state, [&] { benchmark::DoNotOptimize(composeFrame(top)); },
        [&] {
            std::memcpy(dst.data(), src.data(), dst.size());
            benchmark::ClobberMemory();
        });
    shutdown();
}
BENCHMARK(BM_ComposeFortyChildren)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
