// Building blocks of the demo sound synthesis: a seeded noise source, oscillators,
// envelopes, filters, plucked strings, a small reverb and the level tools every entry
// passes through. Everything is deterministic: the same seed gives the same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yx::demo {

inline constexpr double kRate = 44100.0;
inline constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// Musical time at one tempo: a bar is four beats of mono 44100 Hz samples.
struct Frame {
    int bpm = 140;
    size_t samplesPerBar = 75600;
    double beat() const { return double(samplesPerBar) / 4.0; }
    double sixteenth() const { return double(samplesPerBar) / 16.0; }
};
Frame frameForTempo(int bpm);

// xorshift64* generator: bit-identical on every platform.
class Rng {
  public:
    explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next();
    double uni();    // 0..1
    double bi();     // -1..1
    int below(int n);

  private:
    uint64_t s_;
};
uint64_t seedFromKey(const char* key, uint64_t salt = 0);

double noteHz(int midi);

// Oscillators with polyBLEP edges; phase in cycles 0..1.
double blep(double t, double dt);
struct Osc {
    double phase = 0;
    double saw(double hz);
    double square(double hz, double width = 0.5);
    double sine(double hz);
};

// Exponential attack/decay envelope value at time t seconds.
double adsr(double t, double attack, double decay, double sustain, double release, double gateLen);
double expDecay(double t, double tau);

// Chamberlin state-variable filter (two passes per sample for stability at high cutoffs).
struct Svf {
    double low = 0, band = 0, high = 0;
    void run(double in, double hz, double q);
};

struct OnePole {
    double y = 0;
    double lowpass(double in, double hz);
};

// Plucked string (Karplus-Strong) with pick position, damping and a tuning allpass.
void pluck(Buffer& out, size_t at, size_t len, double hz, double vel, double damping, double pick, Rng& rng);

// Small stereo-free reverb: four combs and two allpasses, mixed in place.
void reverb(Buffer& buf, double mix, double room, double damp);

// Formant filter bank for the vowels "a", "o", "u", "e", "i".
double formant(double in, char vowel, Svf (&bank)[3]);

// Adds src into dst at offset with gain (src cut at the end of dst, or wrapped when wrap).
void addAt(Buffer& dst, const Buffer& src, long at, double gain, bool wrap = false);

// Level tools.
void highpassDc(Buffer& buf, bool circular);   // 20 Hz high-pass
void fadeEdges(Buffer& buf, size_t in, size_t out);
// Scales to the RMS target (dBFS over the active part) without letting the peak pass
// peakDb; returns the gain used.
double levelTo(Buffer& buf, double rmsDb, double peakDb);
double activeRmsDb(const std::vector<int16_t>& s);

// Windowed-sinc resampler (Blackman window), any ratio.
Buffer resample(const Buffer& in, double fromRate, double toRate);

std::vector<int16_t> toPcm(const Buffer& buf);

}  // namespace yx::demo
