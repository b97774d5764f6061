// The file stretch job behind the engine's Stretcher export: one mono 16-bit WAV file in,
// one WAV file out that lasts f times as long at the same pitch (factor mode), or 16/15 as
// long with a supplied period table or by plain resampling (table mode).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace yx::stretch {

// What the header parse finds in an input file.
struct WavInput {
    int64_t dataOffset = 0;  // first sample, from the file start
    int64_t length = 0;      // L, bytes of sample data (even, held to the file)
    int32_t rate = 44100;
    bool dataChunkFound = false;
};

// Parses a WAV file's bytes. nullopt when it is not a mono 16-bit PCM file the job takes.
// Without a "data" chunk in the first 200 bytes the samples start after the format chunk and
// run to the end of the file (or the RIFF size, whichever is shorter).
std::optional<WavInput> parseWavInput(const uint8_t* file, size_t size);

// The period table stored after the sample data ("LIST"/"INFO"/"ICMT" text starting
// "Yaxo"), when there is one that fits inside the file.
std::optional<std::vector<int16_t>> storedPeriodTable(const uint8_t* file, size_t size, const WavInput& in);

// Table mode: a table file named "h?l" or "h?d" (any case; only the name after the last
// separator counts) asks for plain resampling instead of a table.
bool namesPlainResampling(std::string_view tableFile);

// out[i] for i < count: linear interpolation stepping 15/16 of a sample per output sample.
void resampleBy16To15(const int16_t* x, int32_t n, int16_t* out, int64_t count);

// Output data length M for L bytes at factor f: trunc(L x f + 0.5) cut to an even number.
// nullopt when it does not fit a WAV file.
std::optional<int64_t> outputLength(int64_t length, float f, int64_t dataOffset);

// Runs one whole job. 0 when the output was written, -1 on any failure. Calls are
// serialised. Never throws.
int runStretchJob(const char* srcWav, const char* dstWav, float factor, const char* tableFile);

// What the last job did, for tests: whether it analysed the sample and whether it marked
// attacks.
struct JobReport {
    bool analysed = false;
    bool resampled = false;
    int32_t markShare = -2;  // result of the marking check; -2 when not run
    size_t tableEntries = 0;
    std::vector<int16_t> table;  // the period table the synthesis used
    std::vector<int32_t> attacks;  // the attacks it placed at their stretched places
};
JobReport lastJobReport();

}  // namespace yx::stretch
