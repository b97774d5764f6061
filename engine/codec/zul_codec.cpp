/*
 * Builds the fixed delta table and the difference-to-index quantiser once, on first use, and uses
 * them to encode samples into .zul images and to parse and decode them. The encoder scales samples
 * to 14 bits, quantises two at a time into a pair of delta indices, and sends a zero run, a
 * dictionary code for the pair or a neighbour, or a definition of a new entry. It then advances
 * its running value through the entry it sent, exactly as zulDecodeCodes will. Every new pair code
 * is sent with a 245 definition, so the decoder's dictionary holds the same pairs under the same
 * codes.
 */
#include "engine/codec/zul_codec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace yx::engine {
namespace {

// The first five steps are 1..5; later each step adds the truncated a - 0.52, where a grows by a
// factor b that shrinks a little every step. Negative deltas mirror the positive ones and index 0
// keeps delta 0.
ZulDeltaTable buildDeltaTable() {
    ZulDeltaTable d{};
    d[128] = 0;
    double a = 2.2;
    double b = 1.0565;
    for (int k = 1; k <= 127; ++k) {
        if (k <= 5) {
            d[128 + k] = int16_t(k);
        } else {
            d[128 + k] = int16_t(d[127 + k] + int32_t(a - 0.52));  // truncates toward zero
        }
        a *= b;
        b -= 0.00022;
    }
    for (int k = 1; k <= 127; ++k) d[128 - k] = int16_t(-d[128 + k]);
    d[0] = 0;
    return d;
}

constexpr int kQuantRange = 16383;

// One pointer sweeps up the table as the difference rises, so all 32767 entries cost a single
// pass; the strict comparison keeps the lower index on a tie, and indices stay within 1..254.
std::vector<uint8_t> buildQuantiser(const ZulDeltaTable& d) {
    std::vector<uint8_t> q(2 * kQuantRange + 1);
    int k = 1;
    for (int diff = -kQuantRange; diff <= kQuantRange; ++diff) {
        // The table rises with the index, so the nearest index only ever moves up.
        while (k < 254 && std::abs(d[k + 1] - diff) < std::abs(d[k] - diff)) ++k;
        q[size_t(diff + kQuantRange)] = uint8_t(k);
    }
    return q;
}

const std::vector<uint8_t>& quantiser() {
    static const std::vector<uint8_t> q = buildQuantiser(zulDeltaTable());
    return q;
}

bool inRange14(int32_t v) { return std::abs(v) < 8192; }

// The correction both encoders share: keep the running value inside the 14-bit range.
uint8_t correctIndex(int16_t v, uint8_t k, int minIndexForStepBack) {
    const ZulDeltaTable& d = zulDeltaTable();
    if (inRange14(int32_t(v) + d[k])) return k;
    if (k >= 255) return uint8_t(k - 1);
    if (!inRange14(int32_t(v) + d[k + 1]) && k + 1 > minIndexForStepBack) return uint8_t(k - 1);
    return uint8_t(k + 1);
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

const ZulDeltaTable& zulDeltaTable() {
    static const ZulDeltaTable table = buildDeltaTable();
    return table;
}

uint8_t zulQuantiseIndex(int32_t difference) {
    difference = std::clamp(difference, -kQuantRange, kQuantRange);
    return quantiser()[size_t(difference + kQuantRange)];
}

int16_t zulScaleTo14(int16_t sample) {
    const int32_t y = 2 * int32_t(sample);
    if (y > 32764) return 8191;
    if (y < -32764) return -8191;
    // About half the sample, rounded and clamped to the 14-bit range: 1000 becomes 500, and
    // anything above 16382 becomes 8191.
    return int16_t((y + 3) >> 2);
}

uint8_t zulQuantise(int16_t v, int16_t target) {
    return correctIndex(v, zulQuantiseIndex(int32_t(target) - v), 2);
}

// ---- encoder dictionary ----

void ZulPairDictionary::clear() {
    codeOf_.assign(256 * 256, 0);
    firstOf_.fill(0);
    secondOf_.fill(0);
    counter_ = 0;
}

uint8_t ZulPairDictionary::add(uint8_t a, uint8_t b) {
    counter_ += 1;
    // Codes cycle through 1..243, so code 0 stays free for runs and 244 upwards for the control
    // codes.
    if (counter_ >= 244) counter_ = 1;
    const uint8_t c = uint8_t(counter_);
    // The code's previous pair (if it still points here) is forgotten.
    uint8_t& old = codeOf_[size_t(firstOf_[c]) * 256 + secondOf_[c]];
    if (old == c) old = 0;
    firstOf_[c] = a;
    secondOf_[c] = b;
    codeOf_[size_t(a) * 256 + b] = c;
    return c;
}

// ---- encoder ----

std::vector<uint8_t> zulEncodeFile(std::span<const int16_t> samples, std::string_view info, uint8_t rateCode,
                                   ZulEncodeStats* stats) {
    ZulEncodeStats unused;
    ZulEncodeStats& st = stats ? *stats : unused;
    auto traced = [&](int16_t v, int times) {
        if (st.trace) st.trace->insert(st.trace->end(), size_t(times), v);
    };
    const ZulDeltaTable& d = zulDeltaTable();
    if (info.size() > size_t(kZulMaxInfoChars)) info = info.substr(0, kZulMaxInfoChars);
    const int64_t n = int64_t(samples.size());

    std::vector<uint8_t> out;
    out.reserve(16 + info.size() + samples.size() / 2 + samples.size() / 8);
    for (uint8_t m : kZulMagic) out.push_back(m);
    out.push_back(uint8_t(info.size() + 1));
    for (char ch : info) out.push_back(uint8_t(ch));
    out.push_back(0);
    out.push_back(rateCode);
    putU32(out, uint32_t(samples.size()));
    const int16_t first = n > 0 ? zulScaleTo14(samples[0]) : 0;
    out.push_back(uint8_t(uint16_t(first)));
    out.push_back(uint8_t(uint16_t(first) >> 8));

    ZulPairDictionary dict;
    int16_t v = first;
    if (n > 0) traced(v, 1);
    auto scaled = [&](int64_t i) { return zulScaleTo14(samples[size_t(i)]); };
    // Each pass codes the two samples after index i, the last one already produced; when one
    // sample remains after the last pair it gets no code.
    for (int64_t i = 0; i < n - 2;) {
        const int16_t x1 = scaled(i + 1);
        const int16_t x2 = scaled(i + 2);
        const uint8_t a = zulQuantise(v, x1);
        const uint8_t b = zulQuantise(int16_t(v + d[a]), x2);
        // Both deltas being zero and samples i + 3..i + 5 all equal to x1 (i + 5 still inside the
        // input) let code 0 stand for five samples; the decoder plays entry 0's five zero deltas,
        // so the value stays v.
        if (a == 128 && b == 128 && i + 4 < n - 1 && scaled(i + 3) == x1 && scaled(i + 4) == x1 &&
            scaled(i + 5) == x1) {
            out.push_back(0);
            traced(v, 5);
            ++st.runs;
            i += 5;
            continue;
        }
        // A neighbouring pair stands in only when it keeps both values inside 14 bits;
        // otherwise its overshoot would wrap when scaled back to 16 bits.
        uint8_t c = dict.lookup(a, b, [&](uint8_t x, uint8_t y) {
            const int32_t first = int32_t(v) + d[x];
            return inRange14(first) && inRange14(first + d[y]);
        });
        if (c == 0) {
            c = dict.add(a, b);
            // Code 245 defines entry c with the two indices a and b, and the decoder plays them at
            // once.
            out.insert(out.end(), {uint8_t(245), c, a, b});
            ++st.newPairs;
        } else {
            out.push_back(c);
            if (dict.first(c) != a || dict.second(c) != b) ++st.neighbourPairs;
        }
        // Follow the decoder exactly, also when a neighbouring pair stood in.
        v = int16_t(v + d[dict.first(c)]);
        traced(v, 1);
        v = int16_t(v + d[dict.second(c)]);
        traced(v, 1);
        i += 2;
    }
    return out;
}

// ---- decoder ----

void ZulCodeDictionary::reset() {
    // Every word becomes the end mark, then entry 0 gets five index-128 words, the zero delta;
    // entries not yet defined play nothing.
    words_.fill(kEnd);
    for (int i = 0; i < 5; ++i) words_[size_t(i)] = 128;
}

void ZulCodeDictionary::define(uint8_t entry, std::span<const uint8_t> indices) {
    size_t w = size_t(entry) * 8;
    for (uint8_t idx : indices) {
        if (w >= kWords) return;
        words_[w++] = idx;
    }
    if (w < kWords) words_[w] = kEnd;
}

bool zulParseHeader(std::span<const uint8_t> image, ZulHeader& out) {
    if (image.size() < 6 || image[0] != 't' || image[1] != 'Z') return false;
    const uint8_t l = image[4];
    // L = 0 is refused, and the whole header of 12 + L bytes must be present; only the first two
    // magic bytes are checked.
    if (l == 0 || image.size() < size_t(12) + l) return false;
    out.infoLength = l;
    const char* text = reinterpret_cast<const char*>(image.data() + 5);
    out.info.assign(text, strnlen(text, l));
    out.rateCode = image[5 + l];
    out.sampleCount = uint32_t(image[6 + l]) | uint32_t(image[7 + l]) << 8 | uint32_t(image[8 + l]) << 16 |
                      uint32_t(image[9 + l]) << 24;
    out.first = int16_t(uint16_t(image[10 + l] | image[11 + l] << 8));
    out.codeOffset = size_t(12) + l;
    return true;
}

std::vector<int16_t> zulDecodeFile(std::span<const uint8_t> image) {
    ZulHeader h;
    if (!zulParseHeader(image, h)) return {};
    // The count comes from the file: do not trust it beyond what the codes can produce
    // (at most 11 samples per byte) before allocating.
    const size_t codeBytes = image.size() - h.codeOffset;
    const size_t reachable = 1 + codeBytes * 11;
    std::vector<int16_t> out(std::min<size_t>(h.sampleCount, reachable), 0);
    if (out.empty()) return out;
    // Back to 16 bits with 16-bit wrap: 8191 becomes 32764.
    auto x4 = [](uint16_t v) { return int16_t(uint16_t(v * 4u)); };
    ZulDecodeState st;
    st.value = uint16_t(h.first);
    size_t produced = 0;
    out[produced++] = x4(st.value);
    // Scale 1 adds the deltas in 14-bit units; the guard in emit is still needed because one code
    // can produce several values after wantMore last returned true.
    zulDecodeCodes(
        image.subspan(h.codeOffset), 0, st, 1,
        [&](int16_t v) {
            if (produced < out.size()) out[produced++] = x4(uint16_t(v));
        },
        [&] { return produced < out.size(); });
    return out;
}

// ---- voice stream ----

uint8_t ZulVoiceStreamEncoder::step(int16_t& running, int16_t a, int16_t b) {
    // Averages one channel's value in two consecutive frames and scales it by a quarter with
    // rounding: a = 1000, b = 1002 give m = 1001 and t = 251; m of 32765 or more gives 8191.
    const int32_t m = (int32_t(a) + int32_t(b)) >> 1;
    const int32_t t = m < 32765 ? (m + 3) >> 2 : 8191;
    const uint8_t k = correctIndex(running, zulQuantiseIndex(t - running), 3);
    running = int16_t(running + zulDeltaTable()[k]);
    return k;
}

void ZulVoiceStreamEncoder::encode(std::span<const int16_t> interleaved, std::vector<uint8_t>& out) {
    for (size_t i = 0; i + 4 <= interleaved.size(); i += 4) {
        out.push_back(step(left_, interleaved[i], interleaved[i + 2]));
        out.push_back(step(right_, interleaved[i + 1], interleaved[i + 3]));
    }
}

}  // namespace yx::engine
