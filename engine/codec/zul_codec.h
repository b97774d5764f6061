// The .zul sample format: 14-bit values coded as one byte per pair of samples, through a
// fixed logarithmic delta table and an adaptive dictionary of delta pairs.
//
// File layout (little-endian): "tZuL", L (info length with its zero, 1..255), info text,
// rate code (rate / 525), N (u32 sample count), S (i16 first value), code bytes.
// Code bytes: c < 244 plays dictionary entry c; 244..254 defines entry e with c - 243
// delta indices and plays it; 255 plays the single delta index that follows.
//
// The decoder here is the one every reader uses (the converter, the stream renderer and the
// sample-to-temp conversion), so all of them produce the same samples from the same stream,
// including streams that no encoder of ours writes (long definitions, undefined entries,
// truncated data).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yx::engine {

inline constexpr uint8_t kZulMagic[4] = {'t', 'Z', 'u', 'L'};
inline constexpr int kZulFirstDefineCode = 244;
inline constexpr int kZulSingleDeltaCode = 255;
inline constexpr int kZulPairCodes = 243;        // pair codes 1..243 are reused in turn
inline constexpr int kZulMaxInfoChars = 254;
inline constexpr int kZulRateCode44100 = 84;

// The 256 deltas D[0..255]: D[128] = 0, rising logarithmically to D[255] = 12633,
// mirrored below 128, D[0] = 0.
using ZulDeltaTable = std::array<int16_t, 256>;
const ZulDeltaTable& zulDeltaTable();

// For each difference d in -16383..16383 the index 1..254 whose delta lies nearest
// (the lower index on a tie).
uint8_t zulQuantiseIndex(int32_t difference);

// 16-bit sample to the 14-bit range -8191..8191.
int16_t zulScaleTo14(int16_t sample);

// Best delta index from the running value v towards target, kept inside -8191..8191.
uint8_t zulQuantise(int16_t v, int16_t target);

// The encoder's pair dictionary: index pair -> code 1..243, reused round-robin.
class ZulPairDictionary {
public:
    ZulPairDictionary() { clear(); }
    void clear();
    // Code for (a, b), or a neighbouring pair's code that `accept` allows; 0 = none.
    uint8_t lookup(uint8_t a, uint8_t b) const {
        return lookup(a, b, [](uint8_t, uint8_t) { return true; });
    }
    template <class Accept>
    uint8_t lookup(uint8_t a, uint8_t b, Accept&& accept) const {
        if (uint8_t c = at(a, b)) return c;
        if (a < 3 || a > 253 || b < 3 || b > 253) return 0;
        const int pairs[4][2] = {{a + 1, b}, {a, b + 1}, {a - 1, b}, {a, b - 1}};
        for (const auto& p : pairs) {
            if (uint8_t c = at(p[0], p[1]); c != 0 && accept(uint8_t(p[0]), uint8_t(p[1]))) return c;
        }
        return 0;
    }
    // Allocates the next code for (a, b), dropping the pair that code had before.
    uint8_t add(uint8_t a, uint8_t b);
    uint8_t first(uint8_t code) const { return firstOf_[code]; }
    uint8_t second(uint8_t code) const { return secondOf_[code]; }

private:
    uint8_t at(int a, int b) const { return codeOf_[size_t(a) * 256 + size_t(b)]; }
    std::vector<uint8_t> codeOf_;  // 256 x 256
    std::array<uint8_t, 256> firstOf_{};
    std::array<uint8_t, 256> secondOf_{};
    int counter_ = 0;
};

// What the encoder did; trace (when given) receives the running value after every sample
// the codes produce, the first sample included.
struct ZulEncodeStats {
    size_t runs = 0;
    size_t newPairs = 0;
    size_t neighbourPairs = 0;  // a neighbouring pair's code stood in for the wanted pair
    std::vector<int16_t>* trace = nullptr;
};

// Encodes 16-bit samples (already at 44100 Hz mono) into a complete .zul file image.
// The info text is cut to 254 characters.
std::vector<uint8_t> zulEncodeFile(std::span<const int16_t> samples, std::string_view info,
                                   uint8_t rateCode = kZulRateCode44100, ZulEncodeStats* stats = nullptr);

// The decoder's dictionary: 256 entries of 8 words; a word holds a delta index or the
// end mark. A definition of up to 11 deltas may run into the following entries' words;
// playing never reads past the end of the dictionary.
class ZulCodeDictionary {
public:
    static constexpr size_t kWords = 4050;  // 8100 bytes, as the engine allocates it
    static constexpr uint16_t kEnd = 0xFFFF;
    ZulCodeDictionary() { reset(); }
    // Entry 0 = five zero deltas, every other entry empty.
    void reset();
    void define(uint8_t entry, std::span<const uint8_t> indices);
    template <class F>
    void play(uint8_t entry, F&& onIndex) const {
        for (size_t w = size_t{entry} * 8; w < kWords && words_[w] != kEnd; ++w) onIndex(uint8_t(words_[w]));
    }

private:
    std::array<uint16_t, kWords> words_{};
};

// Decoder state carried across windows of one stream.
struct ZulDecodeState {
    ZulCodeDictionary dictionary;
    uint16_t value = 0;  // running 16-bit value (wraps like the original 16-bit arithmetic)
};

// Decodes whole codes from codes[pos..]: each produced value (after adding delta x scale)
// goes to emit(int16_t). Stops before a code whose bytes are not all present, or when
// wantMore() turns false between codes. Returns the position after the last whole code.
template <class Emit, class WantMore>
size_t zulDecodeCodes(std::span<const uint8_t> codes, size_t pos, ZulDecodeState& st, int scale,
                      Emit&& emit, WantMore&& wantMore) {
    const ZulDeltaTable& d = zulDeltaTable();
    auto step = [&](uint8_t idx) {
        st.value = uint16_t(st.value + uint16_t(int32_t(d[idx]) * scale));
        emit(int16_t(st.value));
    };
    while (pos < codes.size() && wantMore()) {
        const uint8_t c = codes[pos];
        if (c < kZulFirstDefineCode) {
            st.dictionary.play(c, step);
            pos += 1;
        } else if (c == kZulSingleDeltaCode) {
            if (pos + 2 > codes.size()) break;
            step(codes[pos + 1]);
            pos += 2;
        } else {
            const size_t n = size_t(c) - 243;
            if (pos + 2 + n > codes.size()) break;
            const uint8_t entry = codes[pos + 1];
            st.dictionary.define(entry, codes.subspan(pos + 2, n));
            st.dictionary.play(entry, step);
            pos += 2 + n;
        }
    }
    return pos;
}

// The parsed header of a .zul image.
struct ZulHeader {
    uint8_t infoLength = 0;  // L
    std::string info;
    uint8_t rateCode = 0;
    uint32_t sampleCount = 0;  // N
    int16_t first = 0;         // S
    size_t codeOffset = 0;     // 12 + L
};
// False when the image is too short for its header or lacks the magic.
bool zulParseHeader(std::span<const uint8_t> image, ZulHeader& out);

// Decodes a .zul image to 16-bit samples (values x 4, as the converter writes them). The
// result holds min(N, what the codes can reach) samples, unreached ones 0; a caller that
// needs all N pads with zeros. Empty when the header is invalid.
std::vector<int16_t> zulDecodeFile(std::span<const uint8_t> image);

// Encoder of the compressed voice stream of a voice recording: no header, for every two
// stereo frames one index byte for the left and one for the right channel. The running
// values continue across blocks and recordings until reset().
class ZulVoiceStreamEncoder {
public:
    void reset() { left_ = 0; right_ = 0; }
    // Appends two bytes per two frames of interleaved stereo 16-bit data; a trailing odd
    // frame is ignored.
    void encode(std::span<const int16_t> interleaved, std::vector<uint8_t>& out);
    int16_t left() const { return left_; }
    int16_t right() const { return right_; }

private:
    static uint8_t step(int16_t& running, int16_t a, int16_t b);
    int16_t left_ = 0;
    int16_t right_ = 0;
};

}  // namespace yx::engine
