/*
 * Fixed-point sample kernels with wrapping 32-bit arithmetic. EffectChain runs each input sample
 * through an optional shaper, a box-filter band-pass, a robot delay line, a drive stage, an echo
 * line, an output gain and a slew limiter, keeping all history in the caller's EffectChainState
 * from one call to the next. The grain shifter resamples a source through up to five
 * Gaussian-windowed grains: computeGrainParams derives the steps from a pitch factor,
 * PrimeGrainShifter fills the grains as if already running, and RunGrainShifter then interpolates
 * the output. MixPad adds one mono pad into a stereo buffer, with a fade tail if asked.
 */
#include "engine/effects/effect_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace yx::engine {

namespace {

// 32-bit products and sums wrap like the machine word (C++20 conversions are modular).
inline int32_t mul(int32_t a, int32_t b) { return int32_t(int64_t(a) * int64_t(b)); }
inline int32_t add(int32_t a, int32_t b) { return int32_t(int64_t(a) + int64_t(b)); }
// Expects lo <= hi.
inline int32_t clampTo(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Bound on the band-pass output before it becomes history.
constexpr int32_t kBandLimit = 230000;
// Bound on a delay-line cell as it is read back.
constexpr int32_t kLineLimit = 265536;
// The slew limit stops doubling once it reaches this.
constexpr int32_t kSlewStop = 20000;

// Read and write positions of one delay line, both wrapping at the line's length.
struct LineCursor {
    size_t read, write, length;
    // The double modulo keeps both positions in 0..len-1 for a negative linePos: len 10 and
    // linePos -3 give read 7, and delay 4 gives write 1.
    LineCursor(size_t len, int64_t linePos, int32_t delay)
        : read(size_t(((linePos % int64_t(len)) + int64_t(len)) % int64_t(len))),
          write(size_t((((linePos + delay) % int64_t(len)) + int64_t(len)) % int64_t(len))),
          length(len) {}
    void step() {
        if (++read == length) read = 0;
        if (++write == length) write = 0;
    }
};

}  // namespace

// Only the first half is computed, with t running from -2.5 to just below 0, so w[0] = 15 and
// w[23624] = 8191; the second half mirrors it.
const std::array<int32_t, kGrainWindowLength>& GrainWindow() {
    static const auto table = [] {
        std::array<int32_t, kGrainWindowLength> w{};
        const int half = kGrainWindowLength / 2;  // 23625
        for (int i = 0; i < half; ++i) {
            const double t = double(i) / 47249.0 * 5.0 - 2.5;
            w[size_t(i)] = int32_t(8192.0 * std::exp(-(t * t)));
        }
        for (int i = half; i < kGrainWindowLength; ++i) w[size_t(i)] = w[size_t(47249 - i)];
        return w;
    }();
    return table;
}

// The lines keep their length; only their contents are zeroed.
void EffectChainState::reset() {
    box.fill(0);
    boxWrite = 0;
    boxSum = 0;
    w1 = w2 = y1 = y2 = 0;
    drivePrev = 0;
    slewLast = 0;
    slewLimit = kSlewStart;
    std::fill(robotLine.begin(), robotLine.end(), 0);
    std::fill(echoLine.begin(), echoLine.end(), 0);
}

// Walks back from boxWrite over the 1514 cells in use, wrapping 0 to 1513: boxWrite 2 and length 4
// sum cells 1, 0, 1513 and 1512, the same window the filter subtracts from.
void EffectChainState::recomputeBoxSum(int32_t length) {
    length = clampTo(length, 1, kBoxRingCells - 1);
    int32_t sum = 0;
    int idx = boxWrite;
    for (int32_t k = 0; k < length; ++k) {
        idx = idx == 0 ? kBoxRingCells - 2 : idx - 1;
        sum = add(sum, box[size_t(idx)]);
    }
    boxSum = sum;
}

void EffectChain(const EffectCoefficients& c, EffectChainState& s, int16_t* out, int16_t* outEnd, int64_t linePos,
                 const int16_t* in, bool stretchMode) {
    // Bad pointers or an empty range return with out untouched.
    if (!out || !outEnd || outEnd <= out || !in) return;
    const size_t n = size_t(outEnd - out);
    if (stretchMode) {
        // memmove, so in may be out itself.
        std::memmove(out, in, n * sizeof(int16_t));
        return;
    }
    // The shaper mix counts only while distortion is on.
    const int32_t mix = c.DistortionOn != 0 ? c.ShaperMix : 0;
    const bool filter = c.FilterOn >= 1;
    const bool robot = c.RobotOn >= 1 && !s.robotLine.empty();
    const bool drive = c.DistortionOn > 0 && c.DriveAmount >= 2;
    const bool echo = c.EchoOn >= 1 && !s.echoLine.empty();
    const bool volume = c.VolumeOn >= 1;
    // When the limiter is off, slewLast and slewLimit keep their values for a later call.
    const bool slew = (c.FilterOn >= 1 && c.FilterWet >= 135) || (c.EchoOn >= 1 && c.EchoLevel > 172) ||
                      c.DistortionOn > 0 || (c.RobotOn >= 1 && c.RobotLevel > 172);
    const int32_t boxLen = clampTo(c.BoxLength, 1, kBoxRingCells - 1);
    const int32_t clip = c.ClipLimit;

    // A length of at least 1 keeps the modulo defined for an empty line, which is then never read
    // because its stage is off.
    LineCursor robotAt(std::max<size_t>(s.robotLine.size(), 1), linePos, c.RobotDelay);
    LineCursor echoAt(std::max<size_t>(s.echoLine.size(), 1), linePos, c.EchoDelay);

    for (size_t i = 0; i < n; ++i) {
        int32_t x = in[i];
        // Blends mix / 4096 of XorShaper(x) with the rest of x: 4096 gives the shaper only, 2048
        // half of each.
        if (mix > 0) x = add(mul(XorShaper(x), mix), mul(x, 4096 - mix)) >> 12;

        int32_t work = x;
        if (filter) {
            // Running box sum: the newest cell is added and the one boxLen behind it subtracted,
            // on the same 1514-cell ring.
            s.box[size_t(s.boxWrite)] = x;
            const int32_t written = s.boxWrite;
            if (++s.boxWrite == kBoxRingCells - 1) s.boxWrite = 0;
            int32_t behind = written - boxLen;
            if (behind < 0) behind += kBoxRingCells - 1;
            s.boxSum = add(s.boxSum, x - s.box[size_t(behind)]);
            const int32_t w = mul(c.BoxGain, s.boxSum) >> 14;
            // Two-pole resonator fed by w minus w two samples back, clamped to ±230000 before it
            // is kept as y1.
            int32_t y = add(add(mul(c.ResCoefA, s.y1), mul(c.ResCoefB, s.y2)) >> 12, add(w, -s.w2));
            y = clampTo(y, -kBandLimit, kBandLimit);
            s.y2 = s.y1;
            s.y1 = y;
            s.w2 = s.w1;
            s.w1 = w;
            work = add(mul(w, c.FilterDry), mul(y, c.FilterWet)) >> 13;
        }
        if (robot) {
            const int32_t v = clampTo(s.robotLine[robotAt.read], -kLineLimit, kLineLimit);
            // The write cursor runs RobotDelay cells ahead of the read cursor, so a written value
            // returns RobotDelay samples later, carrying feedback / 1024 of the delayed value.
            s.robotLine[robotAt.write] = add(mul(c.RobotFeedback, v) >> 10, work);
            // The output is RobotLevel / 1024 of the delayed value plus (824 - RobotLevel) / 1024
            // of the dry value.
            work = add(mul(c.RobotLevel, v) >> 10, mul(824 - c.RobotLevel, work) >> 10);
            robotAt.step();
        }
        if (drive) {
            const int32_t d = add(work, -s.drivePrev);
            // e follows d for small steps and grows faster for large ones: d 16 with amount 2
            // gives ((32 >> 4) + 256) * 16 >> 8 = 16. The cap of 9999 applies from above only.
            const int32_t e = std::min(mul(add(mul(d, c.DriveAmount) >> 4, 256), d) >> 8, 9999);
            const int32_t input = work;
            work = mul(add(s.drivePrev, e), c.DriveGain) >> 13;
            // drivePrev holds the stage's input, not its output.
            s.drivePrev = input;
        }
        if (echo) {
            const int32_t v = clampTo(s.echoLine[echoAt.read], -kLineLimit, kLineLimit);
            s.echoLine[echoAt.write] = add(mul(c.EchoFeedback, v) >> 10, work);
            // Unlike the robot stage, the dry signal passes at full level and EchoLevel / 1024 of
            // the delay is added.
            work = add(mul(c.EchoLevel, v) >> 10, work);
            echoAt.step();
        }
        // Clipped to ±ClipLimit before OutputGain / 1024 is applied.
        if (volume) work = mul(clampTo(work, -clip, clip), c.OutputGain) >> 10;
        work = clampTo(work, -32767, 32767);
        // Each clamped step doubles the limit while it is below 20000 (512 up to 16384, then
        // 32768). A step within the limit shrinks it by a quarter while it is at least 513: 1024,
        // 768, 576, then 432, where it stays.
        if (slew) {
            const int32_t d = work - s.slewLast;
            if (d >= s.slewLimit) {
                work = s.slewLast + s.slewLimit;
                if (s.slewLimit < kSlewStop) s.slewLimit *= 2;
            } else if (d < -s.slewLimit) {
                work = s.slewLast - s.slewLimit;
                if (s.slewLimit < kSlewStop) s.slewLimit *= 2;
            } else if (s.slewLimit >= 513) {
                s.slewLimit -= s.slewLimit >> 2;
            }
            s.slewLast = work;
        }
        out[i] = int16_t(work);
    }
}

// At unity, f 16384 gives d = 32768 and c = 420 + 2370 = 2790; then phaseIncrement = 1800 + 400 =
// 2200, startStep = ((2790 << 14) + 8192) / 32768 = 1395 and interval = 1395, the struct's
// defaults.
GrainParams computeGrainParams(int32_t pitch, bool stretchMode) {
    const int64_t f = std::max<int32_t>(pitch, 1);
    const int64_t d = f + 16384;
    const int64_t c = 13762560 / d + 2370;
    GrainParams p;
    p.phaseIncrement = int32_t(58982400 / d + 400);
    p.startStep = int32_t(((c << 14) + 8192) / d);
    p.interval = int32_t(int64_t(p.startStep) * f / 16384);
    p.outputRate = stretchMode ? 16384 : int32_t(f);
    return p;
}

namespace {

// A position wrapped into 0..length-1 (length > 0).
inline int32_t wrapPos(int64_t pos, int32_t length) {
    // pos -3 with length 10 gives 7.
    pos %= length;
    return int32_t(pos < 0 ? pos + length : pos);
}

// One source-rate sample: the windowed sum of the active grains; starts the next grain when
// the countdown runs out.
inline int32_t nextSourceSample(GrainShifter& g) {
    const int32_t* win = g.window;
    int64_t sum = 0;
    for (auto& gr : g.grains) {
        if (!gr.active) continue;
        // phase >> 8 indexes the window, and a grain ends once its phase reaches 47250 * 256,
        // after about 5500 samples at the default increment of 2200.
        sum += int64_t(g.source[gr.position]) * win[gr.phase >> 8];
        if (++gr.position >= g.sourceLength) gr.position = 0;
        gr.phase += g.phaseIncrement;
        if (gr.phase >= g.phaseEnd) gr.active = false;
    }
    // Every interval samples, the first free grain of the five starts at nextStart; if all are
    // busy none starts, but nextStart still advances by startStep.
    if (--g.countdown <= 0) {
        g.countdown = std::max(g.interval, 1);
        for (auto& gr : g.grains) {
            if (gr.active) continue;
            gr.active = true;
            gr.phase = 0;
            gr.position = g.nextStart >= g.sourceLength ? 0 : g.nextStart;
            break;
        }
        g.nextStart += g.startStep;
        if (g.nextStart > g.sourceLength) g.nextStart -= g.sourceLength;
        g.nextStart = wrapPos(g.nextStart, g.sourceLength);
    }
    // The window peaks at 8191, so >> 13 gives one full-height grain roughly unit gain.
    const int64_t s = sum >> 13;
    return s > 32767 ? 32767 : (s < -32767 ? -32767 : int32_t(s));
}

}  // namespace

void RunGrainShifter(GrainShifter& g) {
    // With no output or no count nothing is written; with no source or window, count zeros are
    // written.
    if (!g.output || g.count <= 0) return;
    if (!g.source || g.sourceLength <= 0 || !g.window) {
        std::fill(g.output, g.output + g.count, int16_t(0));
        return;
    }
    for (int32_t made = 0; made < g.count;) {
        // due counts the source samples to compute before the next output; previous and current
        // are the last two of them.
        while (g.due > 0) {
            g.previous = g.current;
            g.current = nextSourceSample(g);
            --g.due;
        }
        const int32_t f = g.outputPhase & 16383;
        // Linear interpolation by the 14-bit fraction f. With outputRate 8192 one output takes f 0
        // and the next f 8192, and only then does due reach 1, so each source sample yields two
        // outputs.
        g.output[made++] = int16_t(add(mul(g.current, f), mul(g.previous, 16383 - f)) >> 14);
        // Only the fraction is carried over; whole steps move into due.
        g.outputPhase = f + g.outputRate;
        g.due += g.outputPhase >> 14;
    }
}

// Uses startStep, interval and phaseIncrement as already set (setParams) and sets outputRate to
// 16384.
bool PrimeGrainShifter(GrainShifter& g, const int16_t* source, int16_t* output, int32_t sourceLength, int32_t count) {
    g.source = source;
    g.output = output;
    g.sourceLength = std::max(sourceLength, 0);
    g.count = count;
    g.window = GrainWindow().data();
    g.windowLength = kGrainWindowLength;
    g.phaseEnd = kGrainPhaseEnd;
    for (auto& gr : g.grains) gr = Grain{};
    const int32_t inc = std::max(g.phaseIncrement, 256);
    const int32_t k = inc >> 8;
    // Places grains as if the shifter had been running. With the defaults, k is 8 and t = s = 1395
    // - 5906 = -4511; grains get s -4511, -3116, -1721 and -326, each with phase -s * 2200, then s
    // = 1069 ends the loop with four grains active and countdown 1069.
    int64_t t = int64_t(g.interval) - kGrainWindowLength / k;
    int64_t s = t;
    size_t used = 0;
    const int32_t len = std::max(g.sourceLength, 1);
    while (s < 1 && used < g.grains.size()) {
        auto& gr = g.grains[used++];
        gr.active = true;
        gr.phase = int32_t(-s * inc);
        // t - s starts at 0 and changes by startStep - interval per grain, so at unity every
        // primed grain starts at position 0.
        gr.position = wrapPos(t - s, len);
        // A grain whose phase is already past the window end is left inactive.
        if (gr.phase >= g.phaseEnd) gr.active = false;
        s += std::max(g.interval, 1);
        t += g.startStep;
    }
    g.countdown = int32_t(std::max<int64_t>(s, 1));
    g.nextStart = wrapPos(t, len);
    g.previous = g.current = 0;
    g.outputPhase = 0;
    g.outputRate = 16384;
    g.due = 1;
    // The interpolation starts from the first windowed sample rather than from 0, so the
    // very first output is not a dropout either.
    if (g.source && g.sourceLength > 0) g.previous = g.current = nextSourceSample(g);
    // false only when all five grains were used while s was still negative.
    return s >= 0;
}

void MixPad(const int16_t* pad, int16_t* stereoOut, int32_t frames, bool fade, int32_t placement) {
    // Fewer than 128 frames add nothing.
    if (!pad || !stereoOut || frames < 128) return;
    // Each add saturates at ±32767.
    auto put = [](int16_t& dst, int32_t v) { dst = int16_t(clampTo(int32_t(dst) + v, -32767, 32767)); };
    // Placement 121..135 writes both channels with tail 64 and shift 6; any other placement writes
    // one channel, left below 121 and right from 136, with tail 32 and shift 5.
    const bool both = placement >= 121 && placement <= 135;
    const int32_t tail = fade ? (both ? 64 : 32) : 0;
    const int shift = both ? 6 : 5;
    const int channel = placement >= 136 ? 1 : 0;
    const int32_t full = frames - tail;
    for (int32_t i = 0; i < frames; ++i) {
        int32_t v = pad[i];
        // The last tail frames are scaled by (tail - 1 - j) >> shift, where j counts from the
        // start of the tail: 63/64 down to 0 in both channels, 31/32 down to 0 in one.
        if (i >= full) v = mul(v, tail - 1 - (i - full)) >> shift;
        if (both) {
            put(stereoOut[2 * i], v);
            put(stereoOut[2 * i + 1], v);
        } else {
            put(stereoOut[2 * i + channel], v);
        }
    }
}

}  // namespace yx::engine
