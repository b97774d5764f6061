// The main window's mouse routing over 2000 elements, each against a plain reference over
// the same data in the same run (ratio_to_reference):
//   BM_RolloverMoveRatio   one rollover walk (MausMoveObj) over 2000 elements on a page, the
//                          pointer over none of them, against a plain loop over an array of
//                          the same 2000 rectangles (target <= 2);
//   BM_PressReleaseRatio   a press and a release of a Button element (its two looks blitted
//                          from a picture), against two plain loops over the same 2000
//                          rectangles plus the same two blits (target <= 3). Its share of
//                          one 4 ms tick is reported as tick_share.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/core/element_ids.h"
#include "app/ui/input/mouse_routing.h"
#include "app/ui/input/testing/running_start_flags.h"
#include "bench/gui/bench_ratio.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/surface.h"
#include "app/ui/commands/testing/recording_command_ports.h"
#include "app/playback/testing/recording_playback_services.h"
#include "app/ui/start/testing/recording_seams.h"

namespace {

using namespace yx;

constexpr int kElements = 2000;
constexpr int kButton = 1239;  // a command without its own action

struct Rect {
    int16_t x, y, w, h, pages, type;
};

// Looks blitted from a picture into the window image, as the page engine draws them.
class BlittingLooks : public ui::commands::RecordingLooksPort {
  public:
    BlittingLooks() {
        picture = gdi::createSurfaceDC(gdi::makeSurface(200, 200, 24));
        window = gdi::createSurfaceDC(gdi::makeSurface(1280, 960, 24));
    }
    int32_t SeitenMaske() override { return core::pageBitNumber(core::PageBit::Main); }
    void Plotaktiv(int32_t) override { blit(); }
    void Plotpassiv(int32_t) override { blit(); }
    void blit() { gdi::bitBlt(window, 100, 100, 120, 40, picture, 0, 0, gdi::SRCCOPY); }
    gdi::HDC picture = 0, window = 0;
};

struct Fixture {
    core::Edition edition;
    core::Layout layout;
    song::SongContext song{song::BuildEdition(song::EditionKind::Rilo3)};
    playback::PlaybackState playback;
    playback::RecordingPlaybackServices play;
    ui::RecordingEngineServices engine;
    BlittingLooks looks;
    ui::commands::RecordingWindowPort window;
    ui::commands::RecordingSongViewPort view;
    ui::commands::RecordingSoundPort sound;
    ui::commands::RecordingWidgetInput widgets;
    ui::commands::InputWords words;
    ui::pages::ElementTabelle elements;
    std::vector<Rect> plain;
    core::FeatureRegistry features;
    std::unique_ptr<ui::commands::ObjectCommands> commands;
    std::unique_ptr<ui::input::MouseRouting> routing;
    bool splash = false, firstActivation = false, startFertig = false;

    Fixture() {
        // 2000 elements in a grid of 20 x 20 pixel cells with gaps, all on the main page; every
        // fifth a rollover button, the rest buttons.
        for (int onr = 1; onr <= kElements; ++onr) {
            ui::pages::ElementEintrag& e = *elements.at(onr);
            const int col = (onr - 1) % 50, row = (onr - 1) / 50;
            e.Koord[0] = static_cast<int16_t>(col * 24);
            e.Koord[1] = static_cast<int16_t>(row * 24);
            e.Koord[8] = 20;
            e.Koord[9] = 20;
            e.Seiten = core::pageBitNumber(core::PageBit::Main);
            e.Typ = static_cast<int16_t>(onr % 5 == 0 ? ui::pages::ElementType::RollOverButton : ui::pages::ElementType::Button);
            elements.raiseHighest(onr);
            plain.push_back({e.Koord[0], e.Koord[1], 20, 20, e.Seiten, e.Typ});
        }
        commands = std::make_unique<ui::commands::ObjectCommands>(ui::commands::CommandContext{
            elements, edition, layout, song, playback, play, engine, looks, window, view, sound, features});
        routing = std::make_unique<ui::input::MouseRouting>(
            ui::input::RoutingContext{*commands, widgets, words, ui::input::runningStartFlags(splash, firstActivation, startFertig), [](int32_t, const ui::commands::Press&) { return 0; },
                                      [](int32_t, int32_t, int32_t, int32_t) { return false; }});
    }
};

// The index of the first rectangle of a type set on page 1 under (x, y), or -1.
[[gnu::noinline]] int plainWalk(const std::vector<Rect>& rects, int x, int y, bool rolloverOnly) {
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        if (!(r.pages & core::pageBitNumber(core::PageBit::Main))) continue;
        if (rolloverOnly && r.type != 4 && r.type != 5) continue;
        if (x >= r.x && y >= r.y && x < r.x + r.w && y <= r.y + r.h) return static_cast<int>(i);
    }
    return -1;
}

void BM_RolloverMoveRatio(benchmark::State& state) {
    Fixture f;
    int sink = 0;
    bench::runWithReference(
        state, [&] { f.routing->MausMoveObj(0, 0, 1250, 1000); },
        [&] { sink += plainWalk(f.plain, 1250, 1000, true); });
    benchmark::DoNotOptimize(sink);
}

void BM_PressReleaseRatio(benchmark::State& state) {
    Fixture f;
    // The button at the end of the walk: the last element becomes the command without action.
    ui::pages::ElementEintrag& last = *f.elements.at(kElements);
    ui::pages::ElementEintrag& button = *f.elements.at(kButton);
    button = last;
    button.Typ = static_cast<int16_t>(ui::pages::ElementType::Button);
    last.Seiten = 0;
    f.elements.raiseHighest(kButton);
    const int x = button.ZielX() + 5, y = button.ZielY() + 5;
    int sink = 0;
    bench::runWithReference(
        state,
        [&] {
            f.routing->MausDownObj(1, 0, x, y);
            f.routing->MausUpObj(1, 0, x, y);
        },
        [&] {
            sink += plainWalk(f.plain, x, y, false);
            f.looks.blit();
            sink += plainWalk(f.plain, x, y, false);
            f.looks.blit();
        });
    benchmark::DoNotOptimize(sink);
    state.counters["tick_share"] = state.counters["ms_per_op"] / 4.0;
}

BENCHMARK(BM_RolloverMoveRatio)->UseManualTime();
BENCHMARK(BM_PressReleaseRatio)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
