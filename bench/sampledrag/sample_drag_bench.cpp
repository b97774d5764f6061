// One mouse move of a list drag: SampiBewegen moves the drag picture (a child window of a
// headless main window) and the timer's DropSpurSuchen looks for the group button under it,
// against the reference of a plain move of the same picture box through the layer plus a
// loop over the same twelve button rectangles. The share of a 4 ms tick is reported as
// context.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>

#include "app/song/ui/picture_windows.h"
#include "app/song/ui/sample_drag.h"
#include "app/song/ui/testing/quiet_drag_ports.h"
#include "app/song/ui/testing/recording_list_ports.h"
#include "platform/gui/gui.h"

namespace {

using namespace yx;
using namespace yx::song;
using namespace yx::song::ui;

constexpr int32_t kUserSample = 10205;

gdi::Rect button(int i) { return gdi::Rect{75 + 60 * i, 590, 125 + 60 * i, 610}; }

// The quiet ports, with the list's picture box and its group buttons where the drag looks.
class BenchPorts : public yx::song::ui::testing::QuietDragPorts {
  public:
    PictureBox* picture = nullptr;
    bool pageShown(int32_t) override { return true; }
    gdi::Rect elementRect(int32_t onr) override {
        return onr >= core::elementNumber(core::Element::SoundGroupFirst) &&
                       onr < core::elementNumber(core::Element::SoundGroupFirst) + 12
                   ? button(onr - core::elementNumber(core::Element::SoundGroupFirst))
                   : gdi::Rect{};
    }
    PictureBox* sampi() override { return picture; }
};

struct Scene {
    Scene() : song(core::BuildEdition(core::EditionKind::Rilo3)), list(song, SampleListPorts{listPorts, listPorts, listPorts, listPorts, listPorts, listPorts}) {
        gui::initialize(gui::BackendKind::Headless);
        gui::CreateParams p;
        p.rect = gdi::Rect{0, 0, 1000, 700};
        main = gui::createWindow(p);
        box = std::make_unique<ChildPictureBox>(main);
        ports.picture = box.get();
        ListGeometry g;
        g.tileHeight = 20;
        list.setGeometry(g);
        song.library.Breite[kUserSample] = 64;
        list.KachelSample[0] = kUserSample;
        list.KachelX[0] = 40;
        list.KachelY[0] = 300;
        list.KachelAnzahl = 1;
        list.VorhoerSample = kUserSample;
        drag = std::make_unique<SampleDrag>(list, ports, SampleDragQuestions{[] {}, [] {}}, dragWindow);
        drag->SeitenMausX = 45;
        drag->SeitenMausY = 305;
        drag->SampiStarten(0);
        drag->SampiBewegen(1, 0, 46, 305);
    }

    SongContext song;
    yx::song::ui::testing::RecordingPorts listPorts;  // the list draws nowhere while the drag is measured
    SampleList list;
    BenchPorts ports;
    yx::song::ui::testing::QuietDragWindow dragWindow;  // nothing is dropped while the drag is measured
    gui::HWND main = 0;
    std::unique_ptr<ChildPictureBox> box;
    std::unique_ptr<SampleDrag> drag;
};

Scene& scene() {
    static Scene s;
    return s;
}

// The mouse path: across the group buttons and back, one pixel row per move.
int32_t pathX(int64_t i) { return 60 + static_cast<int32_t>(i % 700); }
int32_t pathY(int64_t i) { return 560 + static_cast<int32_t>((i / 700) % 60); }

void report(benchmark::State& state, double seconds) {
    if (state.iterations() > 0) state.counters["tick_share"] = seconds / static_cast<double>(state.iterations()) / 0.004;
}

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_DragMove(benchmark::State& state) {
    Scene& s = scene();
    int64_t i = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.drag->SampiBewegen(1, 0, pathX(i), pathY(i));
        s.drag->timerStep();
        benchmark::DoNotOptimize(s.drag->DropGruppe);
        seconds += since(t0);
        ++i;
    }
    report(state, seconds);
}

// The reference: the same picture box placed at the same point, and the nearest of the
// same twelve rectangles by a plain loop.
void BM_PlainMove(benchmark::State& state) {
    Scene& s = scene();
    std::array<gdi::Rect, 12> rects{};
    for (int b = 0; b < 12; ++b) rects[static_cast<size_t>(b)] = button(b);
    int64_t i = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int32_t x = pathX(i) - 5, y = pathY(i) - 5;
        s.box->place(gdi::Rect{x, y, x + 64, y + 20});
        const int32_t cx = x + 32, cy = y + 10;
        int best = 99, bestD = 1 << 30;
        for (int b = 0; b < 12; ++b) {
            const gdi::Rect& r = rects[static_cast<size_t>(b)];
            const int32_t d = std::abs(cx - (r.left + r.right) / 2) + std::abs(cy - (r.top + r.bottom) / 2);
            if (d < bestD) bestD = d, best = b;
        }
        benchmark::DoNotOptimize(best);
        seconds += since(t0);
        ++i;
    }
    report(state, seconds);
}

BENCHMARK(BM_DragMove);
BENCHMARK(BM_PlainMove);

}  // namespace
