// What the tempo and recording tests hear in the program's sound, measured from outside:
// tones made by sox, the WAV files the program writes read back, and the starts, ends and
// pitch of the tones in them found by a plain detector of their own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"

namespace yx::app::testing {

inline bool soxInstalled() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

// A sine of `seconds` at `hz`, 16-bit mono at `rate` and half full scale, made by sox at a
// Windows path; a name ending in ".raw" gets the bare samples. False when sox failed.
inline bool soxSine(const std::string& windowsPath, double seconds, double hz, int rate) {
    if (!sys::createFolderTree(sys::folderOf(windowsPath))) return false;
    const std::optional<std::string> native = sys::toNative(windowsPath);
    if (!native) return false;
    const bool raw = native->size() > 4 && native->compare(native->size() - 4, 4, ".raw") == 0;
    const std::string command = "sox -n -r " + std::to_string(rate) + " -c 1 -b 16 -e signed-integer " +
                                (raw ? "-t raw " : "") + "'" + *native + "' synth " + std::to_string(seconds) +
                                " sine " + std::to_string(hz) + " vol 0.5 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A 16-bit PCM WAV file's left channel (its only one when mono).
struct HeardSound {
    bool read = false;
    uint32_t rate = 0;
    std::vector<int16_t> left;
    double seconds() const { return rate ? double(left.size()) / rate : 0; }
};

inline HeardSound readWavLeft(const std::string& windowsPath) {
    HeardSound s;
    const auto bytes = sys::readWholeFile(windowsPath);
    if (!bytes) return s;
    const wav::HeaderInfo h = wav::readHeader(std::span<const uint8_t>(*bytes));
    if (h.status != wav::HeaderStatus::Ok || h.format.bitsPerSample != 16 || h.format.channels == 0) return s;
    const uint64_t end = std::min<uint64_t>(bytes->size(), h.dataOffset + h.dataSize);
    const size_t frame = size_t(2) * h.format.channels;
    for (uint64_t i = h.dataOffset; i + frame <= end; i += frame)
        s.left.push_back(static_cast<int16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8)));
    s.rate = h.format.sampleRate;
    s.read = true;
    return s;
}

// The tones of a sound: where each starts (the first sample reaching a quarter of the loudest
// after at least `quiet` samples below that) and ends (the last such sample before `quiet`
// samples below it).
struct Tone {
    size_t begin = 0, end = 0;
};

inline std::vector<Tone> tonesIn(const std::vector<int16_t>& x, size_t quiet) {
    int peak = 0;
    for (int16_t v : x) peak = std::max(peak, std::abs(int(v)));
    const int level = std::max(1, peak / 4);
    std::vector<Tone> tones;
    size_t below = quiet;  // the sound before the first sample counts as quiet
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::abs(int(x[i])) < level) {
            ++below;
            continue;
        }
        if (below >= quiet || tones.empty())
            tones.push_back({i, i});
        else
            tones.back().end = i;
        below = 0;
    }
    return tones;
}

// The frequency of the tone between `from` and `to` from its upward zero crossings, each
// placed between its two samples.
inline double toneFrequency(const std::vector<int16_t>& x, size_t from, size_t to, uint32_t rate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, x.size()); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double at = double(i - 1) + double(-x[i - 1]) / double(x[i] - x[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * double(rate) / (last - first) : 0;
}

inline double centsBetween(double hz, double reference) { return 1200 * std::log2(hz / reference); }

}  // namespace yx::app::testing
