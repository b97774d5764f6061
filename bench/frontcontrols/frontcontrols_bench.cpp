// LoadBitmap of a 181-frame 64 x 64 24-bit knob strip against a plain positional read of the
// same pixel block into a buffer; and SetPlayTime forwarded to the visualiser front by
// dispatch id against the direct member call. Each pair is timed back to back in one loop
// and reported as a ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/animator_dispatch.h"
#include "content/panstrips/knob_strip.h"
#include "controls/animocx/animocx_ctrl.h"
#include "controls/panbitmaps/pan_bitmaps_ctrl.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using namespace yx;

// The strip has 181 frames of 64 x 64 pixels, and both benchmarks below use these sizes.
constexpr int kFrames = 181, kSize = 64;
const char* const kStrip = "c:\\knob.bmp";

// A root of its own with the strip written once.
struct StripRoot {
    std::filesystem::path root;
    StripRoot() {
        // The process id in the folder name gives each run of the binary its own root.
        // configureRoot is set before the strip is written, so the benchmarks can read it by the
        // name kStrip.
        root = std::filesystem::temp_directory_path() / ("yx_frontcontrols_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        sys::configureRoot(root.string());
        // Without the strip, every later load and read would measure a failure, so the run stops
        // here.
        if (!content::writeKnobStrip((root / "knob.bmp").string(), kFrames, kSize)) std::abort();
    }
    ~StripRoot() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};
// Built on the first call only and removed at program exit, so each benchmark shares one strip on
// disk.
StripRoot& stripRoot() {
    static StripRoot r;
    return r;
}

// The reference: open, read the 54 header bytes and the pixel block into a buffer, close.
size_t plainRead(std::unique_ptr<uint8_t[]>& buffer, size_t block) {
    const sys::FileHandle h = sys::fileOpen(kStrip, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
    uint8_t headers[54];
    size_t got = 0;
    if (sys::fileReadAt(h, 0, headers, sizeof headers) == 54) {
        buffer.reset(new uint8_t[block]);
        got = static_cast<size_t>(sys::fileReadAt(h, 54, buffer.get(), block));
    }
    // The handle is closed even when the header read failed.
    sys::fileClose(h);
    return got;
}

void BM_LoadBitmapAgainstPlainRead(benchmark::State& state) {
    stripRoot();
    ctl::PanBitmapsCtrl ctrl;
    // Rows are padded to four bytes: (3*64+3)/4*4 = 192, so no padding here, and the block is 192
    // * 64 * 181 = 2,224,128 bytes.
    const size_t block = static_cast<size_t>((3 * kSize + 3) / 4 * 4) * kSize * kFrames;
    std::unique_ptr<uint8_t[]> plain;
    double load = 0, reference = 0;
    auto secs = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!ctrl.loadBitmap(kStrip, kFrames).value) state.SkipWithError("strip did not load");
        // Passing the control's buffer out keeps the load from being treated as unused.
        benchmark::DoNotOptimize(ctrl.getBuffer());
        // One clock reading ends the load's span and starts the reference's, so the two spans meet
        // with no gap.
        auto t1 = std::chrono::steady_clock::now();
        if (plainRead(plain, block) != block) state.SkipWithError("plain read short");
        benchmark::DoNotOptimize(plain.get());
        auto t2 = std::chrono::steady_clock::now();
        load += secs(t0, t1);
        reference += secs(t1, t2);
    }
    state.counters["load_us"] = load / static_cast<double>(state.iterations()) * 1e6;
    state.counters["plain_us"] = reference / static_cast<double>(state.iterations()) * 1e6;
    // When the reference summed to zero, the ratio is reported as 0 rather than divided.
    state.counters["load_over_plain"] = reference > 0 ? load / reference : 0;
}
BENCHMARK(BM_LoadBitmapAgainstPlainRead)->Unit(benchmark::kMicrosecond);

void BM_ForwardedPlayTimeAgainstDirect(benchmark::State& state) {
    constexpr int kBlock = 1000;
    com::Ref<ctl::AnimOcxCtrl> front = com::makeRef<ctl::AnimOcxCtrl>();
    // The same front seen as a com::Object, so both loops call one instance.
    com::Object* object = front.get();
    double direct = 0, byId = 0;
    auto secs = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < kBlock; ++i) {
            front->setPlayTime(i);
            benchmark::ClobberMemory();
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < kBlock; ++i) {
            // The argument array is built on each call, so the by-id time includes packing the
            // value.
            com::Value args[1] = {com::Value(i)};
            benchmark::DoNotOptimize(object->invoke(core::animator::SetPlayTime, com::Method, args, nullptr));
        }
        auto t2 = std::chrono::steady_clock::now();
        direct += secs(t0, t1);
        byId += secs(t1, t2);
    }
    // Each loop makes 1000 calls per iteration; for example, 200 iterations give 200000 calls to
    // divide by.
    const double calls = static_cast<double>(state.iterations()) * kBlock;
    state.counters["by_id_ns"] = byId / calls * 1e9;
    state.counters["direct_ns"] = direct / calls * 1e9;
    state.counters["by_id_over_direct"] = direct > 0 ? byId / direct : 0;
}
BENCHMARK(BM_ForwardedPlayTimeAgainstDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
