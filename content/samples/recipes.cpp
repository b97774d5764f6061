// Recipes: drums, bass, keys, sequences, guitars, layers, extras, speech and effects.
#include "content/samples/recipes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/samples/speech.h"
#include "engine/codec/zul_codec.h"

namespace yx::demo {

namespace {

// secs turns a sample index into seconds at kRate; at rounds a fractional sample position to the
// nearest whole sample, halves away from zero (2.5 gives 3, -2.5 gives -3).
double secs(size_t i) { return double(i) / kRate; }
long at(double samples) { return long(std::llround(samples)); }

// ---- drums ------------------------------------------------------------------------------

Buffer membrane(double hz, double bend, double decay, double maxLen) {
    // The buffer always lasts maxLen seconds whatever the decay. The pitch starts at hz x (1 +
    // bend) and falls back to hz with a 20 ms time constant: a 90 Hz tom with bend 0.5 starts at
    // 135 Hz and is near 106.6 Hz after 20 ms.
    Buffer b(size_t(maxLen * kRate));
    Osc o;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = secs(i);
        b[i] = float(o.sine(hz * (1.0 + bend * std::exp(-t / 0.02))) * expDecay(t, decay));
    }
    return b;
}

// Six detuned squares: the metallic ring of hats and cymbals.
double metalCluster(Osc (&o)[6], double scale) {
    // Each square keeps its own phase in o, so the caller must pass the same six oscillators on
    // every sample or the ring turns into clicks.
    static const double f[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    double s = 0;
    for (int k = 0; k < 6; ++k) s += o[k].square(f[k] * scale);
    return s / 6.0;
}

// Bit and rate reduction of the lo-fi kit: every fourth sample held, 6-bit steps, dulled.
void crush(Buffer& b) {
    // The held value is refreshed only when i is a multiple of 4, so each value lasts four
    // samples. It is rounded to steps of 1/32 (0.51 becomes 16/32 = 0.5) and then low-passed at
    // 5000 Hz.
    OnePole lp;
    float held = 0.0f;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i % 4 == 0) held = std::round(b[i] * 32.0f) / 32.0f;
        b[i] = float(lp.lowpass(held, 5000));
    }
}

// pad picks the instrument and set picks the kit. Every noise source draws from rng, so the hits a
// caller renders, and their order, change every later random value.
Buffer drumHit(int pad, int set, bool electro, Rng& rng, const Frame& f) {
    // The kits differ in tuning and length; the boom kit is the electronic sound tuned down
    // with long kicks, the hand-percussion kit tight and high.
    const double tune = set == kAcoustic2 ? 1.08 : set == kBoom ? 0.85 : set == kHandPerc ? 1.25 : 1.0;
    const double dec = set == kAcoustic2 ? 0.8 : set == kBoom ? 1.5 : set == kHandPerc ? 0.6 : 1.0;
    // The boom kit always takes the electronic branches, whatever electro the caller passed.
    if (set == kBoom) electro = true;
    const double barSec = double(f.samplesPerBar) / kRate;
    // Every length asked for is capped at one bar of the frame, so slow tempos keep full tails and
    // fast ones cut long cymbals short.
    auto len = [&](double s) { return size_t(std::min(s, barSec) * kRate); };
    Buffer b;
    switch (pad) {
        case kKick: {
            // Electronic kicks decay over 0.6 s (0.9 s in the boom kit). Acoustic kicks use 0.3 s
            // scaled by the kit's dec.
            const double decay = electro ? 0.6 * (set == kBoom ? 1.5 : 1.0) : 0.3 * dec;
            b.assign(len(electro ? 1.2 : 0.6), 0.0f);
            Osc o;
            for (size_t i = 0; i < b.size(); ++i) {
                const double t = secs(i);
                // The pitch drops from base + 105 Hz to the base: an electronic kick at tune 1
                // starts at 147 Hz and settles at 42 Hz with a 50 ms time constant.
                const double hz = (electro ? 42 : 45) * tune + 105 * std::exp(-t / (electro ? 0.05 : 0.03));
                double v = o.sine(hz) * expDecay(t, decay);
                // A noise burst over the first 4 ms, ramping linearly to zero, gives the beater
                // click.
                if (t < 0.004) v += 0.4 * rng.bi() * (1 - t / 0.004);  // click
                // tanh with a gain of 1.5 rounds off the peaks and keeps the kick within ±1.
                b[i] = float(std::tanh(1.5 * v));
            }
            break;
        }
        case kSnare:
        case kClap:
        case kSnap:
        case kShaker: {
            // Each pad band-passes noise at its own centre. Electronic kits raise it by 30%, so an
            // electro snare sits at 3900 Hz.
            double centre = pad == kSnare ? 3000 : pad == kClap ? 1200 : pad == kSnap ? 2500 : 6000;
            if (electro) centre *= 1.3;
            const double tail = pad == kSnare ? 0.15 : pad == kClap ? 0.14 : pad == kSnap ? 0.05 : 0.06;
            b.assign(len(0.5), 0.0f);
            Svf bp;
            Osc body;
            for (size_t i = 0; i < b.size(); ++i) {
                const double t = secs(i);
                double env;
                if (pad == kClap) {
                    // Three bursts 10 ms apart, then the tail.
                    env = t < 0.03 ? std::exp(-std::fmod(t, 0.01) / 0.003) : std::exp(-(t - 0.03) / tail);
                } else if (pad == kShaker) {
                    // The shaker fades in linearly over 10 ms so its attack is soft.
                    env = std::min(1.0, t / 0.01) * expDecay(t, tail * dec);
                } else {
                    env = expDecay(t, tail * dec);
                }
                bp.run(rng.bi(), centre * tune, 1.5);
                double v = bp.band * env;
                // Only the snare adds a 180 Hz sine body, and it dies away faster (80 ms) than the
                // noise.
                if (pad == kSnare) v += 0.8 * body.sine(180 * tune) * expDecay(t, 0.08);
                b[i] = float(v);
            }
            break;
        }
        case kClosedHat:
        case kOpenHat:
        case kRide:
        case kCrash: {
            // The buffer is five decay times long, capped at a bar: 0.25 s for the closed hat and
            // 7.5 s for the crash before the cap.
            const double decay = pad == kClosedHat ? 0.05 : pad == kOpenHat ? 0.4 : pad == kRide ? 0.7 : 1.5;
            const double noiseMix = pad == kRide ? 0.3 : pad == kCrash ? 0.8 : 0.6;
            b.assign(len(decay * 5), 0.0f);
            Osc o[6];
            Svf hp;
            for (size_t i = 0; i < b.size(); ++i) {
                const double t = secs(i);
                // Ride, hats and crash mix the square cluster with noise in different amounts: 30%
                // noise for the ride, 80% for the crash and 60% for the hats. Electronic kits
                // raise the cluster by 40%.
                const double src = metalCluster(o, (electro ? 1.4 : 1.0) * tune) * (1 - noiseMix) + rng.bi() * noiseMix;
                hp.run(src, pad == kRide ? 5000 : 7000, 0.8);
                // The 0.5 ms ramp at the start keeps the high-passed onset from clicking.
                b[i] = float(hp.high * expDecay(t, decay * dec) * std::min(1.0, t / 0.0005));
            }
            break;
        }
        case kLowTom:
        case kMidTom:
        case kHighTom:
            // Tom pitch is 90, 130 or 180 Hz times the kit's tune. Electronic kits lower it by 10%
            // and double the bend.
            b = membrane((pad == kLowTom ? 90 : pad == kMidTom ? 130 : 180) * tune * (electro ? 0.9 : 1.0),
                         electro ? 1.0 : 0.5, 0.3 * dec, 1.2);
            break;
        case kConga:
            b = membrane(220 * tune, 0.3, 0.2 * dec, 0.8);
            break;
        case kBongo:
            b = membrane(380 * tune, 0.3, 0.12 * dec, 0.6);
            break;
        case kRim: {
            b.assign(len(0.2), 0.0f);
            Osc a, c;
            for (size_t i = 0; i < b.size(); ++i) {
                const double t = secs(i);
                b[i] = float((a.sine(1700 * tune) * 0.6 + c.sine(500 * tune) * 0.4 + 0.3 * rng.bi() * expDecay(t, 0.002)) *
                             expDecay(t, 0.012));
            }
            break;
        }
        case kCowbell: {
            b.assign(len(0.8), 0.0f);
            Osc a, c;
            Svf bp;
            for (size_t i = 0; i < b.size(); ++i) {
                const double t = secs(i);
                bp.run(a.square(540 * tune) + c.square(800 * tune), 2000, 1.2);
                b[i] = float(bp.band * (0.7 * expDecay(t, 0.03) + 0.3 * expDecay(t, 0.25 * dec)));
            }
            break;
        }
        default:
            // Pads outside the known set yield 64 silent samples rather than an empty buffer.
            b.assign(64, 0.0f);
    }
    // The lo-fi crush runs after every pad, so it reaches each instrument of that kit.
    if (set == kLoFi) crush(b);
    return b;
}

// ---- chords and notes -------------------------------------------------------------------

// The chord of a bar: loops of four bars or more follow the family's progression, shorter
// ones rest on the tonic. Midi notes of a root-position triad around middle C.
std::array<int, 3> chordOf(Family fam, int bar, int bars) {
    // Each table holds four triads, one per bar of a four-bar progression.
    static const std::array<int, 3> am[4] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    static const std::array<int, 3> em[4] = {{52, 55, 59}, {48, 52, 55}, {55, 59, 62}, {50, 54, 57}};
    // For example, bar 5 of an eight-bar loop uses index 1, while every bar of a two-bar loop uses
    // index 0.
    const int k = bars >= 4 ? bar % 4 : 0;
    return fam == Family::Em ? em[k] : am[k];
}

// The note is written for len samples plus a 50 ms release tail and added into b. Samples that
// fall outside b are skipped, so start may be negative or run past the end. Variant 0 is a quiet
// saw over a full sub, 1 a resonant filter that opens brighter, 2 a square, and 3 doubles the
// sub's frequency so it sits at the note.
void bassNote(Buffer& b, long start, size_t len, int midi, double vel, int variant, double glideFrom) {
    Osc o, sub;
    Svf lp;
    const double hz = noteHz(midi);
    for (size_t i = 0; i < len + size_t(0.05 * kRate); ++i) {
        const long j = start + long(i);
        if (j < 0 || j >= long(b.size())) continue;
        const double t = secs(i);
        double f = hz;
        // glideFrom is in Hz. Zero or less means no glide; otherwise the pitch falls from
        // glideFrom to the note with a 60 ms time constant.
        if (glideFrom > 0) f = hz + (glideFrom - hz) * std::exp(-t / 0.06);
        double src = variant == 2 ? o.square(f) : o.saw(f);
        if (variant == 0) src *= 0.4;
        src += sub.sine(f * 0.5 * (variant == 3 ? 2.0 : 1.0)) * (variant == 0 ? 1.0 : 0.6);
        // The cutoff starts at 150 + 3000 Hz (variant 1) or 150 + 1500 Hz and closes to 150 Hz
        // with a 120 ms time constant.
        lp.run(src, 150 + (variant == 1 ? 3000 : 1500) * std::exp(-t / 0.12), variant == 1 ? 4 : 2);
        // The envelope's last argument is the note length, so the extra 50 ms rendered above is
        // room for the 30 ms release.
        const double env = adsr(t, 0.004, 0.3, variant == 3 ? 0.8 : 0.5, 0.03, secs(len));
        b[size_t(j)] += float(lp.low * env * vel);
    }
}

enum class KeyVoice { EPiano, Organ, Piano, Pluck, Brass };

// The tail after len is 1 s for the piano and 0.3 s for the other voices. The pluck voice hands
// the whole note to pluck and is skipped when start is negative.
void keyNote(Buffer& b, long start, size_t len, int midi, double vel, KeyVoice v, Rng& rng) {
    const double hz = noteHz(midi);
    const size_t total = len + size_t((v == KeyVoice::Piano ? 1.0 : 0.3) * kRate);
    if (v == KeyVoice::Pluck) {
        if (start >= 0) pluck(b, size_t(start), total, hz, vel * 0.6, 0.996, 0.2 + 0.1 * rng.uni(), rng);
        return;
    }
    Osc c, m, h[6];
    Svf lp;
    // These set up one rotating phasor per piano partial. pr and pi hold its real and imaginary
    // parts, pc and ps its per-sample rotation, and pd its per-sample decay.
    double pr[6], pi[6], pc[6], ps[6], pd[6];
    for (int k = 0; k < 6; ++k) {
        // Partials are stretched above whole multiples: the sixth lands at 6 x hz x sqrt(1.0144),
        // about 6.04 x hz.
        const double fk = (k + 1) * hz * std::sqrt(1 + 0.0004 * (k + 1) * (k + 1));
        pr[k] = 1.0;
        pi[k] = 0.0;
        pc[k] = std::cos(2 * kPi * fk / kRate);
        ps[k] = std::sin(2 * kPi * fk / kRate);
        // The decay rate rises with the partial number, from 1.7 per second for the fundamental
        // (about 0.59 s time constant) to 6.2 per second for the sixth.
        pd[k] = std::exp(-(0.8 + 0.9 * (k + 1)) / kRate);
    }
    for (size_t i = 0; i < total; ++i) {
        const long j = start + long(i);
        if (j < 0 || j >= long(b.size())) continue;
        const double t = secs(i);
        double s = 0, env = 1;
        switch (v) {
            case KeyVoice::EPiano: {
                // The FM index falls from 2.5 over 250 ms. The carrier's phase is read before
                // c.sine advances it, so this order has to stay.
                const double idx = 2.5 * std::exp(-t / 0.25);
                s = std::sin(2 * kPi * c.phase + idx * m.sine(hz));
                c.sine(hz);
                env = adsr(t, 0.002, 0.8, 0.25, 0.12, secs(len));
                break;
            }
            case KeyVoice::Organ: {
                static const double amp[6] = {1.0, 0.7, 0.5, 0.3, 0.2, 0.15};
                // The first multiplier of 0.5 adds a sub-octave drawbar below the fundamental.
                static const double mul[6] = {0.5, 1, 2, 3, 4, 6};
                for (int k = 0; k < 6; ++k) s += amp[k] * h[k].sine(hz * mul[k]);
                // A burst of noise over the first 4 ms gives the organ key click.
                s = s / 2.0 + (t < 0.004 ? 0.2 * rng.bi() : 0.0);
                env = adsr(t, 0.005, 0.05, 0.9, 0.04, secs(len));
                break;
            }
            case KeyVoice::Piano: {
                // Inharmonic partials as rotating phasors, each with its own decay.
                for (int k = 0; k < 6; ++k) {
                    // A complex multiply rotates the phasor by one sample and then scales it by
                    // the decay. Its imaginary part, which starts at 0, is the sine output.
                    const double re = pr[k] * pc[k] - pi[k] * ps[k];
                    pi[k] = pr[k] * ps[k] + pi[k] * pc[k];
                    pr[k] = re * pd[k];
                    pi[k] *= pd[k];
                    s += pi[k] / (k + 1);
                }
                // With a sustain of 0, the piano note dies over the 2 s decay even while the key
                // is held.
                env = adsr(t, 0.002, 2.0, 0.0, 0.15, secs(len));
                break;
            }
            case KeyVoice::Brass: {
                // The brass cutoff follows its own envelope, from 300 Hz up to 300 + 2500 x
                // envelope, so the tone opens with the attack.
                lp.run(c.saw(hz) + 0.5 * m.saw(hz * 1.006), 300 + 2500 * adsr(t, 0.03, 0.2, 0.4, 0.1, secs(len)), 1.2);
                s = lp.low;
                env = adsr(t, 0.02, 0.2, 0.7, 0.08, secs(len));
                break;
            }
            default:
                break;
        }
        b[size_t(j)] += float(s * env * vel);
    }
}

// Each chord note gets fresh oscillators with random phases and fresh filters, so the notes never
// share filter state. Each note rings 0.4 s past len, and the result is added into b.
void padChord(Buffer& b, long start, size_t len, const std::array<int, 3>& chord, int variant, Rng& rng) {
    for (int n : chord) {
        Osc o[5];
        for (auto& x : o) x.phase = rng.uni();
        Svf lp, fb[3];
        const double hz = noteHz(n);
        for (size_t i = 0; i < len + size_t(0.4 * kRate); ++i) {
            const long j = start + long(i);
            if (j < 0 || j >= long(b.size())) continue;
            const double t = secs(i);
            double s = 0;
            static const double det[5] = {-0.012, -0.005, 0.0, 0.006, 0.011};
            // Variant 2 uses only the two lowest detuned saws and sends them through the vowel
            // filter instead of the low-pass.
            const int voices = variant == 2 ? 2 : 5;
            // Variant 1 is the dark pad: an octave down, slow and closed.
            for (int k = 0; k < voices; ++k) s += o[k].saw(hz * (1 + det[k]) * (variant == 1 ? 0.5 : 1));
            s /= voices;
            double v;
            if (variant == 2) {
                // The vowel changes from 'a' to 'o' halfway through the note length.
                v = formant(s, t < secs(len) / 2 ? 'a' : 'o', fb) * 1.5;
            } else {
                const double open = variant == 1 ? 350 : 900;
                // A 0.25 Hz sine moves the cutoff between 600 and 1500 Hz for the bright pads and
                // between 250 and 600 Hz for the dark one.
                lp.run(s, (variant == 1 ? 250 : 600) + open * (0.5 + 0.5 * std::sin(2 * kPi * 0.25 * t)), 1.0);
                v = lp.low * (variant == 1 ? 1.4 : 1.0);
            }
            const double attack = variant == 1 ? 0.6 : 0.4;
            b[size_t(j)] += float(v * adsr(t, attack, 1.0, 0.9, 0.35, secs(len)) * 0.5);
        }
    }
}

// ---- strings ----------------------------------------------------------------------------

// A bowed string: two slightly detuned saws with vibrato that grows in, through a low-pass
// that follows the pitch, with a slow or a sharp attack.
void bowedNote(Buffer& b, long start, size_t len, int midi, double vel, double attack, Rng& rng) {
    // Random start phases keep stacked bowed notes from adding up in phase.
    Osc a, c, lfo;
    a.phase = rng.uni();
    c.phase = rng.uni();
    lfo.phase = rng.uni();
    Svf lp;
    const double hz = noteHz(midi);
    const double release = 0.25;
    for (size_t i = 0; i < len + size_t(release * kRate); ++i) {
        const long j = start + long(i);
        if (j < 0 || j >= long(b.size())) continue;
        const double t = secs(i);
        // The vibrato depth grows linearly to ±0.5% over the first 0.4 s, at 5.5 Hz.
        const double vib = 1 + 0.005 * std::min(1.0, t / 0.4) * lfo.sine(5.5);
        const double s = 0.5 * (a.saw(hz * vib) + c.saw(hz * vib * 1.004));
        // The cutoff rises with pitch (1200 Hz + 3 x hz) and is capped at 9000 Hz.
        lp.run(s, std::min(9000.0, 1200 + 3 * hz), 0.8);
        b[size_t(j)] += float(lp.low * adsr(t, attack, 0.3, 0.85, release, secs(len)) * vel);
    }
}

// Strings, by variant: 0 ensemble chords, 1 pizzicato, 2 a short stab (one-shot), 3 a cello
// on the roots, 4 a violin line on the chord tones.
Buffer strings(const Entry& e, const Frame& f, Rng& rng, size_t total) {
    // Loop variants write into total samples, which gives one extra bar. Whatever lands past the
    // loop length is folded back onto its start by finishLoop.
    Buffer b(total, 0.0f);
    const double s16 = f.sixteenth();
    if (e.variant == 2) {
        // The stab is the tonic triad an octave up, 0.25 s long with a 10 ms attack, followed by a
        // short reverb.
        for (int n : chordOf(e.family, 0, 1)) bowedNote(b, 0, size_t(0.25 * kRate), n + 12, 0.35, 0.01, rng);
        reverb(b, 0.2, 0.7, 0.3);
        return b;
    }
    // The bar loop runs one bar past e.bars, and bar % e.bars gives that extra bar the first bar's
    // chord, so the tails that get folded continue the loop's start.
    for (int bar = 0; bar <= e.bars; ++bar) {
        const auto ch = chordOf(e.family, bar % e.bars, e.bars);
        const long barPos = at(bar * double(f.samplesPerBar));
        switch (e.variant) {
            case 0:
                for (int n : ch) bowedNote(b, barPos, f.samplesPerBar, n, 0.22, 0.3, rng);
                // The ensemble adds the chord root an octave below under the triad.
                bowedNote(b, barPos, f.samplesPerBar, ch[0] - 12, 0.18, 0.3, rng);
                break;
            case 1: {
                // Pizzicato plays eight eighths a bar, arpeggiating the triad in this order.
                static const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
                for (int i = 0; i < 8; ++i)
                    pluck(b, size_t(barPos + at(i * 2 * s16)), size_t(2 * s16), noteHz(ch[size_t(order[i])]), 0.5, 0.97,
                          0.3, rng);
                break;
            }
            case 3:
                // The cello plays the root two octaves down, raised an octave when the root is
                // below 55: root 52 plays 40, root 57 plays 33. The chord's top note follows on
                // beat three, eight sixteenths in.
                bowedNote(b, barPos, size_t(f.samplesPerBar / 2), ch[0] - 24 + 12 * (ch[0] < 55), 0.5, 0.08, rng);
                bowedNote(b, barPos + at(8 * s16), size_t(f.samplesPerBar / 2), ch[2] - 24, 0.45, 0.08, rng);
                break;
            default: {
                // The violin steps through the chord tones once per quarter. Adding bar to q
                // shifts the start of the line by one tone each bar.
                static const int line[4] = {2, 1, 0, 1};
                for (int q = 0; q < 4; ++q)
                    bowedNote(b, barPos + at(q * 4 * s16), size_t(3.6 * s16), ch[size_t(line[(q + bar) % 4])] + 12, 0.4,
                              0.05, rng);
                break;
            }
        }
    }
    reverb(b, 0.25, 0.8, 0.3);
    return b;
}

// ---- speech -----------------------------------------------------------------------------

std::vector<std::string> words(const char* phrase) {
    // Runs of spaces produce no empty words, and an empty phrase gives an empty list.
    std::vector<std::string> w;
    std::string cur;
    for (const char* p = phrase; *p; ++p) {
        if (*p == ' ') {
            if (!cur.empty()) w.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty()) w.push_back(cur);
    return w;
}

// speech and voice pick these four voices by variant % 4.
const Voice kRapVoices[4] = {{"en+m3", 35, 190}, {"en+m1", 45, 200}, {"en+f3", 55, 190}, {"en+m7", 30, 180}};

// The carrier sine starts at phase 0 on sample 0, so the first sample always becomes 0.
void ringMod(Buffer& b, double hz) {
    for (size_t i = 0; i < b.size(); ++i) b[i] = float(b[i] * std::sin(2 * kPi * hz * secs(i)));
}

// ---- the recipes ------------------------------------------------------------------------

Buffer beat(const Entry& e, const Frame& f, Rng& rng, size_t total) {
    // Each pad of kit 0 is rendered once and reused at every position. These renders draw from rng
    // before any timing jitter does.
    Buffer b(total, 0.0f);
    Buffer hits[kPadCount];
    for (int p = 0; p < kPadCount; ++p) hits[p] = drumHit(p, 0, false, rng, f);
    // Styles 0..5: house, break, half-time, techno, fast snare, fills; style 6 plays two
    // breakbeat bars in each bar (drum'n'bass over a half-time bar).
    const int style = e.recipe == Recipe::PercLoop ? -1 : e.variant / 8;
    const int k = e.variant % 8;
    // Styles map to groove banks of eight, with style 5 taking bank 6. A groove number is bank x 8
    // + pattern, so style 3 pattern 2 is groove 26.
    static const int styleToGroove[6] = {0, 1, 2, 3, 4, 6};
    const bool swing = k % 2 == 1 && style != 6;
    // cells holds one 16-bit mask per pad, with bit s set when that pad plays on step s.
    auto play = [&](const std::array<int16_t, 16>& cells, double from, double step, bool first) {
        for (int p = 0; p < kPadCount; ++p)
            for (int s = 0; s < 16; ++s) {
                if (!(uint16_t(cells[p]) & (1u << s))) continue;
                double pos = from + s * step;
                // With swing, odd steps are played a third of a step late.
                if (swing && s % 2 == 1) pos += step / 3.0;
                // Every hit is jittered by up to ±3 ms, except the first step of the first bar,
                // which stays on the loop start.
                if (!(first && s == 0)) pos += rng.bi() * 0.003 * kRate;  // +-3 ms
                // Quarter-note steps play at full velocity and the others at 0.8, each with ±10%
                // randomness. All pads other than the kick are scaled by 0.6.
                const double vel = (1.0 + 0.1 * rng.bi()) * (s % 4 == 0 ? 1.0 : 0.8);
                addAt(b, hits[p], at(pos), vel * (p == kKick ? 1.0 : 0.6));
            }
    };
    // Like the tonal recipes, the beat renders an extra bar, and finishLoop folds it onto the loop
    // start.
    for (int bar = 0; bar <= e.bars; ++bar) {  // the extra bar wraps into the start
        const double barPos = bar * double(f.samplesPerBar);
        std::array<int16_t, 16> cells{};
        if (style < 0) {
            // Percussion loops: one or two instruments of the latin set.
            static const int inst[6][2] = {{kShaker, kShaker}, {kConga, kBongo}, {kBongo, kConga},
                                           {kCowbell, kRim}, {kRim, kSnap}, {kConga, kShaker}};
            const int v = e.variant % 6;
            // -1 as an int16 sets all 16 bits, so variant 0 plays the shaker on every sixteenth.
            // The other variants use fixed masks for their two instruments.
            cells[inst[v][0]] = int16_t(v == 0 ? -1 : 0x5A5A);
            cells[inst[v][1]] = int16_t(v == 0 ? -1 : 0x2492);
        } else if (style == 6) {
            // Each half of the bar plays a full 16-step groove from bank 1 at half-sixteenth
            // steps. The second half shifts the pattern by 3: with k = 6 the halves use grooves 14
            // and 9.
            for (int half = 0; half < 2; ++half)
                play(grooveCells(8 + (k + half * 3) % 8), barPos + half * 8 * f.sixteenth(), f.sixteenth() / 2,
                     bar == 0 && half == 0);
            // The continue skips the shared play call below, since both halves have already been
            // played.
            continue;
        } else {
            // Only loops of two bars or more get a different last bar. Style 5 uses groove 48 + (k
            // + 3) % 8 and the other styles groove 48 + k: for k = 2 that is 53 and 50.
            const bool lastBar = bar == e.bars - 1 && e.bars > 1;
            const int g = styleToGroove[std::min(style, 5)] * 8 + (lastBar ? (k + 3) % 8 : k);
            cells = grooveCells(lastBar && style != 5 ? 48 + k : g);
        }
        play(cells, barPos, f.sixteenth(), bar == 0);
    }
    return b;
}

Buffer tonal(const Entry& e, const Frame& f, Rng& rng, size_t total) {
    Buffer b(total, 0.0f);
    // bars includes the extra bar that finishLoop folds back onto the start.
    const int bars = e.bars + 1;
    const double s16 = f.sixteenth();
    for (int bar = 0; bar < bars; ++bar) {
        const auto ch = chordOf(e.family, bar % e.bars, e.bars);
        const double barPos = bar * double(f.samplesPerBar);
        switch (e.recipe) {
            case Recipe::Bass: {
                // The bass root is two octaves below the chord root, lifted an octave when that is
                // below 33: 57 gives 33, 48 gives 36.
                const int root = ch[0] - 24 + (ch[0] - 24 < 33 ? 12 : 0);
                const int kind = e.variant % 4, busy = e.variant / 4;
                if (kind == 3) {  // 808 glides: long notes sliding into the next
                    // From the second bar on, the long note slides in from a fourth above. The
                    // fifth on step 12 glides up from the root.
                    bassNote(b, at(barPos), size_t(f.samplesPerBar * 0.7), root, 0.9, 3, bar ? noteHz(root + 5) : 0);
                    bassNote(b, at(barPos + 12 * s16), size_t(3 * s16), root + 7, 0.7, 3, noteHz(root));
                } else {
                    static const int pat[3][8] = {{0, 2, 4, 6, 8, 10, 12, 14}, {2, 6, 10, 14, -1, -1, -1, -1},
                                                  {0, 3, 6, 8, 11, 14, -1, -1}};
                    // The pattern is chosen by (kind + busy) % 3, and -1 ends a row. In every
                    // pattern with six or more notes, the sixth note (i == 5) jumps an octave, and
                    // the first note is accented.
                    const int* p = pat[(kind + busy) % 3];
                    for (int i = 0; i < 8 && p[i] >= 0; ++i) {
                        const int note = root + (i == 5 ? 12 : 0);
                        bassNote(b, at(barPos + p[i] * s16), size_t(1.6 * s16), note, 0.8 + 0.2 * (i == 0), kind, 0);
                    }
                }
                break;
            }
            case Recipe::Keys: {
                // Kinds 0 and 3 both use the electric piano. Kind 3's stabs are raised by one more
                // octave, and variants 4 and up move everything up an octave.
                const int kind = e.variant % 4, up = e.variant >= 4 ? 12 : 0;
                const KeyVoice v = kind == 1 ? KeyVoice::Organ : kind == 2 ? KeyVoice::Piano : KeyVoice::EPiano;
                if (kind == 0) {
                    // Kind 0 holds the chord for a bar less one sixteenth.
                    for (int n : ch) keyNote(b, at(barPos), size_t(f.samplesPerBar - s16), n + up, 0.3, v, rng);
                } else {
                    // Rows list stab steps for kinds 1 to 3. Row 0 is never read, because kind 0
                    // holds a chord instead.
                    static const int stab[4][4] = {{0, 0, 0, 0}, {2, 6, 10, 14}, {0, 3, 8, 11}, {2, 7, 10, 15}};
                    for (int i = 0; i < 4; ++i)
                        for (int n : ch)
                            keyNote(b, at(barPos + stab[kind][i] * s16), size_t(1.5 * s16), n + up + 12 * (kind == 3),
                                    0.3, v, rng);
                }
                break;
            }
            case Recipe::Sequence: {
                // The sequence cycles through the triad an octave up and then the root two octaves
                // up. Variant 2 steps by three, playing them in the order 0, 3, 2, 1.
                const int notes[4] = {ch[0] + 12, ch[1] + 12, ch[2] + 12, ch[0] + 24};
                Osc o;
                Svf lp;
                for (int s = 0; s < 16; ++s) {
                    const int n = notes[(s * (e.variant == 2 ? 3 : 1)) % 4];
                    if (e.variant == 3) {
                        keyNote(b, at(barPos + s * s16), size_t(s16), n, 0.5, KeyVoice::Pluck, rng);
                        continue;
                    }
                    const long start = at(barPos + s * s16);
                    const double gate = e.variant == 2 ? 0.35 : 0.8;
                    for (size_t i = 0; i < size_t(s16); ++i) {
                        const long j = start + long(i);
                        // Notes that run past the buffer end stop there. The extra bar keeps the
                        // last bar's notes inside.
                        if (j >= long(b.size())) break;
                        const double t = secs(i);
                        // Variant 1 opens the filter along a raised cosine over the whole loop: 0
                        // at the start, 1 halfway, back to 0 at the end.
                        const double sweep = e.variant == 1 ? 0.5 - 0.5 * std::cos(2 * kPi * (bar * 16 + s) / (16.0 * bars)) : 0.5;
                        // The cutoff starts at 700 + 4000 x sweep Hz on each step and closes back
                        // toward 700 Hz with a 50 ms time constant.
                        lp.run(o.saw(noteHz(n)), 400 + 4000 * sweep * std::exp(-t / 0.05) + 300, 3);
                        // The gate is 35% of a sixteenth for variant 2 and 80% otherwise. The
                        // release comes after it.
                        b[size_t(j)] += float(lp.low * adsr(t, 0.002, 0.05, 0.6, 0.01, secs(size_t(s16 * gate))) * 0.5);
                    }
                }
                break;
            }
            case Recipe::Guitar: {
                // Six strings: the triad over two octaves.
                const int strings[6] = {ch[0] - 12, ch[2] - 12, ch[0], ch[1], ch[2], ch[0] + 12};
                auto strum = [&](double pos, bool down, double vel, double damp) {
                    // The strum takes 8 to 15 ms in all, shared out over the five gaps between six
                    // strings.
                    const double spread = (8 + 7 * rng.uni()) * 0.001 * kRate / 5.0;  // 8..15 ms over the strings
                    for (int k = 0; k < 6; ++k) {
                        // Downstrokes start from the lowest string and upstrokes from the highest.
                        const int idx = down ? k : 5 - k;
                        const long st = at(pos + k * spread);
                        // Strings that would start past the buffer end are dropped.
                        if (st < long(b.size()))
                            pluck(b, size_t(st), size_t(f.samplesPerBar / 2), noteHz(strings[idx]), vel * 0.25, damp,
                                  0.15 + 0.1 * rng.uni(), rng);
                    }
                };
                if (e.variant == 0) {
                    static const int s[6] = {0, 3, 6, 8, 10, 14};
                    // Variant 0 strums on steps 0, 3, 6, 8, 10 and 14, alternating down and up,
                    // with the first stroke accented.
                    for (int i = 0; i < 6; ++i) strum(barPos + s[i] * s16, i % 2 == 0, i == 0 ? 1.0 : 0.7, 0.996);
                } else if (e.variant == 1) {
                    // Variant 1 plays damped eighths on the root an octave down (damping 0.95).
                    for (int s = 0; s < 16; s += 2)
                        pluck(b, size_t(at(barPos + s * s16)), size_t(2 * s16), noteHz(ch[0] - 12), 0.5, 0.95, 0.1, rng);
                } else if (e.variant == 2) {
                    // The riff indexes the six strings, where index 5 is the root an octave up.
                    // Every note is raised a further octave.
                    static const int riff[8] = {0, 2, 1, 2, 0, 2, 1, 5};
                    for (int i = 0; i < 8; ++i)
                        pluck(b, size_t(at(barPos + i * 2 * s16)), size_t(4 * s16), noteHz(strings[riff[i]] + 12), 0.5,
                              0.993, 0.2, rng);
                } else {
                    // Variant 3 plays upstrokes only, on steps 2, 6, 10 and 14.
                    for (int s = 2; s < 16; s += 4) strum(barPos + s * s16, false, 0.7, 0.98);
                }
                break;
            }
            case Recipe::Layer:
                if (e.variant == 3) {
                    for (int n : ch) keyNote(b, at(barPos), f.samplesPerBar, n, 0.25, KeyVoice::Organ, rng);
                } else {
                    padChord(b, at(barPos), f.samplesPerBar, ch, e.variant, rng);
                }
                break;
            default:
                break;
        }
    }
    // Guitar and layer buffers get their reverb once, after all bars are written.
    if (e.recipe == Recipe::Guitar || e.recipe == Recipe::Layer) reverb(b, 0.25, 0.8, 0.3);
    return b;
}

Buffer bandLoop(const Entry& e, const Frame& f, Rng& rng, size_t total) {
    // The band loop sums a beat, a bass and a keys part. All three are copies of e with another
    // recipe and draw from the same rng one after another.
    Entry d = e;
    d.recipe = Recipe::Beat;
    // Variants 4..7 (the groove loops): half-time and break beats under piano or guitar.
    static const int drumStyle[8] = {0, 1, 0, 3, 2, 1, 2, 4};
    // Groove variants use pattern 1 of the chosen drum style, which swings because the pattern
    // number is odd. Variant 5, for example, becomes beat variant 9.
    d.variant = drumStyle[e.variant % 8] * 8 + (e.variant >= 4 ? 1 : 0);
    Buffer b = beat(d, f, rng, total);
    Entry bass = e;
    bass.recipe = Recipe::Bass;
    // The bass variant is e.variant % 3, so the kind is 0 to 2 and busy is 0. The 808 glide is
    // never chosen.
    bass.variant = e.variant % 3;
    Buffer bb = tonal(bass, f, rng, total);
    Entry keys = e;
    // Groove variants use strummed guitar (odd) or piano stabs (even). Variants below 4 use organ
    // stabs (odd) or a bright pad (even).
    if (e.variant >= 4) {
        keys.recipe = e.variant % 2 ? Recipe::Guitar : Recipe::Keys;
        keys.variant = e.variant % 2 ? 3 : 2;
    } else {
        keys.recipe = e.variant % 2 ? Recipe::Keys : Recipe::Layer;
        keys.variant = e.variant % 2 ? 1 : 0;
    }
    Buffer kb = tonal(keys, f, rng, total);
    // The bass is mixed in at 0.8 and the keys at 0.5. Each part holds exactly total samples.
    for (size_t i = 0; i < total; ++i) b[i] += 0.8f * bb[i] + 0.5f * kb[i];
    return b;
}

Buffer speech(const Entry& e, const Frame& f, Rng& rng, size_t total) {
    Buffer b(total, 0.0f);
    // The voice is chosen by variant % 4. The phrase is split at spaces into words.
    const Voice& v = kRapVoices[e.variant % 4];
    const auto w = words(e.phrase);
    // One word per eighth (per sixteenth for long phrases), repeated each bar.
    const double step = w.size() > 4 ? f.sixteenth() * 2 : f.beat() / 2;
    for (int bar = 0; bar < e.bars; ++bar) {
        Voice vb = v;
        // Odd bars raise the voice's pitch by 8 for call-and-answer.
        vb.pitch += bar % 2 ? 8 : 0;
        for (size_t i = 0; i < w.size(); ++i) {
            // Each word is synthesised again for every bar, with that bar's pitch.
            Buffer word = speak(w[i], vb);
            // Each word is cut to its slot so that the phrase rides the beat.
            const size_t slot = size_t(step * (i + 1 == w.size() ? 3 : 1.9));
            if (word.size() > slot) word.resize(slot);
            fadeEdges(word, 16, 256);
            addAt(b, word, at(bar * double(f.samplesPerBar) + i * step), 1.0);
        }
    }
    return b;
}

Buffer voice(const Entry& e, const Frame& f, Rng& rng, size_t total) {
    // Variants 10 to 19 sing the chord tones as vowels, 'u' for odd variants and 'a' for even.
    // Like the other loops, they render one extra bar.
    if (e.variant >= 10 && e.variant < 20) {  // formant vowels on the chord tones
        Buffer b(total, 0.0f);
        for (int bar = 0; bar <= e.bars; ++bar) {
            const auto ch = chordOf(e.family, bar % e.bars, e.bars);
            for (int n : ch) {
                Osc o, lfo;
                Svf fb[3];
                const long start = at(bar * double(f.samplesPerBar));
                for (size_t i = 0; i < f.samplesPerBar + size_t(0.2 * kRate); ++i) {
                    const long j = start + long(i);
                    if (j >= long(b.size())) break;
                    const double t = secs(i);
                    const double hz = noteHz(n) * (1 + 0.004 * lfo.sine(5.0));
                    const double s = formant(o.saw(hz), e.variant % 2 ? 'u' : 'a', fb);
                    b[size_t(j)] += float(s * adsr(t, 0.15, 0.5, 0.8, 0.15, secs(f.samplesPerBar)) * 0.6);
                }
            }
        }
        reverb(b, 0.3, 0.8, 0.4);
        return b;
    }
    Voice v = kRapVoices[e.variant % 4];
    // Variants 20 and up replace the voice and ring-modulate it at 70, 80 or 90 Hz, chosen by
    // variant % 3.
    if (e.variant >= 20) v = {"en+m7", 20, 150};
    Buffer w = speak(e.phrase, v);
    if (e.variant >= 20) ringMod(w, 70.0 + 10 * (e.variant % 3));
    // The spoken phrase is cut to one bar. Its buffer is the phrase's own length, not total.
    if (w.size() > f.samplesPerBar) w.resize(f.samplesPerBar);
    return w;
}

Buffer effect(const Entry& e, const Frame& f, Rng& rng, size_t total) {
    Buffer b(total, 0.0f);
    // Loop effects fill e.bars bars, so the extra bar in total stays silent. One-shots last one
    // bar.
    const size_t len = e.oneShot ? f.samplesPerBar : e.bars * f.samplesPerBar;
    // Kinds 7 to 9 all take the sweep branch.
    const int kind = e.variant % 10;
    Osc o, o2;
    Svf bp;
    for (size_t i = 0; i < len; ++i) {
        const double x = double(i) / double(len);  // 0..1 over the effect
        const double t = secs(i);
        double s = 0;
        switch (kind) {
            case 0:  // noise riser
                // The noise band rises from 200 Hz to 8000 Hz (200 x 40), and its level grows with
                // the square of the position.
                bp.run(rng.bi(), 200 * std::pow(40.0, x), 2);
                s = bp.band * x * x;
                break;
            case 1:  // pitch riser
                // Two saws a hertz apart rise two octaves, from 110 Hz to 440 Hz, fading in as
                // they go.
                s = 0.5 * (o.saw(110 * std::pow(4.0, x)) + o2.saw(111 * std::pow(4.0, x))) * x;
                break;
            case 2:  // downlifter
                // The noise falls from 8000 Hz to 200 Hz while a sine falls from 400 Hz to 80 Hz.
                bp.run(rng.bi(), 8000 * std::pow(0.025, x), 2);
                s = bp.band * (1 - x) * (1 - x) + 0.3 * o.sine(400 * std::pow(0.2, x)) * (1 - x);
                break;
            case 3:  // impact: sub thump and noise
                s = o.sine(40 + 60 * std::exp(-t / 0.05)) * expDecay(t, 0.5) + 0.5 * rng.bi() * expDecay(t, 0.08);
                break;
            case 4: {  // reverse cymbal: a swelling crash that ends on the bar line
                bp.run(rng.bi(), 7000, 0.7);
                // The level rises exponentially with a 0.6 s time constant and reaches 1 on the
                // last sample.
                s = bp.high * std::exp(-(1 - x) * double(len) / kRate / 0.6);
                break;
            }
            case 5:  // zap
                // Each step of ten in variant adds 10 ms to the zap's pitch-drop time constant.
                s = o.sine(100 + 3000 * std::exp(-t / (0.02 + 0.01 * (e.variant / 10)))) * expDecay(t, 0.15);
                break;
            case 6: {  // tape stop: a chord slowing to a halt
                // Speed reaches 0 at about 91% of the effect and stays there, so the end is
                // silent.
                const double speed = std::max(0.0, 1 - x * 1.1);
                const auto ch = chordOf(e.family, 0, 1);
                // Subtracting a time offset that grows with x squared makes the chord's pitch sink
                // as it slows.
                for (int n : ch) s += std::sin(2 * kPi * noteHz(n) * (t - 0.55 * x * x * double(len) / kRate) ) ;
                s *= speed * 0.3;
                break;
            }
            default:  // sweep
                bp.run(rng.bi(), 300 + 6000 * (0.5 - 0.5 * std::cos(2 * kPi * x)), 4);
                s = bp.band * std::sin(kPi * x);
                break;
        }
        b[i] = float(s);
    }
    // Only the impact gets reverb.
    if (kind == 3) reverb(b, 0.3, 0.85, 0.3);
    return b;
}

Buffer hyper(const Entry& e, const Frame& f, Rng& rng) {
    // The hyper stab is half a bar long. variant picks one of eight notes.
    Buffer b(f.samplesPerBar / 2, 0.0f);
    const int v = e.variant;
    const int notes[8] = {57, 60, 64, 69, 52, 55, 59, 64};
    Osc c, m;
    Svf lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = secs(i);
        const double hz = noteHz(notes[v]);
        double s;
        if (v % 2 == 0) {
            // Even variants use FM, with an index of 3 + v decaying over 100 ms and a modulator
            // ratio of 1 + v % 3. The carrier phase is read before c.sine advances it.
            s = std::sin(2 * kPi * c.phase + (3 + v) * std::exp(-t / 0.1) * m.sine(hz * (1 + v % 3)));
            c.sine(hz);
        } else {
            // Odd variants send a saw plus a square a fifth above through a resonant low-pass that
            // closes over 80 ms.
            lp.run(c.saw(hz) + m.square(hz * 1.5), 200 + 5000 * std::exp(-t / 0.08), 5);
            s = lp.low;
        }
        // The envelope's gate is a fixed 0.25 s, whatever the tempo.
        b[i] = float(s * adsr(t, 0.002, 0.15, 0.3, 0.1, 0.25));
    }
    return b;
}

Buffer scratch(const Entry& e, const Frame& f, Rng& rng) {
    Buffer b(f.samplesPerBar, 0.0f);
    // A brass-like stab under the word.
    for (int n : {57, 60, 64}) keyNote(b, 0, size_t(f.beat()), n, 0.25, KeyVoice::Brass, rng);
    Buffer w = speak(e.phrase, Voice{"en+m1", 60, 170});
    addAt(b, w, 0, 1.4);
    return b;
}

}  // namespace

// Drums and loops are levelled loudest, at -12 dB RMS, bass at -14 and voices at -16. Everything
// else, including recipes not listed, gets -18.
double rmsTargetDb(const Entry& e) {
    switch (e.recipe) {
        case Recipe::DrumHit:
        case Recipe::ElectroHit:
        case Recipe::PercLoop:
        case Recipe::Beat:
        case Recipe::BandLoop:
            return -12;
        case Recipe::Bass:
            return -14;
        case Recipe::Rap:
        case Recipe::Voice:
        case Recipe::Scratch:
            return -16;
        default:
            return -18;
    }
}

Buffer synthesise(const Entry& e, const Frame& f) {
    // Seeding from the entry makes the same entry render the same samples each time.
    Rng rng(e.seed);
    // Loops get one extra bar for tails, which finishLoop folds back onto the start.
    const size_t total = e.oneShot ? f.samplesPerBar : size_t(e.bars + 1) * f.samplesPerBar;
    switch (e.recipe) {
        case Recipe::DrumHit:
            // A drum-hit variant encodes kit x kPadCount + pad, so variant kPadCount + 1 is pad 1
            // of kit 1.
            return drumHit(e.variant % kPadCount, e.variant / kPadCount, false, rng, f);
        case Recipe::ElectroHit:
            // Electronic hits take the pad straight from variant and always use kit 0.
            return drumHit(e.variant, 0, true, rng, f);
        case Recipe::PercLoop:
        case Recipe::Beat:
            return beat(e, f, rng, total);
        case Recipe::BandLoop:
            return bandLoop(e, f, rng, total);
        case Recipe::Bass:
        case Recipe::Keys:
        case Recipe::Sequence:
        case Recipe::Guitar:
        case Recipe::Layer:
            return tonal(e, f, rng, total);
        case Recipe::Extra: {
            Buffer b(total, 0.0f);
            // The extra kind is variant / 4. Kind 0 is a brass stab an octave up. Kind 1 is an FM
            // bell two octaves above the chord tone variant % 3. Kind 2 is a kick and crash under
            // a brass chord. Higher kinds are a sub drop from 120 Hz to 30 Hz.
            const int kind = e.variant / 4;
            const auto ch = chordOf(e.family, 0, 1);
            if (kind == 0) {
                for (int n : ch) keyNote(b, 0, size_t(f.sixteenth() * 2), n + 12, 0.3, KeyVoice::Brass, rng);
            } else if (kind == 1) {
                Osc c, m;
                for (size_t i = 0; i < b.size(); ++i) {
                    const double t = secs(i);
                    const double hz = noteHz(ch[e.variant % 3] + 24);
                    b[i] = float(std::sin(2 * kPi * c.phase + 2 * std::exp(-t / 0.5) * m.sine(hz * 3.5)) * expDecay(t, 0.6));
                    c.sine(hz);
                }
            } else if (kind == 2) {
                Buffer k = drumHit(kKick, 0, false, rng, f), s = drumHit(kCrash, 0, false, rng, f);
                addAt(b, k, 0, 1.0);
                addAt(b, s, 0, 0.5);
                for (int n : ch) keyNote(b, 0, size_t(f.beat()), n, 0.25, KeyVoice::Brass, rng);
            } else {
                Osc o;
                for (size_t i = 0; i < b.size(); ++i) {
                    const double t = secs(i);
                    b[i] = float(o.sine(30 + 90 * std::exp(-t / 0.25)) * expDecay(t, 0.5));
                }
            }
            reverb(b, 0.2, 0.8, 0.3);
            return b;
        }
        case Recipe::Strings:
            return strings(e, f, rng, total);
        case Recipe::Rap:
            return speech(e, f, rng, total);
        case Recipe::Voice:
            return voice(e, f, rng, total);
        case Recipe::Effect:
            return effect(e, f, rng, total);
        case Recipe::Hyper:
            return hyper(e, f, rng);
        case Recipe::Scratch:
            return scratch(e, f, rng);
        // Groove entries yield an empty buffer.
        case Recipe::Groove:
            break;
    }
    return {};
}

namespace {

// All one-shots and loops are levelled so that their peaks stay at or below -2 dB.
constexpr double kPeakDb = -2.0;  // leaves room for the 14-bit round trip

// The buffer is cut to one bar and its DC removed. The silent lead-in is trimmed, the faded-out
// tail is trimmed, and what remains is faded, levelled and converted.
std::vector<int16_t> finishOneShot(Buffer b, const Frame& f, double rmsDb) {
    if (b.size() > f.samplesPerBar) b.resize(f.samplesPerBar);
    highpassDc(b, false);
    double peak = 0;
    for (float s : b) peak = std::max(peak, double(std::fabs(s)));
    // An all-silent buffer becomes two zero samples.
    if (peak <= 0) return std::vector<int16_t>(2, 0);
    size_t first = 0;
    while (first < b.size() && std::fabs(b[first]) < peak * 0.02) ++first;
    first = first > 8 ? first - 8 : 0;
    size_t last = b.size();
    while (last > first && std::fabs(b[last - 1]) < peak * 0.001) --last;
    const size_t fade = 88;  // 2 ms
    size_t end = std::min(b.size(), last + fade);
    Buffer out(b.begin() + long(first), b.begin() + long(end));
    // Lengths are kept even, and capping at a bar also rounds down to an even count.
    if (out.size() % 2) out.push_back(0.0f);
    if (out.size() > f.samplesPerBar) out.resize(f.samplesPerBar & ~size_t(1));
    fadeEdges(out, 8, fade);
    levelTo(out, rmsDb, kPeakDb);
    return toPcm(out);
}

std::vector<int16_t> finishLoop(Buffer b, size_t length, double rmsDb) {
    // Resizing to twice the loop length pads short renders with silence and cuts off anything past
    // two loops.
    b.resize(length + length, 0.0f);
    // Fold everything past the loop end back onto its start, so decays wrap.
    for (size_t i = length; i < b.size(); ++i) b[i % length] += b[i];
    b.resize(length);
    highpassDc(b, true);
    levelTo(b, rmsDb, kPeakDb);
    // A short fade on both sides of the seam: the decoder may leave the last sample at 0.
    fadeEdges(b, 24, 24);
    return toPcm(b);
}

}  // namespace

// Loops are folded to exactly e.bars bars, and one-shots are trimmed to at most one bar.
std::vector<int16_t> renderEntry(const Entry& e, const Frame& f) {
    Buffer raw = synthesise(e, f);
    if (e.oneShot) return finishOneShot(std::move(raw), f, rmsTargetDb(e));
    return finishLoop(std::move(raw), size_t(e.bars) * f.samplesPerBar, rmsTargetDb(e));
}

std::vector<uint8_t> encodeAtDecodedLevel(const std::vector<int16_t>& pcm, const std::string& info) {
    std::vector<int16_t> half(pcm.size());
    // Each sample is halved by integer division toward zero: 32767 becomes 16383, -3 becomes -1.
    for (size_t i = 0; i < pcm.size(); ++i) half[i] = int16_t(pcm[i] / 2);
    return engine::zulEncodeFile(half, info);
}

// Four clicks, 25 ms each, fall on the bar's beats. The first is at 1500 Hz and 0.7, the other
// three at 1000 Hz and 0.4.
std::vector<int16_t> renderMetronome(const Frame& f) {
    Buffer b(f.samplesPerBar, 0.0f);
    for (int beatNo = 0; beatNo < 4; ++beatNo) {
        const size_t start = size_t(std::llround(beatNo * f.beat()));
        const double hz = beatNo == 0 ? 1500.0 : 1000.0;
        const double amp = beatNo == 0 ? 0.7 : 0.4;
        const size_t len = size_t(0.025 * kRate);
        for (size_t i = 0; i < len; ++i) {
            const double t = secs(i);
            const double env = std::min(1.0, t / 0.0005) * std::exp(-t / 0.006) * (1.0 - double(i) / double(len));
            b[start + i] = float(amp * std::sin(2 * kPi * hz * t) * env);
        }
    }
    return toPcm(b);
}

std::vector<int16_t> renderUserSample(const Frame& f) {
    // A fixed key seeds the generator, so the user sample comes out the same every time.
    Rng rng(seedFromKey("USER"));
    // The second chord is placed in the second bar. finishLoop folds it onto the start of the
    // one-bar loop, over the first chord's attack.
    Buffer b(2 * f.samplesPerBar, 0.0f);
    for (int n : {57, 60, 64}) keyNote(b, 0, f.samplesPerBar, n, 0.3, KeyVoice::Piano, rng);
    for (int n : {53, 57, 60}) keyNote(b, long(f.samplesPerBar), f.samplesPerBar / 2, n, 0.3, KeyVoice::Piano, rng);
    return finishLoop(std::move(b), f.samplesPerBar, -18);
}

std::vector<int16_t> renderLogo() {
    Rng rng(seedFromKey("LOGO"));
    const size_t step = size_t(0.12 * kRate), ring = size_t(0.5 * kRate);
    // The buffer holds four arpeggio steps, half a second of chord and one more second for tails.
    Buffer b(4 * step + ring + size_t(1.0 * kRate), 0.0f);
    // A rising arpeggio that ends on a held chord.
    const int notes[] = {72, 76, 79, 84};
    for (size_t i = 0; i < 4; ++i) keyNote(b, long(i * step), step, notes[i], 0.35, KeyVoice::EPiano, rng);
    for (int n : {72, 76, 79}) keyNote(b, long(4 * step), ring, n, 0.25, KeyVoice::EPiano, rng);
    // The chord dies away over its last quarter second.
    size_t end = b.size();
    while (end > 0 && b[end - 1] == 0.0f) --end;
    const size_t fade = std::min(end, size_t(0.25 * kRate));
    for (size_t i = end - fade; i < end; ++i) b[i] *= float(double(end - i) / double(fade));
    // The logo is trimmed within one bar of a 60 bpm frame, whatever the song tempo.
    return finishOneShot(std::move(b), frameForTempo(60), -20);
}

}  // namespace yx::demo
