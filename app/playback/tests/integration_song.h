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
inline std::vector<uint8_t> wav(uint32_t frames, int halbePeriode, int16_t pegel) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    const uint32_t daten = frames * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    u32(36 + daten);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(daten);
    for (uint32_t i = 0; i < frames; ++i) u16(uint16_t(((i / uint32_t(halbePeriode)) % 2) ? pegel : -pegel));
    return b;
}

constexpr int32_t kTakt = 302400;
constexpr int32_t kSongEnde = 7 * kTakt;

// A square tone of the given half period, at +-8000.
inline int16_t ton(int halb, uint32_t i) { return ((i / uint32_t(halb)) % 2) ? 8000 : -8000; }

struct Referenz {
    std::vector<int16_t> links, rechts;
};

// The whole song mixed by the engine's documented rules: WAV at half level, track gain
// v / 32767 x 1.33 (cubed above 1) x 65536 truncated, the event gain (256 here), the floor
// of the product / 65536 added with saturation; centre tracks copied right; pan 64 takes
// the right gain x 128 / 256.
inline Referenz referenz() {
    const size_t frames = size_t(kSongEnde) / 4;
    std::vector<int32_t> l(frames, 0), r(frames, 0);
    auto spurGain = [](int v) {
        double f = v / 32767.0 * 1.33;
        if (f > 1) f = f * f * f;
        return int64_t(f * 65536);
    };
    struct E {
        int halb, track;
        int32_t start, laenge, skip, pan, lautstaerke;
    };
    const E events[] = {{50, 0, 0, 529200, 75600, 128, 26214},
                        {80, 1, 302400, 604800, 0, 64, 16384},
                        {20, 1, 907200, 302400, 0, 64, 16384},
                        {20, 2, 1814400, 302400, 0, 128, 26214}};
    for (const E& e : events) {
        const int64_t g = spurGain(e.lautstaerke) * 256 / 256;
        const int64_t gr = e.pan == 64 ? g * 128 / 256 : g;
        const uint32_t skipFrames = uint32_t(((e.skip / 2) & ~15) / 2);  // the engine skips whole 16-byte steps
        for (int32_t j = 0; j < e.laenge / 4 && size_t(e.start / 4 + j) < frames; ++j) {
            const int64_t v = ton(e.halb, skipFrames + uint32_t(j)) / 2;
            const size_t f = size_t(e.start / 4 + j);
            l[f] = std::clamp<int32_t>(l[f] + int32_t(std::floor(double(v * g) / 65536)), -32768, 32767);
            r[f] = std::clamp<int32_t>(r[f] + int32_t(std::floor(double(v * gr) / 65536)), -32768, 32767);
        }
    }
    return {std::vector<int16_t>(l.begin(), l.end()), std::vector<int16_t>(r.begin(), r.end())};
}

// Compares captured stereo bytes with reference frames [von, von + n).
inline void vergleichen(const std::vector<uint8_t>& bytes, size_t abByte, const Referenz& ref, size_t von, size_t n,
                 const char* was) {
    ASSERT_GE(bytes.size(), abByte + n * 4) << was;
    const auto* pcm = reinterpret_cast<const int16_t*>(bytes.data() + abByte);
    int falsch = 0;
    for (size_t f = 0; f < n && falsch < 5; ++f) {
        if (pcm[2 * f] != ref.links[von + f] || pcm[2 * f + 1] != ref.rechts[von + f]) {
            ADD_FAILURE() << was << " frame " << von + f << ": (" << pcm[2 * f] << ", " << pcm[2 * f + 1]
                          << ") reference (" << ref.links[von + f] << ", " << ref.rechts[von + f] << ")";
            ++falsch;
        }
    }
}

// Writes the samples as own files under "c:\\waves\\" and lays out the song.
inline void liedAnlegen(song::SongContext& song) {
    std::filesystem::create_directories(sys::toNative("c:\\").value_or("") + "/waves");
    const struct {
        int n, takte, halb;
    } samples[] = {{10200, 2, 50}, {10201, 3, 80}, {10202, 1, 20}};
    for (const auto& s : samples) {
        const std::string pfad = "c:\\waves\\t" + std::to_string(s.n) + ".wav";
        const auto bytes = wav(uint32_t(s.takte) * kTakt / 4, s.halb, 8000);
        EXPECT_TRUE(sys::writeFileAtomic(pfad, bytes.data(), bytes.size()));
        song.Bib.Takte[size_t(s.n)] = s.takte;
        song.Bib.Pfad[size_t(s.n)] = pfad;
        song.Bib.setZustand(s.n, 99);
    }
    song.Kopf.Pan[1] = 64;
    song.Kopf.Lautstaerke[0] = 26214;
    song.Kopf.Lautstaerke[1] = 16384;
    song.Kopf.Lautstaerke[2] = 26214;
    auto platz = [&](int t, int pos, int n, int links) {
        auto& s = song.Spuren[size_t(t)];
        auto& p = s.Slots[size_t(s.Anzahl++)];
        p.Pos = pos;
        p.SampleNr = int16_t(n);
        p.Links = links;
    };
    platz(0, 0, 10200, 32);  // trimmed
    platz(1, 128, 10201, 0);  // cut by the next
    platz(1, 384, 10202, 0);
    platz(2, 768, 10202, 0);  // starts after bar 5; the song ends at bar 7
}

}  // namespace yx::playback::test
