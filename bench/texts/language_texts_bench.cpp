// Reads a generated language file of 1100 entries with values of about 3 KiB (lines of
// 60 to 90 characters, a quarter of the entries numbered through "r2inf", some split with
// "##") in both passes, and reads the same file's lines alone with the kit's line input.
// The ratio reported is the time of "r2inf" and both passes / the time of the lines alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/ui/text/language_texts.h"
#include "platform/kit/text_input.h"

namespace {

constexpr int kEntries = 1100;
constexpr size_t kValueBytes = 3 * 1024;

struct Files {
    std::string language, r2inf;
};

const Files& files() {
    static const Files f = [] {
        Files out;
        const char* const prefixes[] = {"M_", "S_", "A_", "H_", "DLG_", "P_"};
        for (int i = 0; i < kEntries; ++i) {
            const std::string key = std::string(prefixes[i % 6]) + "KEY" + std::to_string(i);
            out.language += key + "\r\n";
            size_t written = 0;
            for (int line = 0; written < kValueBytes; ++line) {
                std::string text = "  Line " + std::to_string(line) + " of entry " + std::to_string(i) + ": ";
                text.append(static_cast<size_t>(60 + (i + line) % 30) - std::min<size_t>(text.size(), 59), 'x');
                if (i % 40 == 0 && line == 1) text += "##";
                if (i % 40 == 0 && line == 2) text = "##" + text;
                written += text.size() + 2;
                out.language += text + "  \r\n";
            }
            if (i % 4 == 0 && i / 4 < 260) out.r2inf += "\"" + key + "\"," + std::to_string(1 + i / 4) + "\r\n";
        }
        return out;
    }();
    return f;
}

size_t readBothPasses(const Files& f) {
    yx::ui::text::TextTabelle table;
    yx::ui::text::LanguageFileReader reader(table);
    reader.readR2Inf(f.r2inf);
    reader.firstPass(f.language);
    reader.readR2Inf(f.r2inf);
    reader.secondPass(f.language, {});
    return static_cast<size_t>(table.keyCount()) + table.Slot(1).size();
}

size_t readLines(const Files& f) {
    yx::kit::TextInput in(f.language);
    std::string line;
    size_t total = 0;
    while (!in.atEnd() && in.lineInput(line).isOk()) total += line.size();
    return total;
}

void BM_BothPasses(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(readBothPasses(files()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(files().language.size()));
}
BENCHMARK(BM_BothPasses)->Unit(benchmark::kMillisecond);

void BM_LinesAlone(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(readLines(files()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(files().language.size()));
}
BENCHMARK(BM_LinesAlone)->Unit(benchmark::kMillisecond);

// Both timed back to back in one loop; the counter is the ratio of their times.
void BM_BothPassesRatio(benchmark::State& state) {
    double passes = 0, lines = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readBothPasses(files()));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readLines(files()));
        auto t2 = std::chrono::steady_clock::now();
        passes += std::chrono::duration<double>(t1 - t0).count();
        lines += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["passes_over_lines"] = lines > 0 ? passes / lines : 0;
}
BENCHMARK(BM_BothPassesRatio)->Unit(benchmark::kMillisecond);

}  // namespace
