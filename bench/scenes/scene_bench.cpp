// Each reports ratio_to_reference (bench/gui/bench_ratio.h):
//   BM_IdleTickRatio     SzenenTick of an idle 200-element scene, against a plain loop reading
//                        one field of each record (target <= 2); allocs_per_tick counts the
//                        heap allocations of one tick (target 0);
//   BM_FindeElementRatio the hit test over 1000 elements, against a plain loop testing the
//                        point against the same 1000 rectangles (target <= 3);
//   BM_FadeStepRatio     one FadeButton step at 120 x 40 (blend through the linked fader and
//                        the copy into the scene window), against a plain scalar blend of the
//                        same rectangles and a memcpy of the rows (target <= 3);
//   BM_ScenePaintRatio   a full scene paint of a Hyper-sized scene (200 elements, 40 with
//                        texts), against the same rectangles copied row by row with memcpy
//                        and the same texts drawn with gdi::drawText (target <= 2);
//   BM_TextFitRatio      fitting 200 characters into 60 pixels, against gdi::drawText with
//                        DT_CALCRECT called directly on the same sequence of shortened texts
//                        (target <= 1.3).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "bench/gui/bench_ratio.h"
#include "modules/scenes/scene_module.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/scenes/testing/scene_context.h"
#include "platform/gui/headless.h"
#include "platform/sys/clock.h"

namespace {
// Counts every call to the replaced global operator new since start. BM_IdleTickRatio reads it
// before and after a block of ticks, and only the difference is used, so relaxed ordering is
// enough.
std::atomic<long> allocations{0};
}  // namespace

// Counting replacements of the global allocation functions (malloc underneath both).
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Every scalar new in the process goes through here, so an allocation anywhere inside SzenenTick
// raises the counter. A zero-byte request asks malloc for one byte, because malloc(0) may return
// null and would then be reported as bad_alloc.
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Both the sized and the unsized delete free with std::free, matching the malloc in operator new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace yx;
using scenes::SceneModule;
using scenes::SceneWindow;

// Holds a DIB section selected into a memory DC. bits points at the first pixel row, and stride is
// the byte step from one row to the next.
struct Picture {
    gdi::HBITMAP bitmap = 0;
    gdi::HDC dc = 0;
    uint8_t* bits = nullptr;
    int32_t stride = 0;
};

// A 24-bit top-down picture in a memory DC, filled with a pattern.
Picture makePicture(int32_t w, int32_t h, uint8_t seed) {
    Picture p;
    gdi::DibInfo info;
    info.width = w;
    // A negative height makes the DIB top-down, so row y starts at bits + y * stride, as the
    // reference loops below assume.
    info.height = -h;
    info.bitCount = 24;
    p.bitmap = gdi::createDibSection(info, &p.bits);
    p.dc = gdi::createCompatibleDC(0);
    gdi::selectObject(p.dc, p.bitmap);
    p.stride = static_cast<int32_t>(gdi::dibStride(w, 24));
    // Fills every byte of every row, padding included, with seed + 7 * i truncated to a byte, so
    // blends and copies work on varied data rather than zeros.
    for (int32_t i = 0; i < p.stride * h; ++i) p.bits[i] = static_cast<uint8_t>(seed + i * 7);
    return p;
}

// Describes a w x h region at left/top of the picture. Both the handle and the raw pixel address
// point into p, so p must stay alive for as long as the record is used.
skin::SkinBitmap record(const std::string& name, const Picture& p, int32_t left, int32_t top, int32_t w, int32_t h) {
    skin::SkinBitmap b;
    b.name = name;
    b.left = left, b.top = top, b.width = w, b.height = h;
    b.loaded = 1;
    b.handle = p.dc;
    b.pixels = reinterpret_cast<std::intptr_t>(p.bits);
    b.rowbytes = p.stride;
    return b;
}

struct Bench {
    // The headless backend must be up before any window is created in showWindow.
    Bench() {
        gui::initialize(gui::BackendKind::Headless);
    }
    ~Bench() {
        // The window is released first, so it is destroyed while the GUI backend still exists.
        window.reset();
        gui::shutdown();
    }
    // `n` elements on a grid, each `w` x `h`, showing `picture`; every `textEvery`-th one
    // shows `textPicture` instead.
    void elements(int n, int32_t w, int32_t h, const std::string& picture, int textEvery = 0,
                  const std::string& textPicture = {}) {
        auto& s = ctx.store;
        // Slot 0 of each table is a blank placeholder, so real entries start at index 1, matching
        // the loops from k = 1 below. Scene 1 "hyper" is the one that gets filled and painted.
        s.Szenen.assign(2, skin::SkinSzene{});
        s.Szenen[1].name = "hyper";
        // lastelements also starts with one empty name, and each element's name is appended after
        // it in creation order.
        s.Szenen[1].lastelements.assign(1, std::string());
        s.Buttons.assign(1, skin::SkinElement{});
        s.ButtonCollection.clear();
        for (int i = 0; i < n; ++i) {
            skin::SkinElement e;
            e.name = "e" + std::to_string(i);
            e.order = i % 3 == 0 ? "first" : i % 3 == 1 ? "second" : "last";
            // Lays out 20 elements per row with a 2-pixel gap. For example, element 45 at 20 x 10
            // sits at left 5 * 22 = 110, top 2 * 12 = 24.
            e.left = (i % 20) * (w + 2);
            e.top = (i / 20) * (h + 2);
            e.width = w, e.height = h;
            e.state = "passive";
            // With textEvery 5, elements 0, 5, 10 and so on show textPicture, which gives 40 of
            // 200 in the paint bench. A textEvery of 0 disables this.
            e.passive = textEvery && i % textEvery == 0 ? textPicture : picture;
            s.Buttons.push_back(e);
            (void)s.ButtonCollection.add(static_cast<kit::Long>(s.Buttons.size() - 1), e.name);
            s.Szenen[1].lastelements.push_back(e.name);
        }
    }
    void addPicture(const skin::SkinBitmap& b, bool target = false) {
        // target selects the TargetBitmaps/TargetCollection pair. Table and collection grow
        // together, so each collection index is the entry's position in its own table.
        auto& table = target ? ctx.store.TargetBitmaps : ctx.store.Bitmaps;
        auto& coll = target ? ctx.store.TargetCollection : ctx.store.BitmapCollection;
        table.push_back(b);
        (void)coll.add(static_cast<kit::Long>(table.size() - 1), b.name);
    }
    void showWindow(int32_t w, int32_t h) {
        // The window is loaded, placed and shown, then stored as the module's AktuelleForm.
        window = std::make_shared<SceneWindow>(scenes);
        window->load();
        gui::moveWindow(window->hwnd(), 0, 0, w, h, false);
        gui::showWindow(window->hwnd(), gui::SW_SHOW);
        scenes.AktuelleForm = window;
    }

    // composed owns the context and the module. ctx and scenes are references into it, and being
    // declared after it, they are bound only once it exists.
    scenes::testing::SceneContext composed;
    module::ModuleContext& ctx = composed.ctx;
    SceneModule& scenes = composed.scenes;
    std::shared_ptr<SceneWindow> window;
};

void BM_IdleTickRatio(benchmark::State& state) {
    Bench b;
    b.elements(200, 20, 10, "p");
    const auto& t = b.ctx.store.Buttons;
    // Each timed call runs 1000 ticks, or 1000 reference loops, which spreads the per-call timing
    // overhead.
    constexpr int kBlock = 1000;
    long allocs = 0, ticks = 0;
    yx::bench::runWithReference(
        state,
        [&] {
            long before = allocations.load(std::memory_order_relaxed);
            for (int i = 0; i < kBlock; ++i) b.scenes.SzenenTick();
            // Only allocations made during the tick block are counted; setup allocations are
            // excluded.
            allocs += allocations.load(std::memory_order_relaxed) - before;
            ticks += kBlock;
        },
        [&] {
            for (int i = 0; i < kBlock; ++i) {
                long sum = 0;
                // Reads one field of each real element, skipping placeholder slot 0.
                for (std::size_t k = 1; k < t.size(); ++k) sum += t[k].quicktipwait;
                benchmark::DoNotOptimize(sum);
            }
        });
    // The guard avoids dividing by zero if the timed block never ran.
    state.counters["allocs_per_tick"] = ticks ? static_cast<double>(allocs) / static_cast<double>(ticks) : 0;
}
BENCHMARK(BM_IdleTickRatio)->UseManualTime();

void BM_FindeElementRatio(benchmark::State& state) {
    Bench b;
    // 1000 elements in rows of 20 make 50 rows 12 pixels apart. The last row starts at top 588 and
    // ends at 598.
    b.elements(1000, 20, 10, "p");
    const auto& t = b.ctx.store.Buttons;
    constexpr int kBlock = 100;
    yx::bench::runWithReference(
        state,
        [&] {
            // The points run from x 5.5 to 104.5 at y 1000.5, below every row, so neither side
            // finds a hit and both scan all elements. The half-pixel coordinates never land
            // exactly on an edge.
            for (int i = 0; i < kBlock; ++i) benchmark::DoNotOptimize(b.scenes.FindeElement(5.5f + i, 1000.5f));
        },
        [&] {
            for (int i = 0; i < kBlock; ++i) {
                const float x = 5.5f + i, y = 1000.5f;
                kit::Long hit = 0;
                for (std::size_t k = 1; k < t.size(); ++k)
                    if (t[k].left < x && x < t[k].left + t[k].width && t[k].top < y && y < t[k].top + t[k].height)
                        hit = static_cast<kit::Long>(k);
                benchmark::DoNotOptimize(hit);
            }
        });
}
BENCHMARK(BM_FindeElementRatio)->UseManualTime();

void BM_FadeStepRatio(benchmark::State& state) {
    constexpr int32_t W = 120, H = 40;
    Bench b;
    // The atlas holds two 120 x 40 frames side by side. target is a second picture with a
    // different seed.
    Picture atlas = makePicture(2 * W, H, 1), target = makePicture(2 * W, H, 9);
    b.addPicture(record("off", atlas, 0, 0, W, H));
    // "off" is the left frame and "roll" the right one, and "roll" is also entered in the target
    // table.
    b.addPicture(record("roll", atlas, W, 0, W, H));
    b.addPicture(record("roll", target, W, 0, W, H), true);
    b.elements(1, W, H, "off");
    auto& e = b.ctx.store.Buttons[1];
    e.passiverollover = "roll";
    b.showWindow(400, 200);
    // The mouse position 1000/1000 lies outside both the 120 x 40 element and the 400 x 200
    // window.
    b.scenes.LetzteMausX = b.scenes.LetzteMausY = 1000;
    std::vector<uint8_t> dst(static_cast<std::size_t>(atlas.stride) * H), screen(dst.size());
    yx::bench::runWithReference(
        state,
        [&] {
            // The state and fadestart are reset on every call, so each step starts from a fade
            // that began 300 ticks earlier.
            e.state = "passiverollover";
            e.fadestart = static_cast<kit::Long>(sys::tickCount()) - 300;
            b.scenes.FadeButton(1);
        },
        [&] {
            // Uses weights of 51 and 77 out of 128. For example, roll 200 and off 100 give (10200
            // + 7700) >> 7 = 139.
            const int u = 51;
            for (int32_t y = 0; y < H; ++y) {
                const uint8_t* s0 = atlas.bits + y * atlas.stride;
                // The second frame starts W pixels, or 3 * W bytes, into the same row.
                const uint8_t* s1 = s0 + 3 * W;
                uint8_t* d = dst.data() + y * atlas.stride;
                for (int32_t x = 0; x < 3 * W; ++x) d[x] = static_cast<uint8_t>((s1[x] * u + s0[x] * (128 - u)) >> 7);
            }
            // This pass stands for the copy of the blended rows into the scene window.
            for (int32_t y = 0; y < H; ++y)
                std::memcpy(screen.data() + y * atlas.stride, dst.data() + y * atlas.stride, 3 * W);
            benchmark::DoNotOptimize(screen.data());
        });
}
BENCHMARK(BM_FadeStepRatio)->UseManualTime();

void BM_ScenePaintRatio(benchmark::State& state) {
    Bench b;
    // The atlas is 200 x 20; "p" takes x 0 to 40 and "t" takes x 40 to 80.
    Picture atlas = makePicture(200, 20, 3);
    skin::SkinBitmap plain = record("p", atlas, 0, 0, 40, 20);
    skin::SkinBitmap text = record("t", atlas, 40, 0, 40, 20);
    // The text settings on "t" match the reference font selected below: 8-point Arial.
    text.text = "Step";
    text.font = "Arial";
    text.size = 8;
    text.color = "FFFFFF";
    b.addPicture(plain);
    b.addPicture(text);
    // The grid of 200 elements spans 20 * 42 = 840 by 10 * 22 = 220 pixels, inside the 1000 x 300
    // window.
    b.elements(200, 40, 20, "p", 5, "t");
    b.showWindow(1000, 300);
    const auto& t = b.ctx.store.Buttons;
    auto surface = gdi::makeSurface(1000, 300, 32, true);
    gdi::HBITMAP bmp = gdi::bitmapFromSurface(surface);
    gdi::HDC dc = gdi::createCompatibleDC(0);
    gdi::selectObject(dc, bmp);
    gdi::HFONT font = gdi::createPointFont(8, gdi::FW_NORMAL, false, "Arial");
    gdi::selectObject(dc, font);
    yx::bench::runWithReference(
        state, [&] { b.scenes.ZeichneSzenenElemente(*b.window, 1); },
        [&] {
            for (std::size_t k = 1; k < t.size(); ++k) {
                const auto& e = t[k];
                for (int32_t y = 0; y < e.height; ++y)
                    std::memcpy(surface->row(e.top + y) + 4 * e.left, atlas.bits + y * atlas.stride, 4 * 40);
                // Only elements showing "t" draw their text, centered on one line in the element's
                // rectangle.
                if (e.passive == "t") {
                    gdi::Rect r{e.left, e.top, e.left + e.width, e.top + e.height};
                    gdi::drawText(dc, "Step", r, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
                }
            }
            benchmark::DoNotOptimize(surface->bits);
        });
    gdi::deleteDC(dc);
    gdi::deleteObject(font);
}
BENCHMARK(BM_ScenePaintRatio)->UseManualTime();

void BM_TextFitRatio(benchmark::State& state) {
    Bench b;
    Picture atlas = makePicture(40, 20, 5);
    skin::SkinBitmap p = record("t", atlas, 0, 0, 40, 20);
    // 200 characters are far wider than the 60-pixel element, so fitting has to shorten the text.
    p.text = std::string(200, 'x');
    skin::SkinElement e;
    e.left = 0, e.top = 0, e.width = 60, e.height = 20;
    gdi::HDC dc = gdi::createCompatibleDC(0);
    gdi::HFONT font = gdi::createPointFont(8, gdi::FW_NORMAL, false, "Arial");
    gdi::selectObject(dc, font);
    // The texts the rule measures, in its order.
    std::vector<std::string> steps;
    {
        std::string text = p.text;
        steps.push_back(text);
        gdi::Rect r{0, 0, 60, 20};
        gdi::drawText(dc, text, r, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
        // Shortens the text until it fits, or until fewer than 5 characters remain. The first pass
        // turns 200 x's into 199 plus "...", and each later pass drops the last x before the dots:
        // 202 characters, then 201, and so on.
        while (r.right > 60 && text.size() >= 5) {
            bool dots = text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0;
            text = text.substr(0, text.size() - (dots ? 4 : 1)) + "...";
            steps.push_back(text);
            r = {0, 0, 60, 20};
            gdi::drawText(dc, text, r, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
        }
    }
    yx::bench::runWithReference(
        state, [&] { benchmark::DoNotOptimize(b.scenes.fittedText(dc, p, e)); },
        [&] {
            for (const std::string& s : steps) {
                gdi::Rect r{0, 0, 60, 20};
                benchmark::DoNotOptimize(gdi::drawText(dc, s, r, gdi::DT_CALCRECT | gdi::DT_SINGLELINE));
            }
        });
    // Reports how many measurements the reference makes, which is the length of the shortening
    // sequence.
    state.counters["steps"] = static_cast<double>(steps.size());
    gdi::deleteDC(dc);
    gdi::deleteObject(font);
}
BENCHMARK(BM_TextFitRatio)->UseManualTime();

}  // namespace
