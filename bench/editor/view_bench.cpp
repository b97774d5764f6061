// The wave editor's view on 1- and 10-minute stereo clips in a scratch root. Reported:
// milliseconds, the share of a 60 Hz frame, and the ratio to a plain reference over the same
// bitmap in the same run:
// - a full render pass at 1920 x 1000 and 800 x 200 for zoom 0, 100, 200, 300 and 399
//   against a plain loop filling the same 24-bit bitmap with one colour, and the 10-minute
//   clip's pass against the 1-minute clip's; zoom 116 adds the longest view of the 10-minute
//   clip whose columns are still scanned frame by frame (about 229 frames a column at 1920);
// - one 10-column drag step at 1920 x 1000 against a plain loop inverting the top bit of
//   every blue byte of the area;
// - the sinc renderer on 1920 columns for 100- and 1000-frame views.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "bench/engine/bench_clock.h"
#include "editorctrl/view/editor_view.h"
#include "editorctrl/view/mouse_selection.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"

namespace {

using namespace yx::editor;

// A scratch root holding the stereo clips, written once per run.
struct Scratch {
    Scratch() {
        root = std::filesystem::temp_directory_path() / ("editorview_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "work");
        yx::sys::configureRoot(root.string());
        for (int minutes : {1, 10}) write(minutes);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    static std::string path(int minutes) { return "c:\\work\\clip" + std::to_string(minutes) + ".wav"; }
    void write(int minutes) {
        const size_t frames = size_t(minutes) * 60 * 44100;
        std::vector<int16_t> s(frames * 2);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = int16_t(9000 * std::sin(double(i / 2) * 0.031) + 4000 * std::sin(double(i) * 0.0071));
        const auto h = yx::wav::canonicalHeader(yx::wav::pcmFormat(44100, 2, 16), uint32_t(s.size() * 2));
        yx::sys::atomicReplace(path(minutes), [&](yx::sys::FileHandle f) {
            return yx::sys::fileWrite(f, h.data(), h.size()) == int64_t(h.size()) &&
                   yx::sys::fileWrite(f, s.data(), s.size() * 2) == int64_t(s.size() * 2);
        });
    }
    std::filesystem::path root;
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

// One document with its view and a bitmap of the given size.
struct Editor {
    Editor(int minutes, int32_t w, int32_t h) {
        scratch();
        engine.attachView(&view);
        pixels.assign(size_t((3 * w + 3) & ~3) * size_t(h), 0);
        buffer = {pixels.data(), w, h, size_t((3 * w + 3) & ~3)};
        area = {0, 0, w, h};
        view.render(buffer, area, 0, 0, 120.0, fields);
        engine.load(Scratch::path(minutes));
        view.render(buffer, area, 0, 0, 120.0, fields);  // builds the peak levels
    }
    void zoomTo(float zoom) { view.render(buffer, area, zoom, 0, 120.0, fields); }
    EditorEngine engine;
    EditorView view{engine};
    MouseSelection mouse{engine, view};
    std::vector<uint8_t> pixels;
    PixelBuffer buffer;
    Area area;
    ViewFields fields;
};

// Documents are loaded once per size and length.
Editor& editor(int minutes, int32_t w, int32_t h) {
    static std::map<std::tuple<int, int32_t, int32_t>, std::unique_ptr<Editor>> editors;
    auto& e = editors[{minutes, w, h}];
    if (!e) e = std::make_unique<Editor>(minutes, w, h);
    return *e;
}

double plainFill(std::vector<uint8_t>& pixels, int32_t w, int32_t h) {
    const size_t stride = size_t((3 * w + 3) & ~3);
    return yx::bench::bestSeconds([&] {
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* p = pixels.data() + stride * size_t(y);
            for (int32_t x = 0; x < w; ++x, p += 3) {
                p[0] = 0x42;
                p[1] = 0x00;
                p[2] = 0x06;
            }
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    });
}

void BM_RenderPass(benchmark::State& state) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    const float zoom = float(state.range(2));
    Editor& ten = editor(10, w, h);
    Editor& one = editor(1, w, h);
    ten.zoomTo(zoom);
    one.zoomTo(zoom);
    std::vector<uint8_t> plain(ten.pixels.size());
    const double ref = plainFill(plain, w, h);
    const double oneMinute = yx::bench::bestSeconds([&] { one.view.forceRender(); });
    double best = 1e30;
    for (auto _ : state) {
        best = std::min(best, yx::bench::bestSeconds([&] { ten.view.forceRender(); }, 1));
        benchmark::DoNotOptimize(ten.pixels.data());
    }
    state.counters["ms"] = best * 1000;
    state.counters["share_of_60Hz_frame"] = best / (1.0 / 60);
    state.counters["ratio_vs_fill"] = best / ref;
    state.counters["ratio_10min_vs_1min"] = best / oneMinute;
}
BENCHMARK(BM_RenderPass)
    ->ArgsProduct({{1920}, {1000}, {0, 100, 116, 200, 300, 399}})
    ->ArgsProduct({{800}, {200}, {0, 100, 116, 200, 300, 399}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State& state) {
    constexpr int32_t w = 1920, h = 1000;
    Editor& e = editor(10, w, h);
    e.zoomTo(100);
    std::vector<uint8_t> plain(e.pixels.size());
    const size_t stride = size_t((3 * w + 3) & ~3);
    const double ref = yx::bench::bestSeconds([&] {
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* p = plain.data() + stride * size_t(y);
            for (int32_t x = 0; x < w; ++x, p += 3) *p = uint8_t(*p - 128);
        }
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
    });
    e.mouse.setCtrl(false);
    e.mouse.press(200, 500);
    e.mouse.drag(200, 500, 400, 500, 400, 500);
    int32_t x = 400;
    double best = 1e30;
    for (auto _ : state) {
        x = x >= 1800 ? 400 : x + 10;
        const int32_t to = x;
        best = std::min(best, yx::bench::bestSeconds([&] { e.mouse.drag(200, 500, to, 500, to, 500); }, 1));
    }
    state.counters["ms"] = best * 1000;
    state.counters["ratio_vs_invert_area"] = best / ref;
}
BENCHMARK(BM_DragStep)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_SincRenderer(benchmark::State& state) {
    constexpr int32_t w = 1920, h = 200;
    const int64_t frames = state.range(0);
    Editor& e = editor(10, w, h);
    const double total = double(e.engine.totals().frames);
    e.zoomTo(float(399.0 - 399.0 * std::log(double(frames) / 20.0) / std::log(total / 20.0)));
    double best = 1e30;
    for (auto _ : state) best = std::min(best, yx::bench::bestSeconds([&] { e.view.forceRender(); }, 1));
    state.counters["view_frames"] = double(e.view.viewLength());
    state.counters["ms"] = best * 1000;
    state.counters["share_of_60Hz_frame"] = best / (1.0 / 60);
}
BENCHMARK(BM_SincRenderer)->Arg(100)->Arg(1000)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
