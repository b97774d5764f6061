// Music for the stretch benchmark, and the yardsticks it is judged by.
//
// The song is arranged from the demo library's own loops (a beat, bass, keys, a lead line and
// strings, rendered by the library's synthesis) in sections that add and drop parts, about
// three minutes at 120 BPM. The same loops rendered at 120 / f BPM are the ideal stretch by f:
// the same notes and hits, every one at its place in the longer song, every sound at its own
// pitch and with its own attack. A stretcher's output is judged against that ideal by a
// frame-wise spectral distance and by the drum hits it keeps.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "content/samples/catalogue.h"
#include "content/samples/recipes.h"
#include "content/samples/synth.h"
#include "engine/stretch/tests/signals.h"
#include "engine/stretch/tests/spectrum.h"

namespace yx::stretch::bench {

using test::Samples;

constexpr int kSongBpm = 120;

// The parts, and the bars of each section with the parts that play in it.
enum Part { kBeat, kBass, kKeys, kLead, kStrings, kPartCount };
struct Section {
    int bars;
    unsigned parts;  // bit p: part p plays
};
constexpr unsigned bit(Part p) { return 1u << p; }
constexpr Section kSections[] = {
    {8, bit(kBeat)},
    {8, bit(kBeat) | bit(kBass)},
    {16, bit(kBeat) | bit(kBass) | bit(kKeys)},
    {16, bit(kBeat) | bit(kBass) | bit(kKeys) | bit(kLead)},
    {8, bit(kKeys) | bit(kStrings)},
    {16, bit(kBeat) | bit(kBass) | bit(kKeys) | bit(kLead) | bit(kStrings)},
    {8, bit(kBeat) | bit(kBass) | bit(kLead)},
    {8, bit(kBeat) | bit(kBass) | bit(kKeys) | bit(kStrings)},
};

// One loop of each part, in Part order, from the 120 BPM catalogue: the first that loops, of
// the A minor family where the part has families. Empty when a part is missing.
inline std::vector<demo::Entry> songParts() {
    const auto catalogue = demo::buildCatalogue({kSongBpm});
    const demo::Recipe wanted[kPartCount] = {demo::Recipe::Beat, demo::Recipe::Bass, demo::Recipe::Keys,
                                             demo::Recipe::Sequence, demo::Recipe::Strings};
    std::vector<demo::Entry> parts;
    for (const demo::Recipe r : wanted) {
        const demo::Entry* pick = nullptr;
        for (const demo::Entry& e : catalogue) {
            if (e.recipe != r || e.oneShot || e.bars > 4) continue;
            if (!pick || (pick->family != demo::Family::Am && e.family == demo::Family::Am)) pick = &e;
            if (pick->family == demo::Family::Am) break;
        }
        if (!pick) return {};  // the catalogue lacks a part: no song
        parts.push_back(*pick);
    }
    return parts;
}

struct Song {
    Samples mix;    // every part
    Samples beat;   // the drum part alone: where its hits are
    std::string parts;  // the loops' keys
};

// The song with every loop rendered at `bpm` (the song's own tempo, or the tempo of an ideal
// stretch). Each loop repeats from the song's start, so its phase runs on across sections.
inline Song songAt(const std::vector<demo::Entry>& parts, int bpm) {
    const demo::Frame frame = demo::frameForTempo(bpm);
    int bars = 0;
    for (const Section& s : kSections) bars += s.bars;
    const size_t n = static_cast<size_t>(bars) * frame.samplesPerBar;
    std::vector<float> mix(n, 0.0f), beat(n, 0.0f);
    Song song;
    for (size_t p = 0; p < parts.size(); ++p) {
        const std::vector<int16_t> loop = demo::renderEntry(parts[p], frame);
        song.parts += (p ? " " : "") + parts[p].key;
        if (loop.empty()) continue;
        size_t at = 0;
        for (const Section& s : kSections) {
            const size_t end = at + static_cast<size_t>(s.bars) * frame.samplesPerBar;
            if (s.parts >> p & 1u) {
                for (size_t i = at; i < end; ++i) {
                    const float v = 0.5f * loop[i % loop.size()];
                    mix[i] += v;
                    if (parts[p].recipe == demo::Recipe::Beat) beat[i] += v;
                }
            }
            at = end;
        }
    }
    song.mix.resize(n);
    song.beat.resize(n);
    for (size_t i = 0; i < n; ++i) {
        song.mix[i] = test::clip16(mix[i]);
        song.beat[i] = test::clip16(beat[i]);
    }
    return song;
}

// ---- the yardsticks -------------------------------------------------------------------------

// Short-time magnitudes in `bands` log-spaced bands from 50 Hz to 16 kHz: one row per hop.
inline std::vector<std::vector<double>> bandFrames(const Samples& x, size_t size, size_t hop, int bands,
                                                   size_t count) {
    std::vector<std::vector<double>> rows;
    std::vector<std::complex<double>> f(size);
    std::vector<double> window(size);
    for (size_t i = 0; i < size; ++i) window[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(size));
    std::vector<int> bandOf(size / 2, -1);
    for (size_t k = 1; k < size / 2; ++k) {
        const double hz = double(k) * 44100.0 / double(size);
        if (hz < 50.0 || hz >= 16000.0) continue;
        bandOf[k] = std::min(bands - 1, int(double(bands) * std::log(hz / 50.0) / std::log(16000.0 / 50.0)));
    }
    for (size_t r = 0; r < count; ++r) {
        const size_t from = r * hop;
        for (size_t i = 0; i < size; ++i) f[i] = from + i < x.size() ? double(x[from + i]) * window[i] : 0.0;
        test::fft(f);
        std::vector<double> row(static_cast<size_t>(bands), 0.0);
        for (size_t k = 1; k < size / 2; ++k)
            if (bandOf[k] >= 0) row[size_t(bandOf[k])] += std::norm(f[k]);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Onset strength per hop of 256 samples: the rise of the log band energies from one frame to
// the next, summed over the bands.
inline std::vector<double> onsetStrength(const Samples& x, size_t count) {
    const auto rows = bandFrames(x, 1024, 256, 24, count);
    std::vector<double> s(count, 0.0);
    for (size_t r = 1; r < count; ++r)
        for (size_t b = 0; b < rows[r].size(); ++b)
            s[r] += std::max(0.0, std::log10(1.0 + rows[r][b] * 1e-6) - std::log10(1.0 + rows[r - 1][b] * 1e-6));
    return s;
}

constexpr size_t kOnsetHop = 256;

// The song's drum hits, in hops of kOnsetHop samples: peaks of the drum part's own onset
// strength above a tenth of its largest, each the largest within 40 ms.
inline std::vector<size_t> songHits(const Song& song) {
    const size_t count = song.beat.size() / kOnsetHop;
    const auto beat = onsetStrength(song.beat, count);
    const double top = count ? *std::max_element(beat.begin(), beat.end()) : 0.0;
    constexpr int kNear = 7;  // 40 ms in hops
    std::vector<size_t> hits;
    for (size_t h0 = 1; h0 + 1 < count; ++h0) {
        if (beat[h0] < 0.1 * top) continue;
        bool peak = true;
        for (int d = -kNear; d <= kNear && peak; ++d) {
            const long j = long(h0) + d;
            if (d != 0 && j >= 0 && size_t(j) < count &&
                (beat[size_t(j)] > beat[h0] || (beat[size_t(j)] == beat[h0] && d < 0)))
                peak = false;
        }
        if (peak) hits.push_back(h0);
    }
    return hits;
}

// Onsets found in a sound by spectral flux, the common detector: log magnitudes
// (log(1 + 1000 |X|) of a Hann-windowed 1024-sample frame every kOnsetHop samples), the rise of
// each bin from the frame before summed where it is positive, normalised to zero mean and unit
// deviation; an onset is a frame whose flux is the largest within 3 frames on each side and
// above the mean of the 9 frames before it to the 3 after by kFluxDelta. Sample positions.
constexpr double kFluxDelta = 0.3;
inline std::vector<int64_t> fluxOnsets(const Samples& x) {
    constexpr size_t kSize = 1024;
    constexpr int kWide = 3, kBack = 9;
    const size_t count = x.size() >= kSize ? (x.size() - kSize) / kOnsetHop : 0;
    std::vector<double> window(kSize), flux(count, 0.0), last(kSize / 2 + 1, 0.0);
    for (size_t i = 0; i < kSize; ++i) window[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(kSize));
    std::vector<std::complex<double>> frame(kSize);
    for (size_t r = 0; r < count; ++r) {
        for (size_t i = 0; i < kSize; ++i) frame[i] = double(x[r * kOnsetHop + i]) / 32768.0 * window[i];
        test::fft(frame);
        double rise = 0.0;
        for (size_t k = 0; k <= kSize / 2; ++k) {
            const double level = std::log1p(1000.0 * std::abs(frame[k]));
            if (r > 0) rise += std::max(0.0, level - last[k]);
            last[k] = level;
        }
        flux[r] = rise;
    }
    std::vector<int64_t> onsets;
    if (count < 2) return onsets;
    double mean = 0.0, square = 0.0;
    for (double v : flux) mean += v;
    mean /= double(count);
    for (double v : flux) square += (v - mean) * (v - mean);
    const double deviation = std::sqrt(square / double(count));
    if (deviation <= 0.0) return onsets;
    for (double& v : flux) v = (v - mean) / deviation;
    for (size_t r = kWide * kWide; r + kWide < count; ++r) {
        double top = flux[r], around = 0.0;
        for (size_t j = r - kWide; j <= r + kWide; ++j) top = std::max(top, flux[j]);
        if (flux[r] < top) continue;
        for (size_t j = r - kBack; j <= r + kWide; ++j) around += flux[j];
        if (flux[r] < around / double(kBack + kWide + 1) + kFluxDelta) continue;
        if (!onsets.empty() && int64_t(r * kOnsetHop) - onsets.back() < int64_t(3 * kOnsetHop)) continue;
        onsets.push_back(int64_t(r * kOnsetHop));
    }
    return onsets;
}

struct OnsetCount {
    int missed = 0;
    int shiftMs = 0;
    std::vector<double> missedAt;  // seconds in the stretched sound
};

// A yardstick that does not need the ideal: the song's hits at f times their place, each kept
// when the detector finds an onset in the sound within 30 ms of it, after the shift within
// 150 ms that keeps most (the smallest such shift).
inline OnsetCount onsetsKept(const Samples& x, const std::vector<size_t>& hits, double f) {
    const auto onsets = fluxOnsets(x);
    constexpr int64_t kWithin = 1323;  // 30 ms
    constexpr int kShiftHops = 25;     // 150 ms
    auto kept = [&](int64_t target) {
        const auto at = std::lower_bound(onsets.begin(), onsets.end(), target - kWithin);
        return at != onsets.end() && *at <= target + kWithin;
    };
    auto targetOf = [&](size_t h, int shift) {
        return int64_t(std::llround(double(h * kOnsetHop) * f)) + int64_t(shift) * int64_t(kOnsetHop);
    };
    int bestShift = 0, bestKept = -1;
    for (int step = 0; step <= 2 * kShiftHops; ++step) {
        const int shift = (step % 2 ? 1 : -1) * ((step + 1) / 2);  // 0, 1, -1, 2, -2, ...
        int n = 0;
        for (size_t h : hits) n += kept(targetOf(h, shift));
        if (n > bestKept) bestKept = n, bestShift = shift;
    }
    OnsetCount c;
    c.shiftMs = int(std::lround(1000.0 * bestShift * double(kOnsetHop) / 44100.0));
    for (size_t h : hits) {
        if (kept(targetOf(h, bestShift))) continue;
        ++c.missed;
        c.missedAt.push_back(double(targetOf(h, bestShift)) / 44100.0);
    }
    return c;
}

struct MusicQuality {
    double spectralDistanceDb = 0.0;  // mean over frames of the RMS band level difference
    int hits = 0;                     // drum hits of the ideal
    int missed = 0;                   // ... that the stretch does not keep
    double lengthErrorPct = 0.0;
    int offsetMs = 0;                 // the shift that lines the stretch up with the ideal
    std::vector<double> missedAt;     // the missed hits' places in the ideal, in seconds
};

// The stretch is lined up with the ideal first (the shift, within 150 ms, that matches their
// onset strengths best: a stretcher may delay its output). The hits are those of the song's
// own drum part, at f times their time in the ideal; one is kept when the stretch rises within
// 40 ms of it at least half as sharply as the ideal mix does.
inline MusicQuality judge(const Samples& out, const Song& ideal, const Song& song, double f) {
    MusicQuality q;
    const size_t n = ideal.mix.size();
    q.lengthErrorPct = 100.0 * (double(out.size()) - double(n)) / double(n);
    constexpr size_t kHop = kOnsetHop;
    const size_t count = n / kHop;
    const auto want = onsetStrength(ideal.mix, count);
    const auto have = onsetStrength(out, count + 32);
    int shift = 0;
    double best = -1.0;
    for (int d = -25; d <= 25; ++d) {
        double sum = 0.0;
        for (size_t r = 30; r + 30 < count; ++r) sum += want[r] * have[size_t(int(r) + d)];
        if (sum > best) best = sum, shift = d;
    }
    q.offsetMs = int(std::lround(1000.0 * shift * double(kHop) / 44100.0));
    constexpr int kNear = 7;  // 40 ms in hops
    for (const size_t h0 : songHits(song)) {
        const size_t r = size_t(std::lround(double(h0) * f));
        ++q.hits;
        double w = 0.0, h = 0.0;
        for (int d = -kNear; d <= kNear; ++d) {
            const long j = long(r) + d;
            if (j < 0 || size_t(j) >= count) continue;
            w = std::max(w, want[size_t(j)]);
            const long k = j + shift;
            if (k >= 0 && size_t(k) < have.size()) h = std::max(h, have[size_t(k)]);
        }
        if (h < 0.5 * w) {
            ++q.missed;
            q.missedAt.push_back(double(r * kHop) / 44100.0);
        }
    }
    // Spectral distance, frames of 2048 with hop 1024, lined up by the shift.
    constexpr size_t kFrame = 2048, kStep = 1024;
    const size_t frames = n / kStep - 2;
    Samples shifted(n, 0);
    const long offset = long(shift) * long(kHop);
    for (size_t i = 0; i < n; ++i) {
        const long j = long(i) + offset;
        if (j >= 0 && size_t(j) < out.size()) shifted[i] = out[size_t(j)];
    }
    const auto a = bandFrames(ideal.mix, kFrame, kStep, 40, frames);
    const auto b = bandFrames(shifted, kFrame, kStep, 40, frames);
    double sum = 0.0;
    int used = 0;
    for (size_t r = 0; r < frames; ++r) {
        double e = 0.0;
        for (double v : a[r]) e += v;
        if (e <= 0.0) continue;
        const double floor = e * 1e-6;  // bands 60 dB under the frame's whole energy count as that
        double d2 = 0.0;
        for (size_t k = 0; k < a[r].size(); ++k) {
            const double d = 10.0 * std::log10((a[r][k] + floor) / (b[r][k] + floor));
            d2 += d * d;
        }
        sum += std::sqrt(d2 / double(a[r].size()));
        ++used;
    }
    q.spectralDistanceDb = used ? sum / used : 0.0;
    return q;
}

}  // namespace yx::stretch::bench
