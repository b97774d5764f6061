// The file dialog over a folder of 10000 files against plain scans of the same folder in
// the same iteration: listing and filtering with a two-pattern filter, against a bare
// opendir/readdir of the names and against a scan that also asks each entry what it is
// (one fstatat per entry, which any listing that tells files from folders pays); and
// opening the real dialog headless up to its first paint, listing and sorting included,
// against the scan with kinds. "ratio_to_reference" is subject / reference.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/filedialog/folder_scans.h"
#include "bench/gui/bench_ratio.h"
#include "platform/filedialog/dialog_core.h"
#include "platform/filedialog/file_dialog.h"
#include "platform/gui/gui.h"
#include "platform/sys/paths.h"

namespace {

constexpr int kFiles = 10000;

struct BigFolder {
    std::string root, native;
    BigFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "yx-bench-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        yx::sys::configureRoot(root);
        root = yx::sys::configuredRoot();
        native = root + "/many";
        std::filesystem::create_directories(native);
        // A third each of sounds, mixes and others, in no order.
        for (int i = 0; i < kFiles; ++i) {
            char name[40];
            int k = (i * 7919) % kFiles;
            std::snprintf(name, sizeof name, "/Take%05d.%s", k, i % 3 == 0 ? "WAV" : i % 3 == 1 ? "mix" : "txt");
            if (FILE* f = std::fopen((native + name).c_str(), "wb")) std::fclose(f);
        }
    }
    ~BigFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

BigFolder& folder() {
    static BigFolder f;
    return f;
}

void BM_ListAndFilter(benchmark::State& state) {
    BigFolder& f = folder();
    size_t listed = 0;
    yx::bench::runWithReference(
        state, [&] { listed = yx::filedialog::detail::listShown("c:\\many\\", "*.wav;*.mix").files.size(); },
        [&] { benchmark::DoNotOptimize(yx::bench::bareScan(f.native)); });
    state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_ListAndFilter)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ListAndFilterVsScanWithKinds(benchmark::State& state) {
    BigFolder& f = folder();
    yx::bench::runWithReference(
        state, [&] { benchmark::DoNotOptimize(yx::filedialog::detail::listShown("c:\\many\\", "*.wav;*.mix")); },
        [&] { benchmark::DoNotOptimize(yx::bench::scanWithKinds(f.native)); });
}
BENCHMARK(BM_ListAndFilterVsScanWithKinds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenToFirstPaint(benchmark::State& state) {
    BigFolder& f = folder();
    yx::gui::initialize(yx::gui::BackendKind::Headless);
    yx::filedialog::Request r;
    r.filter = {{"Sound and mixes", "*.wav;*.mix"}};
    r.initialFolder = "c:\\many\\";
    r.observer = [](yx::filedialog::Dialog& d, const yx::filedialog::Event& e) {
        if (e.kind == yx::filedialog::EventKind::PanelPaint) d.end(false);
        return yx::filedialog::Answer::Default;
    };
    yx::bench::runWithReference(
        state, [&] { benchmark::DoNotOptimize(yx::filedialog::show(r)); }, [&] { benchmark::DoNotOptimize(yx::bench::scanWithKinds(f.native)); });
    yx::gui::shutdown();
}
BENCHMARK(BM_OpenToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

