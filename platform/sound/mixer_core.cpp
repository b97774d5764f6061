#include "platform/sound/mixer_core.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace yx::snd::detail {

uint64_t positionAt(const Segment& s, int64_t n, uint32_t deviceRate, uint64_t end) {
    __int128 p = static_cast<__int128>(s.pos);
    if (!s.playing) {
        // A stopped cursor stands still, also for a reader a little behind the stop.
    } else if (n >= s.base) {
        p += static_cast<__int128>(n - s.base) * stepOf(s.rate, deviceRate);
    } else {
        p -= static_cast<__int128>(s.base - n) * stepOf(s.prevRate, deviceRate);
    }
    const __int128 e = static_cast<__int128>(end);
    if (p < 0) {
        p %= e;
        if (p < 0) p += e;
    } else if (p >= e) {
        p = s.looping ? p % e : e;  // a one-shot stays at its end
    }
    return static_cast<uint64_t>(p);
}

BufferCore::BufferCore(const BufferDesc& d)
    : desc(d),
      frames(d.bytes / d.format.blockAlign),
      end(static_cast<uint64_t>(d.bytes / d.format.blockAlign) << 32),
      staging(new uint8_t[d.bytes]()),
      words(new std::atomic<uint64_t>[(d.bytes / (d.format.bitsPerSample / 8) + kSamplesPerWord - 1) / kSamplesPerWord]),
      rate(d.format.samplesPerSec) {
    const size_t count = (d.bytes / (d.format.bitsPerSample / 8) + kSamplesPerWord - 1) / kSamplesPerWord;
    if (d.format.bitsPerSample == 8) std::memset(staging.get(), 0x80, d.bytes);
    for (size_t i = 0; i < count; ++i) words[i].store(0, std::memory_order_relaxed);
    seg.rate = rate;
}

MixerCore::MixerCore(uint32_t rate) : rate_(rate) {}

bool MixerCore::attach(BufferCore* b) {
    for (auto& slot : slots_) {
        BufferCore* expected = nullptr;
        if (slot.load(std::memory_order_relaxed) == nullptr &&
            slot.compare_exchange_strong(expected, b, std::memory_order_seq_cst)) {
            return true;
        }
    }
    return false;
}

void MixerCore::detach(BufferCore* b) {
    for (auto& slot : slots_) {
        if (slot.load(std::memory_order_relaxed) == b) {
            slot.store(nullptr, std::memory_order_seq_cst);
            break;
        }
    }
    // A mix that started before the store may still hold b: wait for it to end.
    const uint64_t seq = mixSeq_.load(std::memory_order_seq_cst);
    if (seq & 1) {
        while (mixSeq_.load(std::memory_order_acquire) == seq) std::this_thread::yield();
    }
}

int MixerCore::attached() const {
    int n = 0;
    for (const auto& slot : slots_) n += slot.load(std::memory_order_relaxed) != nullptr;
    return n;
}

namespace {

// Nearest, halves to even; held to 16 bits before the conversion (NaN as the lowest value).
inline int16_t saturate(float v) {
    if (!(v >= -32768.0f)) return -32768;
    if (v > 32767.0f) return 32767;
    return static_cast<int16_t>(std::lrint(v));
}

// Adds n frames of a buffer into acc starting at position p (32.32 frames), stepping by
// step. Linear interpolation between a frame and the next one (the first frame again
// when looping, silence after a one-shot's end). Returns the frames produced; fewer than
// n only when a one-shot reached its end.
// Frame idx of a buffer: a stereo frame is one half of a word, read with one load.
template <int Ch>
inline void frameAt(const std::atomic<uint64_t>* src, size_t idx, float& l, float& r) {
    if constexpr (Ch == 2) {
        const auto v = static_cast<uint32_t>(src[idx / 2].load(std::memory_order_relaxed) >> (32 * (idx % 2)));
        l = static_cast<int16_t>(v);
        r = static_cast<int16_t>(v >> 16);
    } else {
        l = r = sampleAt(src, idx);
    }
}

template <int Ch>
uint32_t mixFrames(const std::atomic<uint64_t>* src, uint32_t frames, uint64_t end, bool looping,
                   uint64_t& p, uint64_t step, float gl, float gr, float* acc, uint32_t n) {
    constexpr float kFrac = 1.0f / 4294967296.0f;
    for (uint32_t i = 0; i < n; ++i) {
        if (p >= end) {
            if (!looping) return i;
            p %= end;
        }
        const uint32_t idx = static_cast<uint32_t>(p >> 32);
        const uint32_t frac = static_cast<uint32_t>(p);
        float l, r;
        frameAt<Ch>(src, idx, l, r);
        if (frac != 0) {
            const uint32_t next = idx + 1 < frames ? idx + 1 : 0;
            float l1 = 0.0f, r1 = 0.0f;
            if (idx + 1 < frames || looping) frameAt<Ch>(src, next, l1, r1);
            const float f = static_cast<float>(frac) * kFrac;
            l += (l1 - l) * f;
            r += (r1 - r) * f;
        }
        acc[2 * i] += l * gl;
        acc[2 * i + 1] += r * gr;
        p += step;
    }
    return n;
}

}  // namespace

bool MixerCore::mixBuffer(BufferCore& b, int64_t first, uint32_t n, uint32_t deviceRate) {
    Segment seg;
    uint64_t gen;
    float gl, gr;
    {
        std::lock_guard<SpinLock> g(b.spin);
        seg = b.seg;
        gen = b.gen;
        b.claimed = first + n;
        gl = b.gainL;
        gr = b.gainR;
    }
    if (!seg.playing) return false;

    // A start placed inside this block (never the case with the outputs here, which
    // start buffers at the first unmixed frame) begins at its own frame.
    uint32_t skip = 0;
    if (seg.base > first && seg.prevRate == 0) skip = static_cast<uint32_t>(std::min<int64_t>(seg.base - first, n));
    uint64_t p = positionAt(seg, first + skip, deviceRate, b.end);
    const uint64_t step = stepOf(seg.rate, deviceRate);

    uint32_t done = n - skip;
    if (!seg.looping && p >= b.end) {
        done = 0;
    } else if (gl == 0.0f && gr == 0.0f) {
        // Silent: only the position moves.
        const unsigned __int128 q = static_cast<unsigned __int128>(p) + static_cast<unsigned __int128>(step) * done;
        if (seg.looping) {
            p = static_cast<uint64_t>(q % b.end);
        } else if (q >= b.end) {
            const uint64_t left = b.end - p;
            done = static_cast<uint32_t>(step ? (left + step - 1) / step : done);
            p = b.end;
        } else {
            p = static_cast<uint64_t>(q);
        }
    } else if (b.desc.format.channels == 2) {
        done = mixFrames<2>(b.words.get(), b.frames, b.end, seg.looping, p, step, gl, gr, acc_ + 2 * skip, done);
    } else {
        done = mixFrames<1>(b.words.get(), b.frames, b.end, seg.looping, p, step, gl, gr, acc_ + 2 * skip, done);
    }
    const uint64_t moved = static_cast<uint64_t>(done) * step + b.consumedFraction;
    b.consumedFraction = static_cast<uint32_t>(moved);
    b.consumedFrames.fetch_add(moved >> 32, std::memory_order_relaxed);

    Segment next = seg;
    next.prevRate = seg.rate;
    if (!seg.looping && skip + done < n) {
        // A one-shot reached its end: it stops there, its cursor back at 0.
        next.playing = false;
        next.pos = b.end;
        next.base = first + skip + done;
    } else {
        next.base = first + n;
        next.pos = (seg.looping && p >= b.end) ? p % b.end : p;
    }
    std::lock_guard<SpinLock> g(b.spin);
    if (b.gen == gen) b.seg = next;
    return true;
}

void MixerCore::mix(int16_t* out, uint32_t frames) {
    mixSeq_.fetch_add(1, std::memory_order_seq_cst);
    const uint32_t deviceRate = rate();
    const float ml = masterL_.load(std::memory_order_relaxed);
    const float mr = masterR_.load(std::memory_order_relaxed);
    while (frames > 0) {
        const uint32_t n = frames < kBlock ? frames : kBlock;
        const int64_t first = mixedEnd_.load(std::memory_order_relaxed);
        std::memset(acc_, 0, sizeof(float) * 2 * n);
        bool playing = false;
        for (auto& slot : slots_) {
            BufferCore* b = slot.load(std::memory_order_seq_cst);
            if (b) playing |= mixBuffer(*b, first, n, deviceRate);
        }
        if (playing) lastPlayingEnd_.store(first + n, std::memory_order_relaxed);
        if (out) {
            for (uint32_t i = 0; i < n; ++i) {
                out[2 * i] = saturate(acc_[2 * i] * ml);
                out[2 * i + 1] = saturate(acc_[2 * i + 1] * mr);
            }
            out += 2 * n;
        }
        mixedEnd_.store(first + n, std::memory_order_release);
        frames -= n;
    }
    mixSeq_.fetch_add(1, std::memory_order_seq_cst);
}

}  // namespace yx::snd::detail
