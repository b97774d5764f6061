// The drag window's follow step on the headless screen: UpdateDrag (cursor read, conversion
// to twips, move, capture) against one plain window move of the layer in the same run. The
// ratio of the two is the regression guard (target: within 2x).
#include <benchmark/benchmark.h>

#include "app/ui/windows/drag_window.h"
#include "platform/gui/headless.h"
#include "app/ui/windows/testing/recording_drag_window.h"

namespace {

using namespace yx;

struct Screen {
    Screen() {
        gui::initialize(gui::BackendKind::Headless);
        gui::headless::setScreenSize(1280, 1024);
    }
    ~Screen() { gui::shutdown(); }
};

void BM_UpdateDrag(benchmark::State& state) {
    Screen screen;
    ui::windows::RecordingDragPicturePort picture;
    ui::windows::Yx_Drag drag(picture, [] {});
    drag.StartDrag(750, 150);
    int32_t i = 0;
    for (auto _ : state) {
        gui::setCursorPos(100 + (i & 255), 100 + ((i >> 3) & 127));
        drag.UpdateDrag();
        ++i;
    }
    drag.StopDrag();
}
BENCHMARK(BM_UpdateDrag);

void BM_PlainWindowMove(benchmark::State& state) {
    Screen screen;
    gui::CreateParams p;
    p.rect = {0, 0, 100, 20};
    p.style = gui::WS_POPUP | gui::WS_VISIBLE;
    const gui::HWND w = gui::createWindow(p);
    int32_t i = 0;
    for (auto _ : state) {
        gui::setCursorPos(100 + (i & 255), 100 + ((i >> 3) & 127));
        gui::moveWindow(w, 50 + (i & 255), 90 + ((i >> 3) & 127), 100, 20, false);
        ++i;
    }
}
BENCHMARK(BM_PlainWindowMove);

}  // namespace

BENCHMARK_MAIN();
