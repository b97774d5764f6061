// Synthesis building blocks.
#include "content/samples/synth.h"

#include <algorithm>
#include <cmath>

#include "platform/dsp/resample.h"

namespace yx::demo {

Frame frameForTempo(int bpm) {
    Frame f;
    f.bpm = bpm;
    // 4 beats x 60 s / bpm x 44100; exact for the base tempos (140 -> 75600, 90 -> 117600).
    f.samplesPerBar = size_t(std::llround(4.0 * 60.0 * kRate / bpm));
    return f;
}

// One xorshift step with shifts 12, 25 and 27, then a multiply for the output. A nonzero state
// never becomes zero, and the constructor already replaces a zero seed, so the stream never sticks
// at 0.
uint64_t Rng::next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 0x2545F4914F6CDD1Dull;
}
// Keeps the top 53 bits and scales them by 2^-53, so the result lies in [0, 1) and never reaches
// 1.
double Rng::uni() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
double Rng::bi() { return uni() * 2.0 - 1.0; }
// A count of zero or less gives 0; otherwise the result is 0..n-1 from the raw 64-bit value modulo
// n.
int Rng::below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }

// FNV-1a over the key's bytes, with the salt mixed into the offset basis so one key can seed
// several streams. A hash of 0 becomes 1, so the seed is never zero.
uint64_t seedFromKey(const char* key, uint64_t salt) {
    uint64_t h = 1469598103934665603ull ^ salt;
    for (const char* p = key; *p; ++p) h = (h ^ uint8_t(*p)) * 1099511628211ull;
    return h ? h : 1;
}

// MIDI 69 is 440 Hz and each semitone is a factor of 2^(1/12); for example 81 gives 880 Hz.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A polynomial correction over one sample on each side of a wrap. It runs from -1 to 0 in [0, dt)
// and from 0 to +1 in (1-dt, 1), and is 0 elsewhere.
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Subtracting the correction smooths the naive ramp's drop from +1 to -1 at the wrap. Floor keeps
// the phase in [0, 1).
double Osc::saw(double hz) {
    const double dt = hz / kRate;
    double v = 2.0 * phase - 1.0 - blep(phase, dt);
    phase += dt;
    phase -= std::floor(phase);
    return v;
}

// The second correction uses the phase shifted by 1-width, which moves the falling edge to 0. With
// width 0.25, phase 0.25 gives p2 = 1.0, which wraps to 0.
double Osc::square(double hz, double width) {
    const double dt = hz / kRate;
    double v = phase < width ? 1.0 : -1.0;
    v += blep(phase, dt);
    double p2 = phase + 1.0 - width;
    p2 -= std::floor(p2);
    v -= blep(p2, dt);
    phase += dt;
    phase -= std::floor(phase);
    return v;
}

double Osc::sine(double hz) {
    double v = std::sin(2.0 * kPi * phase);
    phase += hz / kRate;
    phase -= std::floor(phase);
    return v;
}

// The level ramps linearly to 1 over the attack, then falls exponentially toward sustain with time
// constant decay. After the gate ends it decays from the level reached at gateLen. An attack of 0
// never divides, because x < 0 cannot hold for t >= 0.
double adsr(double t, double attack, double decay, double sustain, double release, double gateLen) {
    auto level = [&](double x) {
        if (x < attack) return x / attack;
        return sustain + (1.0 - sustain) * std::exp(-(x - attack) / std::max(decay, 1e-4));
    };
    if (t < 0) return 0.0;
    if (t < gateLen) return level(t);
    return level(gateLen) * std::exp(-(t - gateLen) / std::max(release, 1e-4));
}

double expDecay(double t, double tau) { return t < 0 ? 0.0 : std::exp(-t / tau); }

// Each call takes two passes with the half-rate coefficient, so the filter works at twice the
// rate. Damping is 1/q with q floored at 0.5, so damping is at most 2. Callers read low, band or
// high afterwards.
void Svf::run(double in, double hz, double q) {
    // 2 sin(x) by its series: x stays below 0.6, where the error is under 1e-5.
    const double x = kPi * std::clamp(hz, 1.0, 16000.0) / (2.0 * kRate);
    const double x2 = x * x;
    const double f = 2.0 * x * (1.0 - x2 / 6.0 * (1.0 - x2 / 20.0 * (1.0 - x2 / 42.0)));
    const double damp = 1.0 / std::max(q, 0.5);
    for (int i = 0; i < 2; ++i) {
        low += f * band;
        high = in - low - damp * band;
        band += f * high;
    }
}

// The coefficient comes from exp(-2πf/rate); state y persists across calls, one object per signal.
double OnePole::lowpass(double in, double hz) {
    const double a = 1.0 - std::exp(-2.0 * kPi * hz / kRate);
    y += a * (in - y);
    return y;
}

void pluck(Buffer& out, size_t at, size_t len, double hz, double vel, double damping, double pick, Rng& rng) {
    const double period = kRate / hz;
    const size_t n = size_t(period);
    // The fractional part of the period goes into a first-order allpass (tuning).
    const double frac = std::max(period - double(n) - 0.5, 0.05);
    const double c = (1.0 - frac) / (1.0 + frac);
    std::vector<double> line(n);
    // Excitation: noise shaped by the pick position (a comb notch).
    const size_t pickTap = std::max<size_t>(1, size_t(pick * double(n)));
    std::vector<double> exc(n);
    for (auto& e : exc) e = rng.bi();
    // The comb subtracts 0.9 times the excitation pickTap samples earlier, wrapping around the
    // line.
    for (size_t i = 0; i < n; ++i) line[i] = exc[i] - 0.9 * exc[(i + n - pickTap) % n];
    double prev = 0, apX = 0, apY = 0;
    size_t idx = 0;
    for (size_t i = 0; i < len && at + i < out.size(); ++i) {
        double x = line[idx];
        double avg = damping * (0.5 * (x + prev)) ;
        prev = x;
        double y = c * avg + apX - c * apY;
        apX = avg;
        apY = y;
        line[idx] = y;
        idx = (idx + 1) % n;
        out[at + i] += float(x * vel);
    }
}

// The delay lines start empty on each call and the buffer is not lengthened, so any tail past the
// end is lost. Each comb carries a one-pole low-pass (damp 0 means no damping) in a feedback loop
// of gain room.
void reverb(Buffer& buf, double mix, double room, double damp) {
    static const size_t combLen[4] = {1557, 1617, 1491, 1422};
    static const size_t apLen[2] = {556, 441};
    std::vector<double> comb[4], ap[2];
    size_t ci[4] = {}, ai[2] = {};
    double lp[4] = {};
    for (int k = 0; k < 4; ++k) comb[k].assign(combLen[k], 0.0);
    for (int k = 0; k < 2; ++k) ap[k].assign(apLen[k], 0.0);
    for (auto& s : buf) {
        const double in = s * 0.2;
        double acc = 0;
        for (int k = 0; k < 4; ++k) {
            double y = comb[k][ci[k]];
            lp[k] = y * (1.0 - damp) + lp[k] * damp;
            comb[k][ci[k]] = in + lp[k] * room;
            ci[k] = (ci[k] + 1) % combLen[k];
            acc += y;
        }
        for (int k = 0; k < 2; ++k) {
            double b = ap[k][ai[k]];
            double y = -acc + b;
            ap[k][ai[k]] = acc + b * 0.5;
            ai[k] = (ai[k] + 1) % apLen[k];
            acc = y;
        }
        s = float(s * (1.0 - mix) + acc * mix);
    }
}

// Any other vowel, including 'a', uses 800/1150/2900 Hz. The bank's state carries from sample to
// sample, so each voice needs its own bank.
double formant(double in, char vowel, Svf (&bank)[3]) {
    struct F { double f1, f2, f3; };
    F f{800, 1150, 2900};
    switch (vowel) {
        case 'o': f = {450, 800, 2830}; break;
        case 'u': f = {325, 700, 2530}; break;
        case 'e': f = {400, 1700, 2600}; break;
        case 'i': f = {270, 2140, 2950}; break;
        default: break;
    }
    bank[0].run(in, f.f1, 8);
    bank[1].run(in, f.f2, 10);
    bank[2].run(in, f.f3, 12);
    return bank[0].band + 0.6 * bank[1].band + 0.3 * bank[2].band;
}

// The double modulo wraps negative positions too: with n = 10, j = -3 gives ((-3 % 10) + 10) % 10
// = 7.
void addAt(Buffer& dst, const Buffer& src, long at, double gain, bool wrap) {
    const long n = long(dst.size());
    if (n == 0) return;
    for (size_t i = 0; i < src.size(); ++i) {
        long j = at + long(i);
        if (wrap) j = ((j % n) + n) % n;
        else if (j < 0 || j >= n) continue;
        dst[size_t(j)] += float(src[i] * gain);
    }
}

// A one-pole high-pass y = a(y + x - x1) with its cutoff at 20 Hz.
void highpassDc(Buffer& buf, bool circular) {
    const double a = 1.0 / (1.0 + 2.0 * kPi * 20.0 / kRate);
    double x1 = 0, y = 0;
    // A loop runs the filter once to settle, so its state at the start is the steady
    // state the loop reaches at its end: no step at the seam.
    if (circular && !buf.empty()) {
        x1 = buf.back();
        for (float s : buf) {
            y = a * (y + s - x1);
            x1 = s;
        }
    }
    for (auto& s : buf) {
        y = a * (y + s - x1);
        x1 = s;
        s = float(y);
    }
}

// The ramps are linear; the first and last samples become 0, and overlapping fades multiply.
void fadeEdges(Buffer& buf, size_t in, size_t out) {
    in = std::min(in, buf.size());
    out = std::min(out, buf.size());
    for (size_t i = 0; i < in; ++i) buf[i] *= float(double(i) / double(in));
    for (size_t i = 0; i < out; ++i) buf[buf.size() - 1 - i] *= float(double(i) / double(out));
}

namespace {
// RMS over the 1024-sample blocks that are louder than -50 dB below the peak block.
double activeRms(const float* p, size_t n, double scale) {
    // Energies are mean squares per block, and a short final block is averaged over its own
    // length.
    const size_t blk = 1024;
    std::vector<double> energies;
    double maxE = 0;
    for (size_t i = 0; i < n; i += blk) {
        const size_t m = std::min(blk, n - i);
        double e = 0;
        for (size_t k = 0; k < m; ++k) e += double(p[i + k]) * p[i + k];
        e /= double(m);
        energies.push_back(e);
        maxE = std::max(maxE, e);
    }
    // A block counts when its energy is at least 1e-5 of the loudest, which is 50 dB down. Empty
    // input gives 0.
    double sum = 0;
    size_t cnt = 0;
    for (double e : energies)
        if (e >= maxE * 1e-5) { sum += e; ++cnt; }
    return cnt ? std::sqrt(sum / double(cnt)) * scale : 0.0;
}
}  // namespace

// The gain is the smaller of the RMS gain and the peak cap. For example, RMS 0.1 with a -18 dB
// target gives 1.26, and peak 0.9 with -1 dB (0.891) gives 0.99, so 0.99 is used. Silence returns
// 0 and leaves the buffer alone.
double levelTo(Buffer& buf, double rmsDb, double peakDb) {
    double peak = 0;
    for (float s : buf) peak = std::max(peak, double(std::fabs(s)));
    const double rms = activeRms(buf.data(), buf.size(), 1.0);
    if (peak <= 0 || rms <= 0) return 0;
    const double g = std::min(std::pow(10.0, rmsDb / 20.0) / rms, std::pow(10.0, peakDb / 20.0) / peak);
    for (auto& s : buf) s = float(s * g);
    return g;
}

// Samples are scaled by 1/32768; silence reports -200 dB.
double activeRmsDb(const std::vector<int16_t>& s) {
    Buffer f(s.begin(), s.end());
    const double r = activeRms(f.data(), f.size(), 1.0 / 32768.0);
    return r > 0 ? 20.0 * std::log10(r) : -200.0;
}

Buffer resample(const Buffer& in, double fromRate, double toRate) {
    return dsp::resample(in, fromRate, toRate);
}

// Scaling by 32767 with a symmetric clamp means -32768 is never produced.
std::vector<int16_t> toPcm(const Buffer& buf) {
    std::vector<int16_t> out(buf.size());
    for (size_t i = 0; i < buf.size(); ++i) {
        const double v = std::round(double(buf[i]) * 32767.0);
        out[i] = int16_t(std::clamp(v, -32767.0, 32767.0));
    }
    return out;
}

}  // namespace yx::demo
