// The page engine against plain references in the same run (the main loop's idle tick of
// 4 ms is the context for every figure):
// - one Blender step of a half-way fade at 20 x 20, 100 x 40 and 400 x 400, against a plain
//   scalar loop mixing the same two looks by the same percent plus one blit;
// - a main-page switch at 1280 x 960 (background load and blit, element picture load, 2000
//   elements looked at), against loading and blitting the same background plus one loop
//   over the 2000 records; the longest gap between two playback feeds is reported against
//   the plain load;
// - fitting 200 characters into 100 pixels and drawing them, against the same one-line
//   measurements in a plain loop plus one draw of the fitted text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/core/element_ids.h"
#include "app/ui/draw/element_drawing.h"
#include "app/ui/pages/page_context.h"
#include "app/ui/scene/page_scene.h"
#include "bench/gui/bench_ratio.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "app/ui/draw/testing/recording_draw_services.h"
#include "app/ui/scene/testing/recording_scene_services.h"
#include "app/ui/pages/testing/recording_page_ports.h"

namespace {

using namespace yx;
using core::PageBit;
using core::pageBitNumber;

class Box : public ui::pages::MessageBoxPort {
  public:
    int MeldungsBox(const std::string&, int, const std::string&) override { return 1; }
    std::string programTitle() const override { return "Yaxo"; }
};

// Pictures from BMP files through the layer's loader, as memory device contexts.
class FilePictures : public ui::pages::PictureLoaderPort {
  public:
    ui::pages::LoadedPicture ALoad(const std::string& path) override {
        gdi::SurfacePtr s = gdi::loadPictureFile(path);
        if (!s) return {};
        const gdi::HDC dc = gdi::createSurfaceDC(s);
        return {dc, s->width, s->height, 0, 0};
    }
    void AClose(int32_t hdc) override { gdi::deleteDC(hdc); }
};

class Clock : public ui::draw::RecordingDrawServices {
  public:
    int64_t now() override { return t; }
    int64_t t = 100000;
};

// Records when the playback feed is called.
class FeedTimes : public ui::scene::RecordingSceneServices {
  public:
    void PlayUpdate(int) override {
        const auto n = std::chrono::steady_clock::now();
        if (last.time_since_epoch().count() != 0) maxGap = std::max(maxGap, std::chrono::duration<double>(n - last).count());
        last = n;
    }
    bool StartFertig() override { return true; }
    std::chrono::steady_clock::time_point last{};
    double maxGap = 0;
};

gdi::SurfacePtr sheet(int32_t w, int32_t h, uint32_t seed) {
    gdi::SurfacePtr s = gdi::makeSurface(w, h, 24);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s->setRaw(x, y, (seed * 2654435761u + static_cast<uint32_t>(x * 31 + y * 17)) & 0xFFFFFF);
    return s;
}

struct Engine {
    Box box;
    FilePictures pictures;
    ui::pages::RecordingTooltipFontSeam tooltip;
    ui::pages::PageContext pages{box, pictures, tooltip};
    core::Layout layout;
    core::Edition ed = core::BuildEdition(core::EditionKind::Rilo3);
    std::unique_ptr<ui::draw::BlendPort> blend = ui::draw::layerBlend();
    ui::widgets::NoWidgets widgets;
    Clock clock;
    yx::core::StretchTempos stretch{140, 140};
    FeedTimes feed;
    std::unique_ptr<ui::draw::ElementDrawing> drawing;
    std::unique_ptr<ui::scene::PageScene> scene;
    gui::HWND window = 0;

    Engine() {
        layout.LayoutBreite = 1280;
        layout.LayoutHoehe = 960;
        layout.GrafikPfad = "c:\\g\\";
        layout.LayoutBuchstabe.assign(1, 'J');
        gui::CreateParams p;
        p.rect = {0, 0, 1280, 960};
        p.style = gui::WS_POPUP | gui::WS_VISIBLE;
        window = gui::createWindow(p);
        drawing = std::make_unique<ui::draw::ElementDrawing>(
            ui::draw::DrawSetup{pages, layout, ed, *blend, pictures, widgets, clock, stretch});
        drawing->attachWindow(window, 0);
        drawing->makeBlendBuffer();
        scene = std::make_unique<ui::scene::PageScene>(
            ui::scene::SceneSetup{pages, *drawing, widgets, pictures, feed, layout, ed, 1280, 960});
    }
    ~Engine() {
        scene.reset();
        drawing.reset();
        gui::destroyWindow(window);
    }
    void element(int32_t onr, int seiten, int typ, int x, int y, int b, int h, int lookX, int lookY, int step) {
        ui::pages::ElementEintrag* e = pages.elements().at(onr);
        e->Seiten = static_cast<int16_t>(seiten);
        e->Typ = static_cast<int16_t>(typ);
        const int v[] = {x, y, lookX, lookY, lookX, lookY + step, lookX, lookY + 2 * step, b, h};
        for (int k = 0; k < 10; ++k) e->Koord[static_cast<size_t>(k)] = static_cast<int16_t>(v[k]);
        pages.elements().raiseHighest(onr);
    }
};

std::string rootPath;
void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    gui::initialize(gui::BackendKind::Headless);
    gui::headless::setScreenSize(1280, 960);
    std::string v = std::filesystem::temp_directory_path().string() + "/yx-scenebench-XXXXXX";
    if (!mkdtemp(v.data())) return;
    rootPath = v;
    sys::configureRoot(rootPath);
    sys::createFolderTree("c:\\g\\");
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(rootPath, ec);
    });
    // Look pictures as stacked sheets (three looks, 2880 rows) and as single-height ones.
    for (auto [name, s] : {std::pair{"mainJ", sheet(1280, 960, 1)}, std::pair{"padsJ", sheet(1280, 960, 2)},
                           std::pair{"mainlooksJ", sheet(1280, 960 * 3, 3)}, std::pair{"padlooksJ", sheet(1280, 960 * 3, 4)},
                           std::pair{"mainlooks1J", sheet(1280, 960, 5)}, std::pair{"padlooks1J", sheet(1280, 960, 6)}}) {
        const std::vector<uint8_t> b = gdi::writeBmp24(*s);
        sys::writeFileAtomic(std::string("c:\\g\\") + name, b.data(), b.size());
    }
}

// The benchmark's own element, a number of its table only that the program names nothing by.
constexpr int32_t kBenchElement = 5;

void BM_BlenderStep(benchmark::State& state) {
    setUp();
    const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
    Engine eng;
    const gdi::SurfacePtr looks = sheet(w, 3 * h, 7);
    const gdi::HDC looksDC = gdi::createSurfaceDC(looks);
    eng.drawing->state().BildSaetze[0] = {looksDC, w, 3 * h, 0, 0};
    eng.element(kBenchElement, pageBitNumber(PageBit::Main), 6, 10, 10, w, h, 0, 0, h);
    const gdi::HDC target = gui::backingDC(eng.window);
    const gdi::SurfacePtr buffer = gdi::makeSurface(w, h, 32);
    const gdi::HDC bufferDC = gdi::createSurfaceDC(buffer);
    yx::bench::runWithReference(
        state,
        [&] {
            // One step of a passive fade over 400 ms, 4 ms (one idle tick) later each time.
            if (eng.drawing->queue().BlendWarteschlange().empty()) eng.drawing->Plotpassiv(kBenchElement);
            eng.clock.t += 4;
            eng.drawing->Blender();
        },
        [&] {
            // The plain mix of the active (band 1) and passive (band 0) look at 50 %.
            for (int32_t y = 0; y < h; ++y) {
                const uint8_t* a = looks->row(h + y);
                const uint8_t* p = looks->row(y);
                auto* out = reinterpret_cast<uint32_t*>(buffer->row(y));
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t b = (a[3 * x] * 50u + p[3 * x] * 50u + 50) / 100;
                    const uint32_t g = (a[3 * x + 1] * 50u + p[3 * x + 1] * 50u + 50) / 100;
                    const uint32_t r = (a[3 * x + 2] * 50u + p[3 * x + 2] * 50u + 50) / 100;
                    out[x] = (r << 16) | (g << 8) | b;
                }
            }
            gdi::bitBlt(target, 10, 10, w, h, bufferDC, 0, 0, gdi::SRCCOPY);
            benchmark::DoNotOptimize(buffer->bits);
        });
    gdi::deleteDC(bufferDC);
    gdi::deleteDC(looksDC);
}
BENCHMARK(BM_BlenderStep)->Args({20, 20})->Args({100, 40})->Args({400, 400})->UseManualTime();

void BM_MainPageSwitch(benchmark::State& state) {
    setUp();
    Engine eng;
    eng.pages.SzenenEinlesen(state.range(0) == 1 ? ":Hauptbild\r\nmain\r\nmainlooks1\r\n:Beatfxs\r\npads\r\npadlooks1\r\n"
                                                 : ":Hauptbild\r\nmain\r\nmainlooks\r\n:Beatfxs\r\npads\r\npadlooks\r\n",
                             eng.layout);
    // 2000 elements on both pages, one in a hundred lit.
    for (int32_t onr = 1; onr <= 2000; ++onr) {
        eng.element(onr, pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::Pads), 6, (onr * 37) % 1240,
                    (onr * 53) % 920, 30, 20, (onr * 37) % 1240, (onr * 53) % 920, 960);
        eng.pages.elements().at(onr)->Wert = onr % 100 == 0 ? 1 : 0;
    }
    FilePictures plain;
    const gdi::HDC target = gui::backingDC(eng.window);
    double loadSeconds = 0, maxGap = 0;
    int64_t n = 0;
    bool pads = false;
    yx::bench::runWithReference(
        state,
        [&] {
            eng.feed.last = {};
            eng.pages.elements().at(core::elementNumber(core::Element::PadsButton))->Wert = pads ? 0 : 1;
            eng.scene->SzeneAktivieren("Padbild", 0);
            eng.drawing->BlendFertig();
            pads = !pads;
            maxGap = std::max(maxGap, eng.feed.maxGap);
            eng.feed.maxGap = 0;
        },
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            const ui::pages::LoadedPicture p = plain.ALoad("c:\\g\\mainJ");
            loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ++n;
            gdi::bitBlt(target, 0, 0, p.width, p.height, p.hdc, 0, 0, gdi::SRCCOPY);
            plain.AClose(p.hdc);
            int32_t lit = 0;
            const ui::pages::ElementTabelle& t = eng.pages.elements();
            for (int32_t onr = 1; onr <= t.HoechsteObjektNummer(); ++onr)
                lit += (t.at(onr)->Seiten & pageBitNumber(PageBit::Pads)) && t.at(onr)->Wert;
            benchmark::DoNotOptimize(lit);
        });
    state.counters["longest_feed_gap_ms"] = maxGap * 1000;
    state.counters["feed_gap_to_plain_load"] = n > 0 && loadSeconds > 0 ? maxGap / (loadSeconds / n) : 0;
}
// The argument: the look picture's height in screens (3 = a stacked sheet).
BENCHMARK(BM_MainPageSwitch)->Arg(3)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TextFitting(benchmark::State& state) {
    setUp();
    Engine eng;
    eng.element(core::elementNumber(core::Element::MixNameField), pageBitNumber(PageBit::Main), 8, 100, 100, 100,
                20, 0, 0, 0);
    const std::string text(200, 'w');
    const gdi::HDC dc = gui::backingDC(eng.window);
    eng.drawing->TextZeichnen(0, 69, 100, 100, 100, 20, "weiss", 0, "x");  // the font is set once
    yx::bench::runWithReference(
        state, [&] { eng.drawing->TextZeichnen(0, 69, 100, 100, 100, 20, "weiss", 0, text); },
        [&] {
            std::string s = text;
            while (s.size() > 4 && gdi::textExtent(dc, s).cx > 100) {
                const size_t cut = s.compare(s.size() - 3, 3, "...") == 0 ? 4 : 1;
                s = std::string(std::string_view(s).substr(0, s.size() - cut)) + "...";
            }
            gdi::Rect r{100, 100, 200, 120};
            gdi::drawText(dc, s, r, gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
        });
}
BENCHMARK(BM_TextFitting)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
