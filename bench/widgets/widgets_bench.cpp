// The widget object against plain references in the same run (the main loop's idle tick of
// 4 ms is the context for every figure):
// - MatrixSetLeds with 0, 16 and 256 changed cells, against one plain 4 x 4 blit and
//   invalidation per changed cell (for 0 changed: a plain compare loop over 256 values);
// - ZeigeVU for both output bars, against the same two blits per bar made directly;
// - one fixed-slider drag step, against two plain blits and one invalidation.
#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string>

#include "app/core/edition.h"
#include "app/core/element_ids.h"
#include "app/core/layout.h"
#include "app/ui/widgets/widget_object.h"
#include "bench/gui/bench_ratio.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "app/ui/widgets/testing/recording_widget_object.h"

namespace {

using namespace yx;
using ui::widgets::ElementBox;

// Each pixel depends on the seed and its x and y, masked to 24 bits. Blits therefore copy varying
// data, and a different seed gives a different picture.
gdi::SurfacePtr flat(int32_t w, int32_t h, uint32_t seed) {
    gdi::SurfacePtr s = gdi::makeSurface(w, h, 24);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s->setRaw(x, y, (seed * 2654435761u + static_cast<uint32_t>(x * 31 + y * 17)) & 0xFFFFFF);
    return s;
}

// elementBox gives the two output VU pictures their places, 8 by 120 at x 100 and 120 and y 100.
// These are the same rectangles the ZeigeVU reference blits into. ALoad returns an 8 by 120
// picture seeded by the length of the path.
class Services : public ui::widgets::RecordingWidgetServices {
  public:
    std::optional<ElementBox> elementBox(int32_t onr) override {
        if (onr == static_cast<int32_t>(core::VuPicture::OutputLeft)) return ElementBox{100, 100, 8, 120};
        if (onr == static_cast<int32_t>(core::VuPicture::OutputRight)) return ElementBox{120, 100, 8, 120};
        return std::nullopt;
    }
    ui::pages::LoadedPicture ALoad(const std::string& path) override {
        const gdi::SurfacePtr s = flat(8, 120, static_cast<uint32_t>(path.size()));
        return {gdi::createSurfaceDC(s), 8, 120, 0, 0};
    }
};

struct Fixture {
    // The matrix draws into the window's backing surface at 200,200. Its cells come from the 256
    // by 768 sheet, with the alternative source rows starting at 256 and 512, and LEDs of 4 by 4
    // over a 256 by 256 area.
    Fixture() {
        gui::initialize(gui::BackendKind::Headless);
        gui::headless::setScreenSize(1280, 960);
        gui::CreateParams p;
        p.rect = {0, 0, 1280, 960};
        p.style = gui::WS_POPUP | gui::WS_VISIBLE;
        win = gui::createWindow(p);
        widgets.setMainWindow(win);
        sheet = gdi::createSurfaceDC(flat(256, 768, 7));
        ui::widgets::MatrixArea a;
        a.ZielX = 200;
        a.ZielY = 200;
        a.AusschnittAktivY = 256;
        a.AusschnittAktiv2Y = 512;
        a.Umrechnungsfaktor = 40;
        a.AusschnittHDC = sheet;
        a.Ziel1HDC = a.Ziel2HDC = gui::backingDC(win);
        a.ZielHWND = win;
        a.LedBreite = a.LedHoehe = 4;
        a.Breite = a.Hoehe = 256;
        widgets.MatrixInit(a);
    }
    core::Layout layout;
    core::Edition edition = core::BuildEdition(core::EditionKind::Rilo3);
    Services services;
    ui::widgets::WidgetObject widgets{services, layout, edition};
    gui::HWND win = 0;
    gdi::HDC sheet = 0;
};

// The fixture is built on the first call, so all three benchmarks share one headless GUI, window
// and widget object.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Rows that differ from the zero rows in `changed` cells (0, 16 or 256).
ui::widgets::MatrixRows rowsWith(int changed) {
    // A row of -1 has every bit set. One such row gives 16 changed cells, and filling all rows
    // gives 256.
    ui::widgets::MatrixRows r{};
    if (changed == 16) r[3] = -1;
    if (changed == 256) r.fill(-1);
    return r;
}

void BM_MatrixSetLeds(benchmark::State& state) {
    Fixture& f = fixture();
    const int changed = static_cast<int>(state.range(0));
    const ui::widgets::MatrixRows on = rowsWith(changed), off{};
    std::array<int32_t, 256> values{}, wanted{};
    const gdi::HDC target = gui::backingDC(f.win);
    // flip alternates between the on and off rows, so every timed call differs from the previous
    // state by the changed cells. With changed 0, both sets are zero.
    bool flip = false;
    yx::bench::runWithReference(
        state,
        [&] {
            flip = !flip;
            f.widgets.MatrixSetLeds(flip ? on : off);
        },
        [&] {
            if (changed == 0) {
                int n = 0;
                for (size_t i = 0; i < 256; ++i) n += values[i] != wanted[i];
                benchmark::DoNotOptimize(n);
                return;
            }
            for (int i = 0; i < changed; ++i) {
                // Cells lie on a 16-pixel pitch, so i = 17 gives x = 216, y = 216. The source is
                // the same offset in the sheet, 256 rows down.
                const int32_t x = 200 + 16 * (i % 16), y = 200 + 16 * (i / 16);
                gdi::bitBlt(target, x, y, 4, 4, f.sheet, x - 200, y - 200 + 256, gdi::SRCCOPY);
                const gdi::Rect r{x, y, x + 4, y + 4};
                gui::invalidateRect(f.win, &r);
            }
        });
    // This clears the invalidated rectangles that both lambdas piled up on the shared window.
    gui::validateRect(f.win);
    state.counters["changed_cells"] = changed;
}
BENCHMARK(BM_MatrixSetLeds)->Arg(0)->Arg(16)->Arg(256)->UseManualTime();

void BM_ZeigeVU(benchmark::State& state) {
    Fixture& f = fixture();
    f.widgets.pictureWindow().InitVU();
    const gdi::HDC screen = gui::screenDC(f.win);
    double level = 0.25;
    yx::bench::runWithReference(
        state,
        [&] {
            // The level steps 0.30, 0.35 and so on up to 0.9, then wraps to 0.1, so each call
            // redraws a different split.
            level = level > 0.9 ? 0.1 : level + 0.05;
            f.widgets.ZeigeVU(44, level);
            f.widgets.ZeigeVU(45, level);
        },
        [&] {
            // At level 0.25, lit = 30 and unlit = 90. The lit part is copied from VU(0) to y 190
            // with height 30, and the unlit part from VU(1) to y 100 with height 90.
            const int32_t lit = static_cast<int32_t>(120 * level), unlit = 120 - lit;
            for (int32_t x : {100, 120}) {
                gdi::bitBlt(screen, x, 100 + unlit, 8, lit, f.widgets.pictureWindow().VU(0).hdc, 0, unlit, gdi::SRCCOPY);
                gdi::bitBlt(screen, x, 100, 8, unlit, f.widgets.pictureWindow().VU(1).hdc, 0, 0, gdi::SRCCOPY);
            }
        });
}
BENCHMARK(BM_ZeigeVU)->UseManualTime();

void BM_SliderDrag(benchmark::State& state) {
    Fixture& f = fixture();
    const gdi::HDC track = gdi::createSurfaceDC(flat(20, 200, 3)), knob = gdi::createSurfaceDC(flat(20, 30, 5));
    ui::widgets::ReglerStruct r;
    r.RHintergrundHDC = track;
    r.RHintergrundBreite = 20;
    r.RHintergrundHoehe = 200;
    r.RKopfHDC = knob;
    r.RKopfBreite = 20;
    r.RKopfHoehe = 30;
    r.ZielHDC = r.AusgabeHDC = gui::backingDC(f.win);
    r.ZielXPos = r.XClickPos = 600;
    r.ZielYPos = r.YClickPos = 300;
    r.ZielBreite = r.ClickPosBreite = 20;
    r.ZielHoehe = r.ClickPosHoehe = 200;
    r.FixFlag = -1;
    r.ReglerDX = 20;
    r.ReglerDY = 200;
    r.RAktWert = 16384;
    r.MainHWND = f.win;
    const int16_t h = f.widgets.ReglerInit(r);
    // The knob can travel 200 - 30 = 170 pixels. 16384 / (32767 / 170) truncates to 85, so y0 =
    // 300 + 200 - 30 - 85 + 5 = 390, which is 5 pixels inside the knob's top edge.
    const int32_t y0 = 300 + 200 - 30 - static_cast<int32_t>(16384 / (32767.0 / 170)) + 5;
    // Pressing at x 605 inside the 600 to 620 slider column starts the drag that the timed moves
    // continue.
    f.widgets.MouseDown(1, 0, 605, y0);
    int step = 0;
    const gdi::HDC target = gui::backingDC(f.win);
    // Each move lands 1 to 59 pixels above y0. The reference places the knob at step % 170, within
    // the same 170-pixel travel.
    yx::bench::runWithReference(
        state, [&] { f.widgets.MouseMove(1, 0, 605, y0 - (++step % 60)); },
        [&] {
            gdi::bitBlt(target, 600, 300, 20, 200, track, 0, 0, gdi::SRCCOPY);
            gdi::bitBlt(target, 600, 300 + step % 170, 20, 30, knob, 0, 0, gdi::SRCCOPY);
            const gdi::Rect dirty{600, 300, 620, 500};
            gui::invalidateRect(f.win, &dirty);
        });
    // The drag is released and the slider closed before the window's pending invalidation is
    // cleared.
    f.widgets.MouseUp(1, 0, 605, y0);
    f.widgets.ReglerClose(h);
    gui::validateRect(f.win);
}
BENCHMARK(BM_SliderDrag)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
