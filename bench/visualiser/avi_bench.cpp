// The AVI export's cost per frame at 320 x 240 and 640 x 480 on one core: rendering a frame
// and writing it through the AVI writer, against rendering the same frame and writing it the
// plain way in the same run (uncompressed: the same 24-bit rows and one write() per frame;
// Motion JPEG: a plain libjpeg loop at the same quality). Reported: the ratios, the writer's
// own share of the frame time (of rendering plus writing, and of the export's paced frame
// with its 10 ms pause), and frames per second with the pause as a multiple of real time at
// 25 frames per second.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/engine/bench_clock.h"
#include "platform/sys/paths.h"
#include "visualiser/avi/avi_writer.h"
#include "visualiser/core/frame.h"

namespace {

using namespace yx::vis;
using yx::bench::bestSeconds;

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{320, 240}, {640, 480}};

struct Ring {
    static constexpr int32_t kBytes = 141120;
    std::vector<uint32_t> words = std::vector<uint32_t>(2 + kBytes / 4);
    Ring() {
        for (size_t f = 0; f < size_t(kBytes / 4); ++f) {
            const auto v = static_cast<int16_t>(14000 * std::sin(double(f) * 0.05));
            words[2 + f] = uint32_t(uint16_t(v)) | (uint32_t(uint16_t(-v / 2)) << 16);
        }
    }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(words.data() + 2); }
};

const std::string& benchRoot() {
    static const std::string root = [] {
        const std::string r = (std::filesystem::temp_directory_path() / ("yx-avi-bench-" + std::to_string(getpid()))).string();
        yx::sys::configureRoot(r);
        return r;
    }();
    return root;
}

// The plain references: the same rows, one write() each; a plain libjpeg loop.
void plainRows(const uint32_t* px, int w, int h, std::vector<uint8_t>& rows, int fd) {
    const size_t rowBytes = (size_t(w) * 3 + 3) & ~size_t(3);
    rows.assign(rowBytes * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* d = rows.data() + rowBytes * size_t(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = px[size_t(y) * size_t(w) + size_t(x)];
            d[3 * x] = uint8_t(p);
            d[3 * x + 1] = uint8_t(p >> 8);
            d[3 * x + 2] = uint8_t(p >> 16);
        }
    }
    benchmark::DoNotOptimize(::write(fd, rows.data(), rows.size()));
}

void plainJpeg(const uint32_t* px, int w, int h, int fd) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 4;
    c.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        auto row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(px + size_t(w) * c.next_scanline));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    benchmark::DoNotOptimize(::write(fd, mem, size));
    jpeg_destroy_compress(&c);
    free(mem);
}

// Arguments: codec (0 uncompressed, 1 Motion JPEG), size index.
void BM_ExportFrame(benchmark::State& state) {
    const bool mjpeg = state.range(0) == 1;
    const Size s = kSizes[state.range(1)];
    const std::string root = benchRoot();
    Scene scene(3);
    if (!scene.setUp({0, 0, 0, s.w, s.h}, 1)) {
        state.SkipWithError("set-up failed");
        return;
    }
    const Ring ring;
    int64_t now = 1000;
    FrameInputs in;
    in.ringData = ring.data();
    in.ringBytes = Ring::kBytes;
    const auto render = [&] {
        in.nowMs = now += 40;
        renderSceneFrame(scene, in);
        afterDisplay(scene);
    };
    yx::avi::AviWriter writer;
    if (writer.create("c:\\bench.avi", {s.w, s.h, 25, mjpeg ? yx::avi::VideoCodec::MotionJpeg : yx::avi::VideoCodec::Uncompressed})
            .isFailed()) {
        state.SkipWithError("cannot create the file");
        return;
    }
    const int fd = ::open((root + "/plain.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<uint8_t> rows;
    std::vector<uint8_t> sound(7056);
    const auto write = [&] {
        writer.writeFrame(scene.displayed().pixels, size_t(scene.bufferWidth));
        writer.writeAudio(sound.data(), sound.size());
    };
    const auto plain = [&] {
        if (mjpeg) {
            plainJpeg(scene.displayed().pixels, s.w, s.h, fd);
        } else {
            plainRows(scene.displayed().pixels, s.w, s.h, rows, fd);
        }
        benchmark::DoNotOptimize(::write(fd, sound.data(), sound.size()));
    };
    const double renderOnly = bestSeconds(render, 15);
    const double ours = bestSeconds([&] { render(); write(); }, 15);
    const double ref = bestSeconds([&] { render(); plain(); }, 15);
    const double writeOnly = bestSeconds(write, 15);
    for (auto _ : state) {
        render();
        write();
    }
    writer.close();
    ::close(fd);
    state.SetLabel(std::string(mjpeg ? "mjpeg " : "uncompressed ") + std::to_string(s.w) + "x" + std::to_string(s.h));
    state.counters["ms"] = ours * 1e3;
    state.counters["ratio_to_plain"] = ours / ref;
    state.counters["writer_share"] = writeOnly / (renderOnly + writeOnly);
    state.counters["writer_share_paced"] = writeOnly / (renderOnly + writeOnly + 0.010);
    state.counters["x_real_time"] = (1.0 / (ours + 0.010)) / 25.0;
}
BENCHMARK(BM_ExportFrame)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(20);

}  // namespace
