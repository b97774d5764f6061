// The play cursor and the pan knob against plain references doing the same pixel work on
// the same surfaces in the same run. The cursor: one PlotFaden that moves the line (and
// pages the view every twentieth bar) plus one VolBars, against writing the column, copying
// the old one back and filling two meter bars directly. The knob: one redraw of a 32 x 32
// frame against a row-by-row memcpy of the same frame. Headless windows layer; engine,
// output stage and widgets are fakes that record nothing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/playback/mixer_controls.h"
#include "app/playback/song_player.h"
#include "app/playback/testing/fakes.h"
#include "app/playback/window_screen.h"
#include "outside/Yx_panctrl/knob_face.h"
#include "platform/gui/gui.h"

namespace yx::playback {
namespace {

constexpr int32_t kBar = 302400;

// Fills a meter's rectangle up to its level, as the reference does too.
void fillMeter(gdi::HDC hdc, const SliderWidgetPort::Rect& r, int32_t level) {
    const int32_t h = r.height * level / 32767;
    gdi::fillSolid(hdc, {r.left, r.top + r.height - h, r.left + r.width, r.top + r.height}, gdi::rgb(0, 200, 0));
}

struct CursorScene {
    CursorScene() {
        gui::initialize(gui::BackendKind::Headless);
        gui::CreateParams p;
        p.rect = {0, 0, 1280, 960};
        window = gui::createWindow(p);
        gdi::fillSolid(gui::backingDC(window), {0, 0, 1280, 960}, gdi::rgb(30, 60, 90));
        song.library.Takte[20] = 16;
        song.library.Pfad[20] = "c:\\waves\\s20.wav";
        song.library.setLibraryState(20, 99);
        for (int i = 0; i < 4; ++i) {
            song::Spur& s = song.Spuren[0];
            s.Slots[size_t(s.Anzahl++)] = song::Platzierung{i * 16 * 128, 20, 0, 0, 0, false};
        }
        f.cursorView.geo = {100, 120, 26, 24, 32, 560};
        f.screen.existing = {1049, 1104};
        f.ui.seiten = core::pageBitNumber(core::PageBit::Main) | core::pageBitNumber(core::PageBit::Pads) |
                      core::pageBitNumber(core::PageBit::Effect);
        player.PlayInit("Normal");
        PlayerInternals::of(player).ZeitWechselZaehler = 3;
        PlayerInternals::of(player).EffektVorhoeren = true;
        f.engine.padLevel = 20000;
        f.engine.playerPeak = -12000;
    }
    // The rectangles the widgets fake reports for the meters.
    SliderWidgetPort::Rect rect(int32_t onr) { return f.sliderWidgets.elementRect(onr); }

    fake::AllCalls f{};
    song::SongContext song{song::BuildEdition(song::EditionKind::Rilo3)};
    PlaybackState state;
    gui::HWND window = 0;
    WindowScreen screen{[this] { return window; }, f.sliderWidgets,
                        [](int32_t, const SliderWidgetPort::Rect& r, int32_t level, gdi::HDC hdc) { fillMeter(hdc, r, level); }};
    SongPlayer player{song, state,
                      {f.engine, f.endstufe, f.visualiser, f.effectStudio, f.songPage, f.ui, f.routines, f.routines,
                       f.routines, f.routines, f.routines},
                      {f.cursorView, screen, f.sliderWidgets}};
    core::StretchTempos stretch{140, 140};
    int32_t masterVolume = 6000;
    MixerControls controls{song, player, stretch, masterVolume,
                           {f.engine, f.endstufe, f.ui, f.songPage, f.sliderWidgets, f.panKnobs, f.sliderRoutines,
                            f.routines, screen}};
};

CursorScene& cursorScene() {
    static CursorScene s;
    return s;
}

// Positions a third of a bar apart over 40 bars: the line moves every call, the view pages.
int32_t position(int64_t i) { return static_cast<int32_t>((i % 120) * kBar / 3 + 64); }

void BM_PlotFadenAndVolBars(benchmark::State& state) {
    CursorScene& s = cursorScene();
    int64_t i = 0;
    for (auto _ : state) {
        s.f.endstufe.playTimeNow = position(i++);
        s.player.PlotFaden();
        s.controls.VolBars();
        benchmark::ClobberMemory();
    }
}

void BM_PlainCursorPixels(benchmark::State& state) {
    CursorScene& s = cursorScene();
    const CursorGeometry g = s.f.cursorView.geo;
    const gdi::HDC screen = gui::screenDC(s.window), backing = gui::backingDC(s.window), dc = gui::getDC(s.window);
    const auto padMeter = s.rect(1049), effectMeter = s.rect(1104);
    int32_t old = 0;
    int64_t i = 0;
    for (auto _ : state) {
        const int32_t x = g.originX + static_cast<int32_t>(i++ % 704);
        gdi::fillSolid(screen, {x, g.originY, x + 1, g.originY + 15 * g.rowPitch + g.rowHeight}, gdi::rgb(255, 255, 255));
        gdi::fillSolid(screen, {x, g.drumRowY, x + 1, g.drumRowY + g.rowHeight}, gdi::rgb(255, 255, 255));
        gdi::bitBlt(screen, old, g.originY, 1, 17 * g.rowPitch + g.rowHeight, backing, old, g.originY, gdi::SRCCOPY);
        old = x;
        fillMeter(dc, padMeter, 9999);
        fillMeter(dc, effectMeter, 12000);
        benchmark::ClobberMemory();
    }
}

// A 61-frame strip of 32 x 32, 3 bytes per pixel, bottom-up.
struct KnobScene {
    KnobScene() : pixels(size_t(96) * 32 * 61, 0x5a), target(gdi::makeSurface(32, 32, 32)) {
        face.setFormat(1, 3);
        face.setStrip(32, 32, 61, reinterpret_cast<intptr_t>(pixels.data()));
        face.setValue(0.5f);
    }
    std::vector<uint8_t> pixels;
    gdi::SurfacePtr target;
    ctl::KnobFace face;
};

void BM_KnobRedraw(benchmark::State& state) {
    KnobScene k;
    for (auto _ : state) {
        k.face.draw(*k.target);
        benchmark::ClobberMemory();
    }
}

// The reference: the same frame's 32 rows of 32 pixels copied row by row into the picture.
void BM_PlainFrameCopy(benchmark::State& state) {
    KnobScene k;
    const std::vector<uint32_t> frame(size_t(32) * 32, 0x5a5a5a);
    for (auto _ : state) {
        for (int y = 0; y < 32; ++y) std::memcpy(k.target->row(y), frame.data() + size_t(32) * size_t(31 - y), 128);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_PlotFadenAndVolBars);
BENCHMARK(BM_PlainCursorPixels);
// Context: a redraw after a move to another frame converts that frame from the strip first.
void BM_KnobTurnAndRedraw(benchmark::State& state) {
    KnobScene k;
    int i = 0;
    for (auto _ : state) {
        k.face.setValue((i++ % 61) / 60.0f);
        k.face.draw(*k.target);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_KnobRedraw);
BENCHMARK(BM_KnobTurnAndRedraw);
BENCHMARK(BM_PlainFrameCopy);

}  // namespace
}  // namespace yx::playback
