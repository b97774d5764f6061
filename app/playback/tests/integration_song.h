// The song the player integration tests play: three tracks of own WAV files (a trimmed
// placement, one cut by the next, one after bar 5) and its reference mix computed from the
// engine's documented mixing rules.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/song/song_model.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::playback::test {

// Mono 16-bit 44100 Hz WAV of `frames` frames of a square tone of the given half period.
inline std::vector<uint8_t> wav(uint32_t frames, int halfPeriod, int16_t levelValue) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    const uint32_t dataBytes = frames * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    u32(36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) u16(uint16_t(((i / uint32_t(halfPeriod)) % 2) ? levelValue : -levelValue));
    return b;
}

constexpr int32_t kBar = 302400;
constexpr int32_t kSongEnd = 7 * kBar;

// A square tone of the given half period, at +-8000.
inline int16_t soundSvc(int halfway, uint32_t i) { return ((i / uint32_t(halfway)) % 2) ? 8000 : -8000; }

struct Reference {
    std::vector<int16_t> leftCh, rightCh;
};

// The whole song mixed by the engine's documented rules: WAV at half level, track gain
// v / 32767 x 1.33 (cubed above 1) x 65536 truncated, the event gain (256 here), the floor
// of the product / 65536 added with saturation; centre tracks copied right; pan 64 takes
// the right gain x 128 / 256.
inline Reference expected() {
    const size_t frames = size_t(kSongEnd) / 4;
    std::vector<int32_t> l(frames, 0), r(frames, 0);
    auto trackGain = [](int v) {
        double f = v / 32767.0 * 1.33;
        if (f > 1) f = f * f * f;
        return int64_t(f * 65536);
    };
    struct E {
        int halfway, track;
        int32_t start, len, skip, pan, volume;
    };
    const E events[] = {{50, 0, 0, 529200, 75600, 128, 26214},
                        {80, 1, 302400, 604800, 0, 64, 16384},
                        {20, 1, 907200, 302400, 0, 64, 16384},
                        {20, 2, 1814400, 302400, 0, 128, 26214}};
    for (const E& e : events) {
        const int64_t g = trackGain(e.volume) * 256 / 256;
        const int64_t gr = e.pan == 64 ? g * 128 / 256 : g;
        const uint32_t skipFrames = uint32_t(((e.skip / 2) & ~15) / 2);  // the engine skips whole 16-byte steps
        for (int32_t j = 0; j < e.len / 4 && size_t(e.start / 4 + j) < frames; ++j) {
            const int64_t v = soundSvc(e.halfway, skipFrames + uint32_t(j)) / 2;
            const size_t f = size_t(e.start / 4 + j);
            l[f] = std::clamp<int32_t>(l[f] + int32_t(std::floor(double(v * g) / 65536)), -32768, 32767);
            r[f] = std::clamp<int32_t>(r[f] + int32_t(std::floor(double(v * gr) / 65536)), -32768, 32767);
        }
    }
    return {std::vector<int16_t>(l.begin(), l.end()), std::vector<int16_t>(r.begin(), r.end())};
}

// Compares captured stereo bytes with reference frames [von, von + n).
inline void compare(const std::vector<uint8_t>& bytes, size_t abByte, const Reference& ref, size_t von, size_t n,
                 const char* was) {
    ASSERT_GE(bytes.size(), abByte + n * 4) << was;
    const auto* pcm = reinterpret_cast<const int16_t*>(bytes.data() + abByte);
    int wrong = 0;
    for (size_t f = 0; f < n && wrong < 5; ++f) {
        if (pcm[2 * f] != ref.leftCh[von + f] || pcm[2 * f + 1] != ref.rightCh[von + f]) {
            ADD_FAILURE() << was << " frame " << von + f << ": (" << pcm[2 * f] << ", " << pcm[2 * f + 1]
                          << ") reference (" << ref.leftCh[von + f] << ", " << ref.rightCh[von + f] << ")";
            ++wrong;
        }
    }
}

// Writes the samples as own files under "c:\\waves\\" and lays out the song.
inline void createSong(song::SongContext& song) {
    std::filesystem::create_directories(sys::toNative("c:\\").value_or("") + "/waves");
    const struct {
        int n, bars, halfway;
    } samples[] = {{10200, 2, 50}, {10201, 3, 80}, {10202, 1, 20}};
    for (const auto& s : samples) {
        const std::string pfad = "c:\\waves\\t" + std::to_string(s.n) + ".wav";
        const auto bytes = wav(uint32_t(s.bars) * kBar / 4, s.halfway, 8000);
        EXPECT_TRUE(sys::writeFileAtomic(pfad, bytes.data(), bytes.size()));
        song.library.Takte[size_t(s.n)] = s.bars;
        song.library.Pfad[size_t(s.n)] = pfad;
        song.library.setLibraryState(s.n, 99);
    }
    song.Header.Pan[1] = 64;
    song.Header.Lautstaerke[0] = 26214;
    song.Header.Lautstaerke[1] = 16384;
    song.Header.Lautstaerke[2] = 26214;
    auto space = [&](int t, int pos, int n, int leftCh) {
        auto& s = song.Spuren[size_t(t)];
        auto& p = s.Slots[size_t(s.Anzahl++)];
        p.Pos = pos;
        p.SampleNr = int16_t(n);
        p.Links = leftCh;
    };
    space(0, 0, 10200, 32);  // trimmed
    space(1, 128, 10201, 0);  // cut by the next
    space(1, 384, 10202, 0);
    space(2, 768, 10202, 0);  // starts after bar 5; the song ends at bar 7
}

}  // namespace yx::playback::test
