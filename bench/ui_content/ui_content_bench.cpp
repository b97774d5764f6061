// The generator's full run (read the master table, write every file into a folder) against
// a plain copy of the same files, byte for byte, into another folder in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "content/ui/ui_files.h"

namespace {

namespace fs = std::filesystem;
using namespace yx::content::ui;

fs::path freshFolder(const char* role) {
    std::random_device rd;
    const fs::path p = fs::temp_directory_path() / ("yx_ui_bench_" + std::string(role) + std::to_string(rd()));
    fs::create_directories(p);
    return p;
}

void writeAll(const fs::path& folder, const std::vector<OutputFile>& files) {
    for (const OutputFile& f : files) {
        std::ofstream out(folder / f.name, std::ios::binary | std::ios::trunc);
        out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
    }
}

void BM_GenerateAll(benchmark::State& state) {
    const fs::path folder = freshFolder("gen");
    size_t bytes = 0;
    for (auto _ : state) {
        std::string error;
        const auto table = readTable(YX_UI_TABLE_DIR, error);
        if (!table) {
            state.SkipWithError(error.c_str());
            break;
        }
        const auto files = generate(*table);
        writeAll(folder, files);
        bytes = 0;
        for (const OutputFile& f : files) bytes += f.bytes.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    fs::remove_all(folder);
}
BENCHMARK(BM_GenerateAll)->Unit(benchmark::kMillisecond);

// Reference: copying the generated files (same names, same bytes) from one folder to another.
void BM_CopySameFiles(benchmark::State& state) {
    std::string error;
    const auto table = readTable(YX_UI_TABLE_DIR, error);
    if (!table) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto files = generate(*table);
    const fs::path from = freshFolder("from"), to = freshFolder("to");
    writeAll(from, files);
    size_t bytes = 0;
    for (const OutputFile& f : files) bytes += f.bytes.size();
    for (auto _ : state)
        for (const OutputFile& f : files)
            fs::copy_file(from / f.name, to / f.name, fs::copy_options::overwrite_existing);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    fs::remove_all(from);
    fs::remove_all(to);
}
BENCHMARK(BM_CopySameFiles)->Unit(benchmark::kMillisecond);

}  // namespace
