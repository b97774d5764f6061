// Test support for the renderer: an engine on the fake platform driven by hand (the engine
// thread's pass and RTimer on the test's thread), and a plain reference mixer written from
// the mixing formulas, one frame at a time, used as the oracle.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/samplegen/container.h"
#include "content/samplegen/signals.h"
#include "content/samplegen/wav_writer.h"
#include "content/samplegen/zul_writer.h"
#include "engine/codec/zul_codec.h"
#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/render/tests/inert_render_seams.h"
#include "engine/tests/fake_platform.h"
#include "engine/voices/voices.h"

namespace yx::engine::testing {

// ---------------------------------------------------------------- reference decoding

// A sample as the mixer plays it: one value per output frame, and the frame counts at which
// a mixing step may stop (after each source frame, or after each code of a .zul stream).
struct Played {
    std::vector<int16_t> values;
    std::vector<size_t> stops;
};

inline Played playedWav(const std::vector<uint8_t>& data, int channels, int bits, int32_t rate) {
    Played p;
    const int rep = rate == 11025 ? 4 : rate == 22050 ? 2 : 1;
    const size_t frameBytes = size_t(bits / 8 * channels);
    for (size_t i = 0; i + frameBytes <= data.size(); i += frameBytes) {
        int32_t v = bits == 8 ? (int32_t(data[i]) - 128) * 128 : int16_t(uint16_t(data[i] | data[i + 1] << 8)) >> 1;
        for (int k = 0; k < rep; ++k) p.values.push_back(int16_t(v));
        p.stops.push_back(p.values.size());
    }
    return p;
}

// The sample data of a WAV image made by the sample generator.
inline std::vector<uint8_t> wavData(const std::vector<uint8_t>& image, const samplegen::WavOddities& odd = {}) {
    const size_t off = samplegen::wavDataOffset(odd);
    return std::vector<uint8_t>(image.begin() + long(off), image.end());
}

// The .zul decoder written from the format: dictionary words hold doubled deltas, an entry
// plays at most 11 words, a cut code ends the stream. The dictionary carries across the
// samples of one track.
struct RefDictionary {
    std::array<uint16_t, 4050> words{};
    RefDictionary() {
        for (size_t w = 0; w < words.size(); w += 8) words[w] = 0xFFFF;
        for (size_t w = 0; w < 5; ++w) words[w] = 0;
        words[5] = 0xFFFF;
    }
};

inline Played playedZul(const std::vector<uint8_t>& image, RefDictionary& dict) {
    Played p;
    ZulHeader h;
    if (!zulParseHeader(image, h)) return p;
    const ZulDeltaTable& d = zulDeltaTable();
    uint16_t value = uint16_t(h.first * 2);
    p.values.push_back(int16_t(value));
    p.stops.push_back(1);
    auto play = [&](int entry) {
        for (int i = 0; i < 11 && dict.words[size_t(entry) * 8 + size_t(i)] != 0xFFFF; ++i) {
            value = uint16_t(value + dict.words[size_t(entry) * 8 + size_t(i)]);
            p.values.push_back(int16_t(value));
        }
    };
    size_t pos = h.codeOffset;
    while (pos < image.size()) {
        const uint8_t c = image[pos];
        if (c < 244) {
            play(c);
            pos += 1;
        } else if (c == 255) {
            if (pos + 2 > image.size()) break;
            value = uint16_t(value + uint16_t(d[image[pos + 1]] * 2));
            p.values.push_back(int16_t(value));
            pos += 2;
        } else {
            const size_t n = size_t(c) - 243;
            if (pos + 2 + n > image.size()) break;
            const size_t e = image[pos + 1];
            for (size_t i = 0; i < n; ++i) dict.words[e * 8 + i] = uint16_t(d[image[pos + 2 + i]] * 2);
            dict.words[e * 8 + n] = 0xFFFF;
            play(int(e));
            pos += 2 + n;
        }
        if (p.stops.back() != p.values.size()) p.stops.push_back(p.values.size());
    }
    return p;
}

// ---------------------------------------------------------------- reference mixing

struct RefEvent {
    int32_t start = 0;       // output bytes
    int32_t length = 0;      // output bytes; below 1 = to the end
    int32_t zulSkip = 0;     // output bytes decoded away before the start (.zul)
    Played played;
    int32_t gain = 65536;
    int32_t volume = 256;
    int pan = 0;
};

inline int32_t refContribution(int32_t v, int32_t g) {
    const int64_t p = int64_t(v) * g;
    if (p > INT32_MAX) return 32767;
    if (p < INT32_MIN) return -32768;
    return int32_t(p) >> 16;
}

inline int16_t refSat(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

// Frames of an event that the mixer plays: up to the first stop at or after the length.
inline std::vector<int16_t> eventFrames(const RefEvent& ev) {
    size_t from = 0;
    if (ev.zulSkip > 0) {
        const size_t want = size_t(ev.zulSkip + 3) / 4;
        from = ev.played.values.size();
        for (size_t s : ev.played.stops) {
            if (s >= want) {
                from = s;
                break;
            }
        }
    }
    size_t to = ev.played.values.size();
    if (ev.length > 0) {
        const size_t want = from + size_t(ev.length + 3) / 4;
        for (size_t s : ev.played.stops) {
            if (s >= want) {
                to = s;
                break;
            }
        }
    }
    if (from >= to) return {};
    return std::vector<int16_t>(ev.played.values.begin() + long(from), ev.played.values.begin() + long(to));
}

// Stereo frames [0, frames) of the mix: centre tracks into the left channel, copied into the
// right one, then the panned tracks into their channels.
struct RefMix {
    std::vector<int16_t> left, right;
};

inline RefMix referenceMix(const std::vector<RefEvent>& events, size_t frames) {
    RefMix m;
    m.left.assign(frames, 0);
    m.right.assign(frames, 0);
    auto add = [&](std::vector<int16_t>& ch, size_t f, int32_t c) { ch[f] = refSat(ch[f] + c); };
    auto gainOf = [](const RefEvent& ev) {
        return int32_t(std::clamp<int64_t>(int64_t(ev.gain) * ev.volume / 256, INT32_MIN, INT32_MAX));
    };
    for (const RefEvent& ev : events) {
        if (ev.pan != 0) continue;
        const std::vector<int16_t> v = eventFrames(ev);
        const int32_t g = gainOf(ev);
        for (size_t j = 0; j < v.size(); ++j) {
            const size_t f = size_t(ev.start / 4) + j;
            if (f < frames) add(m.left, f, refContribution(v[j], g));
        }
    }
    m.right = m.left;
    for (const RefEvent& ev : events) {
        if (ev.pan == 0) continue;
        const std::vector<int16_t> v = eventFrames(ev);
        const int32_t g = gainOf(ev);
        int32_t gl = 0, gr = 0;
        bool toLeft = false, toRight = false;
        if (ev.pan == 1) {
            gl = g;
            toLeft = true;
        } else if (ev.pan == 2) {
            gr = g;
            toRight = true;
        } else {
            const int32_t L = ev.pan < 128 ? 256 : 2 * (256 - ev.pan);
            const int32_t R = ev.pan < 128 ? 2 * ev.pan : 256;
            gl = int32_t(int64_t(g) * L / 256);
            gr = int32_t(int64_t(g) * R / 256);
            toLeft = toRight = true;
        }
        for (size_t j = 0; j < v.size(); ++j) {
            const size_t f = size_t(ev.start / 4) + j;
            if (f >= frames) continue;
            if (toLeft) add(m.left, f, refContribution(v[j], gl));
            if (toRight) add(m.right, f, refContribution(v[j], gr));
        }
    }
    return m;
}

// ---------------------------------------------------------------- the engine under test

class RenderTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (engine) engine->end();
    }

    // An engine with the given type codes, initialised without its thread.
    void boot(const std::vector<int32_t>& typeCodes = {}) {
        engine = std::make_unique<Engine>(platform);
        for (int32_t c : typeCodes) engine->typ(c);
        engine->init(0, false);
        ASSERT_TRUE(engine->initialised());
        // No drum machine or recorder unless the test wants the real ones: the tests that
        // need them install fakes.
        if (!realDrumsAndRecorder) engine->renderer().seams() = renderSeamsWithoutDrumsOrRecorder();
    }

    Renderer& r() { return engine->renderer(); }
    int32_t ringSize() const { return engine->sizes().ringSize(); }
    const int16_t* ring() const { return reinterpret_cast<const int16_t*>(engine->buffers().ring()); }
    int16_t leftAt(size_t frame) const { return ring()[(frame % size_t(ringSize() / 4)) * 2]; }
    int16_t rightAt(size_t frame) const { return ring()[(frame % size_t(ringSize() / 4)) * 2 + 1]; }

    // AStart handed over and taken by one pass of the engine thread.
    void startTransport(int32_t limit = 100000000) {
        engine->start(limit);
        engine->runPass();
    }
    // One pass of the engine thread and one render step.
    void step() {
        engine->runPass();
        r().timer();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // Steps until the ring is primed, then feeds the play position in steps until it
    // reaches `until` (bytes), rendering in between.
    void playTo(int32_t until, int32_t stride = 44100) {
        for (int i = 0; i < 400 && !r().playing(); ++i) step();
        ASSERT_TRUE(r().playing());
        for (int32_t p = 0; p <= until; p += stride) {
            r().effectWord("SetPlayTime", p);
            steps(12);
        }
    }

    bool realDrumsAndRecorder = false;  // boot keeps the engine's own drum machine and recorder
    int16_t stateWav = 0;  // a library row's state (inside the container)
    int16_t stateFile = kStandaloneState;

    FakePlatform platform;
    std::unique_ptr<Engine> engine;
};

// Mono 16-bit 44.1 kHz WAV of the samples.
inline std::vector<uint8_t> monoWav(const samplegen::Samples& s, int32_t rate = 44100, int bits = 16) {
    return samplegen::makeWav(s, samplegen::WavFormat{1, bits, rate});
}

}  // namespace yx::engine::testing
