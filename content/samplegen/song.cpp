/*
 * Builds a synthetic song that is fully determined by its seed: first twelve samples in mixed WAV
 * formats and .zul, then placements on every track. One linear congruential state, `rnd`, feeds
 * both phases in a fixed order, so adding, removing or reordering any draw changes every sample
 * length and placement after it. The placements are sorted by start and then track at the end,
 * which is the order Song::placements promises.
 */
#include "content/samplegen/song.h"

#include <algorithm>

#include "content/samplegen/signals.h"
#include "content/samplegen/zul_writer.h"

namespace yx::samplegen {

namespace {

// 140 BPM gives 4 beats of 60/140 s each, about 1.714 s per bar; at 176400 bytes per second that
// is 176400 × 240 / 140 = 302400 bytes, a multiple of 4 so bar starts stay on frame boundaries.
constexpr int32_t kBarBytes = 302400;  // one bar at 140 BPM, 44.1 kHz stereo 16-bit
constexpr int32_t kHalfBar = kBarBytes / 2;
constexpr double kLevel = 1300.0;      // per sample: 48 tracks at half level stay below full scale

// Advances the state in place with the usual 32-bit LCG constants and returns the top 24 bits,
// because the low bits of a power-of-two LCG repeat with short periods.
uint32_t nextRandom(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

}  // namespace

Song makeSong(int tracks, int seconds, uint32_t seed) {
    Song song;
    // 176400 bytes per second is 44100 frames × 2 channels × 2 bytes, the output format the
    // placements are measured in.
    song.lengthBytes = seconds * 176400;
    uint32_t rnd = seed;
    const WavFormat forms[] = {{1, 16, 44100}, {2, 16, 44100}, {1, 8, 22050}, {1, 16, 11025},
                               {2, 8, 11025},  {1, 16, 22050}, {2, 16, 22050}};
    // Twelve samples: one-shots and loops of 0.1 to 0.8 s.
    for (int i = 0; i < 12; ++i) {
        // Samples 3, 7 and 11 are .zul; they are always mono 16-bit at 44100 Hz, because makeZul
        // takes mono samples at that rate.
        const bool zul = i % 4 == 3;
        const WavFormat f = zul ? WavFormat{1, 16, 44100} : forms[size_t(i) % std::size(forms)];
        // Gives 4410 to 34409 frames at 44100 Hz (0.1 to about 0.78 s), scaled to the format's
        // rate; at 22050 Hz a draw of 10000 gives (4410 + 10000) × 22050 / 44100 = 7205 frames.
        const size_t frames = size_t(4410 + (nextRandom(rnd) % 30000)) * size_t(f.rate) / 44100;
        Samples mono;
        switch (i % 3) {
            // Clicks at the first frame, a third, the middle and the last frame give checkable
            // positions after mixing.
            case 0: mono = clicks(frames, {0, frames / 3, frames / 2, frames - 1}, int16_t(kLevel)); break;
            case 1: mono = sine(frames, 110.0 * (1 + i), kLevel, f.rate); break;
            default: mono = noise(frames, kLevel, seed + uint32_t(i)); break;
        }
        SongSample s;
        s.zul = zul;
        s.format = f;
        s.name = "s";
        s.name += std::to_string(i);
        s.name += zul ? ".zul" : ".wav";
        if (zul) {
            s.bytes = makeZul(mono, s.name);
        } else {
            // Stereo WAVs take noise with a seed offset of 100 on the right channel, so the two
            // channels differ and differ from sample i's own noise.
            Samples data = f.channels == 2 ? interleave(mono, noise(frames, kLevel, seed + 100u + uint32_t(i))) : mono;
            s.bytes = makeWav(data, f);
        }
        song.samples.push_back(std::move(s));
    }
    const int pans[] = {128, 128, 128, 10, 250, 64, 192, 128, 100, 160};
    for (int t = 0; t < tracks; ++t) song.pans.push_back(pans[size_t(t) % std::size(pans)]);
    // Each track plays a sample every half bar or bar, offset by its own few frames.
    for (int t = 0; t < tracks; ++t) {
        // Tracks 0, 3, 6 … play once a bar; all other tracks play every half bar.
        const int32_t every = (t % 3 == 0) ? kBarBytes : kHalfBar;
        // The offset is 0 to 15996 bytes in steps of 4, so each start stays on a stereo 16-bit
        // frame.
        const int32_t offset = int32_t(nextRandom(rnd) % 4000) * 4;
        // A start is used only if a whole period still fits before the song's end. With one bar
        // and a 10-second song (1764000 bytes), starts from offset 0 end at 1512000.
        for (int32_t start = offset; start + every < song.lengthBytes; start += every) {
            // Each slot has a 1 in 4 chance of staying empty, and that check still uses up one
            // draw.
            if (nextRandom(rnd) % 4 == 0) continue;  // a rest
            SongPlacement p;
            p.track = t;
            p.sample = int(nextRandom(rnd) % song.samples.size());
            p.start = start;
            // Gives volumes from 160 to 256.
            p.volume = 160 + int32_t(nextRandom(rnd) % 97);
            switch (nextRandom(rnd) % 4) {
                case 0: p.length = 0; break;                                        // to the end
                case 1: p.length = int32_t(nextRandom(rnd) % 20000) * 4 + 4; break;  // cut short
                case 2: p.skip = int32_t(nextRandom(rnd) % 10000) * 4; break;       // skipped in
                default: p.length = 40000; p.skip = 4000; break;
            }
            song.placements.push_back(p);
        }
    }
    // Ties on start are broken by track number. Each track's starts strictly increase, so no two
    // placements share both start and track.
    std::stable_sort(song.placements.begin(), song.placements.end(), [](const SongPlacement& a, const SongPlacement& b) {
        return a.start != b.start ? a.start < b.start : a.track < b.track;
    });
    return song;
}

}  // namespace yx::samplegen
