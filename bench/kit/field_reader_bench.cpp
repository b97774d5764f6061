// Reads a generated 24600-row ini-style file (quoted names, numbers, a quoted field with
// commas) with the field reader, and with a plain getline + find(',') split over the same
// bytes. The plain split does not handle quotes, so it is the floor, not an equal rival;
// the ratio reported is field reader time / plain split time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "platform/kit/text_input.h"
#include "platform/kit/text_output.h"

namespace {

constexpr int kRows = 24600;

const std::string& fileBytes() {
    static const std::string bytes = [] {
        yx::kit::TextOutput out;
        for (int i = 0; i < kRows; ++i) {
            (void)out.writeRecord(
                {yx::kit::Variant("Element" + std::to_string(i)),
                 yx::kit::Variant(yx::kit::Long{i * 7 % 1024}), yx::kit::Variant(yx::kit::Long{i % 768}),
                 yx::kit::Variant("passive, active, rollover"), yx::kit::Variant(0.25 * (i % 400))});
        }
        return out.take();
    }();
    return bytes;
}

std::size_t readWithFieldReader(const std::string& bytes) {
    yx::kit::TextInput in(bytes);
    yx::kit::TextInput::Field f;
    std::size_t total = 0;
    while (in.readField(f)) total += f.text.size();
    return total;
}

std::size_t readWithPlainSplit(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string line;
    std::size_t total = 0;
    while (std::getline(in, line)) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = line.find(',', start);
            std::string field =
                line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            total += field.size();
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return total;
}

void BM_FieldReader(benchmark::State& state) {
    const std::string& bytes = fileBytes();
    for (auto _ : state) benchmark::DoNotOptimize(readWithFieldReader(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_FieldReader)->Unit(benchmark::kMillisecond);

void BM_PlainSplit(benchmark::State& state) {
    const std::string& bytes = fileBytes();
    for (auto _ : state) benchmark::DoNotOptimize(readWithPlainSplit(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainSplit)->Unit(benchmark::kMillisecond);

// Both readers timed back to back in one loop; the counter is the ratio of their times.
void BM_FieldReaderRatio(benchmark::State& state) {
    const std::string& bytes = fileBytes();
    double reader = 0;
    double plain = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readWithFieldReader(bytes));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readWithPlainSplit(bytes));
        auto t2 = std::chrono::steady_clock::now();
        reader += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["reader_over_plain"] = plain > 0 ? reader / plain : 0;
}
BENCHMARK(BM_FieldReaderRatio)->Unit(benchmark::kMillisecond);

}  // namespace
