// The inner loops of the mix renderer: the .zul decoder and the WAV reader, each mixing one
// pass of one track into one channel of the play ring.
//
// Two implementations of each: the reference loops handle one value at a time exactly as the
// mixing formulas read; the block loops decode a run of values into a small scratch block
// (table lookups, no per-value branches on state that changes per call) and then mix the
// block with SIMD. Both produce the same ring bytes and the same decoder state; the tests hold
// them to that.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yx::engine {

// Block: the block loops with the widest vectors the processor has; BlockBaseline: the same
// with the vectors every x86-64 processor has; Reference: the one-value-at-a-time loops.
enum class MixPath : uint8_t { Block, BlockBaseline, Reference };

// One pass of the .zul decoder: whole codes while fewer than `want` values are out and the
// code starts before dataEnd; a code whose bytes run past hardEnd ends decoding (cut).
// Dictionary words hold doubled deltas; an entry plays at most 11 of them.
struct ZulPass {
    const uint8_t* buf = nullptr;
    int32_t src = 0, dataEnd = 0, hardEnd = 0;
    uint16_t* dict = nullptr;           // 4050 words
    const int16_t* deltas = nullptr;    // 256 doubled deltas
    uint16_t value = 0;                 // running value, carried in and out
    bool start = false;                 // emit the running value once before the first code
    int64_t want = 0;
    int64_t emitted = 0;                // out: values produced (overshoot included)
    bool cut = false;                   // out: a code was cut by hardEnd
};

// Decodes and adds every value x gain into dst[0], dst[2], ... (one channel of the ring);
// dst null decodes only. The caller runs it only when src < dataEnd and want > 0.
void mixZulPass(ZulPass& z, int16_t* dst, int32_t gain, MixPath path);
// Both channels of a panned track, decoded once: dst on the left channel. The ring bytes and
// the decoder state of a pass on the left channel with gainLeft followed by one on the right
// channel with gainRight from the same state.
void mixZulPassBoth(ZulPass& z, int16_t* dst, int32_t gainLeft, int32_t gainRight, MixPath path);
// Adds n decoded values x gain into dst[0], dst[2], ..., as the .zul passes mix them; the
// Both form adds them into dst[1], dst[3], ... with gainRight too.
void mixZulValues(const int16_t* values, int64_t n, int16_t* dst, int32_t gain, MixPath path);
void mixZulValuesBoth(const int16_t* values, int64_t n, int16_t* dst, int32_t gainLeft, int32_t gainRight,
                      MixPath path);

// A pass whose codes are kept for other tracks (see zul_streams.h): the codes must be plain
// (plays of entry 0 or of an entry the stream defined, pair definitions of entries other
// than 0, single deltas). Decoding stops before the first code that is not; the values made
// are stored, and the boundary of every kZulMarkCodes-th code of the stream is noted.
inline constexpr int64_t kZulMarkCodes = 64;
struct ZulKeep {
    int16_t* values = nullptr;      // room for the values this call makes (want + 13)
    uint8_t* defined = nullptr;     // 256 flags: the entries the stream defined (read and set)
    int64_t codes = 0;              // codes of the stream before the call; out: after it
    int32_t* markAt = nullptr;      // room for the marks (want / kZulMarkCodes + 2): code bytes
    int64_t* markValue = nullptr;   // and values this call made before the marked code
    int64_t marks = 0;              // out
    bool plain = true;              // out: false when decoding stopped before a code not plain
};
// One block-loop pass like mixZulPass (or mixZulPassBoth with dstRight set) that also keeps.
void mixZulKept(ZulPass& z, ZulKeep& k, int16_t* dst, int32_t gain, int16_t* dstRight, int32_t gainRight,
                MixPath path);

// One pass over WAV frames: whole source frames while the source lasts and the destination
// is below dstEnd; each value fills `repeat` output frames (1, 2 or 4), so the last frame's
// repeats may pass dstEnd. src and dst move on.
struct WavPass {
    const uint8_t* src = nullptr;
    const uint8_t* srcEnd = nullptr;
    int16_t* dst = nullptr;             // ring sample of the channel
    const int16_t* dstEnd = nullptr;
    int repeat = 1;
    bool eightBit = false;
    bool stereo = false;
};
void mixWavPass(WavPass& w, int32_t gain, MixPath path);
// Both channels of a panned track: w.dst and w.dstEnd on the left channel. The ring bytes
// and the moved src and dst of a pass on the left channel with gainLeft followed by one on
// the right channel with gainRight from the same source frame; the block loops do it in one
// sweep where neither gain can overflow.
void mixWavPassBoth(WavPass& w, int32_t gainLeft, int32_t gainRight, MixPath path);

// Copies the left sample of each of `count` stereo frames (4-byte aligned) into its right
// sample.
void copyLeftToRight(int16_t* frames, size_t count);

// Adds a block of drum samples into the ring: ring + (d x volume) / 8192 (arithmetic
// shifts), limited to -32767..32767.
void addDrumBlock(int16_t* ring, const int16_t* drums, size_t n, int32_t volume);

}  // namespace yx::engine
