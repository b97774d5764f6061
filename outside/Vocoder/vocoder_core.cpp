/*
 * Turns a modulator and a carrier sample into a vocoded signal with a short-time FFT filter bank,
 * makes interleaved 16-bit stereo of it, and holds the state that loads the inputs and plays or
 * saves the result. The file loaders and setters store inputs and raw settings under m_.
 * startPlayback copies them into a worker thread that calls vocode and stereo16, builds a device
 * and buffer, and publishes the Sound under m_ unless it has been cancelled. stopLocked raises
 * cancel_, joins the worker with the lock released and destroys any Sound; starting, stopping,
 * ending and destruction each pass through it first. writeToFile renders on the caller's thread
 * from a copy of the same state.
 */
#include "outside/Vocoder/vocoder_core.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "platform/dsp/fft.h"
#include "platform/kit/saturating_cast.h"
#include "platform/sound/device.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::vocoder {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A band of the carrier quieter than this (RMS of its bins) is taken as silent: whitening
// it would only lift noise.
constexpr double kSilentBand = 1e-7;

// Maps FFT bins to bands and back. bandOfBin says which band's gain a bin takes, and lo/hi say
// which bins a band is measured over. The two can differ for a band narrower than a bin.
struct BandLayout {
    std::vector<int> bandOfBin;  // per bin 0..N/2: the band, or -1 outside every band
    std::vector<int> lo, hi;     // per band: the bins [lo, hi) its level is measured over
};

// Band edges are geometric between kLowestBand and kHighestBand. Take n = 1024: binHz is about
// 43.07 and band 0 spans 80 to 98.6 Hz. That gives lo = ceil(1.86) = 2 and hi = ceil(2.29) = 3, so
// the band is bin 2 alone. Band 1 spans 98.6 to 121.5 Hz and gets lo = hi = 3. It owns no bin in
// bandOfBin and is measured on bin lround(109.4 / 43.07) = 3. Bins 0 and 1, and those above 12 kHz
// (bin 279 and up), stay at -1.
BandLayout bandLayout(size_t n) {
    BandLayout b;
    const double binHz = double(kRate) / double(n);
    const size_t bins = n / 2 + 1;
    b.bandOfBin.assign(bins, -1);
    b.lo.resize(kBands);
    b.hi.resize(kBands);
    for (int band = 0; band < kBands; ++band) {
        const double from = kLowestBand * std::pow(kHighestBand / kLowestBand, double(band) / kBands);
        const double to = kLowestBand * std::pow(kHighestBand / kLowestBand, double(band + 1) / kBands);
        // Rounding both edges up makes each band's range start where the previous one ended, so no
        // bin is assigned to two bands.
        int lo = int(std::ceil(from / binHz)), hi = int(std::ceil(to / binHz));
        for (int k = lo; k < hi && k < int(bins); ++k) b.bandOfBin[size_t(k)] = band;
        // A band narrower than a bin measures the bin nearest its centre.
        if (hi <= lo) {
            lo = std::min(int(bins) - 1, int(std::lround(std::sqrt(from * to) / binHz)));
            hi = lo + 1;
        }
        // The clamps keep every measured range inside bins 0..n/2 whatever the frame length.
        b.lo[size_t(band)] = std::min(lo, int(bins) - 1);
        b.hi[size_t(band)] = std::min(hi, int(bins));
    }
    return b;
}

// RMS of the bin magnitudes in [lo, hi). An empty range gives 0, which vocode then treats as a
// silent carrier band.
double bandLevel(const std::vector<std::complex<float>>& spectrum, int lo, int hi) {
    double sum = 0;
    for (int k = lo; k < hi; ++k) sum += std::norm(spectrum[size_t(k)]);
    return hi > lo ? std::sqrt(sum / double(hi - lo)) : 0.0;
}

}  // namespace

// Out-of-range values are clamped, and a NaN or infinite float falls back to its default.
// timeFactor 6..13 gives frames of 128 to 16384 samples.
Settings clamped(const Settings& s) {
    Settings c;
    c.timeFactor = std::clamp(s.timeFactor, 6, 13);
    c.hiBoostDb = std::isfinite(s.hiBoostDb) ? std::clamp(s.hiBoostDb, 0.0f, 18.0f) : 0.0f;
    c.smearingMs = std::clamp(s.smearingMs, 5, 200);
    c.volume = std::isfinite(s.volume) ? std::clamp(s.volume, 0.0f, 2.0f) : 1.0f;
    return c;
}

// Every decoded sample, whatever its source rate or channel count, comes out mono at kRate.
std::optional<std::vector<float>> decodeWave(std::span<const uint8_t> file) { return snd::decodeMono(file, kRate); }

std::vector<float> vocode(const std::vector<float>& carrier, const std::vector<float>& modulator,
                          const Settings& settings, const std::atomic<bool>* cancel) {
    // A later empty input is never reached: n never shrinks to zero and the carrier modulo needs
    // carrierLen > 0.
    if (carrier.empty() || modulator.empty()) return {};
    const Settings s = clamped(settings);
    // The default timeFactor of 9 gives n = 1024 and hop = 256, so each sample lies in four
    // frames.
    const size_t n = size_t(1) << (s.timeFactor + 1), hop = n / 4;
    const int64_t len = int64_t(modulator.size()), carrierLen = int64_t(carrier.size());
    std::vector<float> window(n);
    // A periodic Hann window: its period is n, not n - 1, which is what the 1.5 overlap sum below
    // relies on.
    for (size_t i = 0; i < n; ++i) window[i] = float(0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n)));
    const BandLayout bands = bandLayout(n);
    // The high shelf: a first-order lift of hiBoostDb, half of it at the corner.
    std::vector<float> shelf(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k) {
        // r runs from 0 at DC to nearly 1 high up, so the lift in dB is hiBoostDb * r. With a 12
        // dB boost, 2 kHz (r = 0.5) gets 6 dB, a factor of about 2.0, and DC gets a factor of 1.
        const double f = double(k) * kRate / double(n), r = f * f / (f * f + kShelfCorner * kShelfCorner);
        shelf[k] = float(std::pow(10.0, s.hiBoostDb * r / 20.0));
    }
    // Per-hop decay of the envelope. With hop 256 and 20 ms (882 samples), release = exp(-256 /
    // 882), about 0.75.
    const double release = std::exp(-double(hop) / (double(s.smearingMs) * kRate / 1000.0));
    // Hann squared at a quarter-frame hop sums to 1.5.
    const float olaScale = 1.0f / 1.5f;

    dsp::Fft fft(n);
    std::vector<std::complex<float>> m(n), c(n);
    std::vector<double> envelope(kBands, 0.0);
    std::vector<float> gain(kBands);
    // The extra n samples are headroom that the final resize drops; writes are bounded by len
    // anyway.
    std::vector<float> out(size_t(len) + n, 0.0f);
    // Starting n - hop samples before zero puts sample 0 in four frames, like every other sample,
    // so the overlap-add gain is 1.5 from the first sample on.
    const int64_t first = -int64_t(n - hop);
    for (int64_t t = first; t < len; t += int64_t(hop)) {
        // A cancelled render keeps the frames already added; the rest of the output stays zero.
        if (cancel && cancel->load(std::memory_order_acquire)) break;
        for (size_t i = 0; i < n; ++i) {
            const int64_t j = t + int64_t(i);
            const float mv = j >= 0 && j < len ? modulator[size_t(j)] : 0.0f;
            // The positive modulo loops the carrier for negative j as well. With carrierLen 100, j
            // = -3 gives ((-3 % 100) + 100) % 100 = 97.
            const float cv = carrier[size_t(((j % carrierLen) + carrierLen) % carrierLen)];
            m[i] = {mv * window[i], 0.0f};
            c[i] = {cv * window[i], 0.0f};
        }
        fft.forward(m.data());
        fft.forward(c.data());
        for (int b = 0; b < kBands; ++b) {
            const double em = bandLevel(m, bands.lo[size_t(b)], bands.hi[size_t(b)]);
            const double ec = bandLevel(c, bands.lo[size_t(b)], bands.hi[size_t(b)]);
            double& e = envelope[size_t(b)];
            // Instant attack: a louder modulator band replaces the envelope at once. A quieter one
            // pulls it towards em by (1 - release) per hop.
            e = em > e ? em : e * release + em * (1.0 - release);
            // e / ec whitens the carrier band and puts it at the modulator's level. A carrier band
            // level of 4 under an envelope of 2 gives a gain of 0.5.
            gain[size_t(b)] = ec > kSilentBand * double(n) ? float(e / ec) : 0.0f;
        }
        for (size_t k = 0; k <= n / 2; ++k) {
            const int b = bands.bandOfBin[k];
            // Bins outside every band get gain 0 and are removed.
            const float g = b < 0 ? 0.0f : gain[size_t(b)] * shelf[k];
            c[k] *= g;
            // Bins k and n - k of a real frame's spectrum are conjugates. Scaling both by the same
            // real gain keeps the inverse real. DC and the Nyquist bin have no mirror.
            if (k != 0 && k != n / 2) c[n - k] *= g;
        }
        fft.inverse(c.data());
        for (size_t i = 0; i < n; ++i) {
            const int64_t j = t + int64_t(i);
            // Only the real part is kept. The window applied again here is the second factor in
            // the 1.5 sum.
            if (j >= 0 && j < len) out[size_t(j)] += c[i].real() * window[i] * olaScale;
        }
    }
    out.resize(size_t(len));
    return out;
}

// The peak is measured before scaling, so an all-zero input leaves scale at gain * 32767 and never
// divides by zero. With a peak of 1.2 and gain 1, 1.2 * 32767 is about 39320, above 32000, so
// scale becomes 32000 / 1.2, about 26667.
std::vector<int16_t> stereo16(const std::vector<float>& mono, float gain) {
    // The bands of a loud modulator laid on a bright carrier, lifted by the high shelf and the
    // volume, can reach past full scale: the whole output is then lowered until its loudest
    // sample stands at the ceiling, so the vocoder never clips by its own gain.
    constexpr float kCeiling = 32000.0f;  // about -0.2 dBFS
    float peak = 0;
    for (float v : mono) peak = std::max(peak, std::fabs(v));
    float scale = gain * 32767.0f;
    if (peak * scale > kCeiling) scale = kCeiling / peak;
    std::vector<int16_t> out(mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i) {
        // Both channels get the same sample; the saturating cast covers rounding at the ceiling.
        out[2 * i] = out[2 * i + 1] = kit::saturatingCast<int16_t>(std::rint(mono[i] * scale));
    }
    return out;
}

// ---- the library's state ---------------------------------------------------------------

struct Vocoder::Sound {
    std::unique_ptr<snd::Device> device;
    std::shared_ptr<snd::Buffer> buffer;
    // The buffer is stopped and released before the device that created it.
    ~Sound() {
        // Removing the buffer waits for the mixing block that may still read it.
        if (buffer) buffer->stop();
        buffer.reset();
        device.reset();
    }
};

Vocoder::Vocoder() = default;

// The worker captures this, so it must be joined here before the mutex and atomics it uses are
// destroyed.
Vocoder::~Vocoder() {
    std::unique_lock<std::mutex> lock(m_);
    stopLocked(lock);
}

// Only clears ended_; inputs and settings cleared by end must be loaded again before ready holds.
bool Vocoder::initialise() {
    std::lock_guard<std::mutex> g(m_);
    ended_ = false;
    return true;
}

// Clearing both inputs and setting ended_ makes startPlayback and writeToFile fail until a
// re-initialise and new files.
bool Vocoder::end() {
    std::unique_lock<std::mutex> lock(m_);
    stopLocked(lock);
    carrier_.clear();
    modulator_.clear();
    ended_ = true;
    return true;
}

bool Vocoder::reinitialise() {
    std::lock_guard<std::mutex> g(m_);
    ended_ = false;
    return true;
}

namespace {

// None when the file cannot be read or decodeWave rejects its bytes.
std::optional<std::vector<float>> readWave(const std::string& windowsPath) {
    const std::optional<std::vector<uint8_t>> bytes = sys::readWholeFile(windowsPath);
    if (!bytes) return std::nullopt;
    return decodeWave(*bytes);
}

}  // namespace

bool Vocoder::setCarrierFile(const std::string& windowsPath) {
    // Reading and decoding run before the lock, so a slow file does not hold m_. On failure the
    // previous carrier stays.
    std::optional<std::vector<float>> w = readWave(windowsPath);
    if (!w) {
        sys::debugLog("vocoder: carrier not usable: " + windowsPath);
        return false;
    }
    std::lock_guard<std::mutex> g(m_);
    carrier_ = std::move(*w);
    return true;
}

bool Vocoder::setModulatorFile(const std::string& windowsPath) {
    // Like setCarrierFile: the previous modulator stays on failure.
    std::optional<std::vector<float>> w = readWave(windowsPath);
    if (!w) {
        sys::debugLog("vocoder: modulator not usable: " + windowsPath);
        return false;
    }
    std::lock_guard<std::mutex> g(m_);
    modulator_ = std::move(*w);
    return true;
}

bool Vocoder::setTimeFactor(int32_t t) {
    std::lock_guard<std::mutex> g(m_);
    // The raw value is stored; clamped applies at render time. A render already running keeps the
    // copy it took.
    settings_.timeFactor = t;
    return true;
}

bool Vocoder::setHiBoost(float db) {
    std::lock_guard<std::mutex> g(m_);
    settings_.hiBoostDb = db;
    return true;
}

bool Vocoder::setSmearing(int32_t ms) {
    std::lock_guard<std::mutex> g(m_);
    settings_.smearingMs = ms;
    return true;
}

bool Vocoder::setVolume(float gain) {
    std::lock_guard<std::mutex> g(m_);
    settings_.volume = gain;
    return true;
}

// Reads the plain members without locking, so callers hold m_.
bool Vocoder::ready() const { return !ended_ && !carrier_.empty() && !modulator_.empty(); }

// m_ is released while joining because the worker takes m_ before publishing its sound; joining
// with it held would deadlock. Each Sound is also destroyed unlocked, since its destructor waits
// on the mixer.
void Vocoder::stopLocked(std::unique_lock<std::mutex>& lock) {
    cancel_.store(true, std::memory_order_release);
    std::thread worker = std::move(worker_);
    std::shared_ptr<Sound> sound = std::move(sound_);
    lock.unlock();
    if (worker.joinable()) worker.join();
    sound.reset();
    lock.lock();
    // The worker may have stored its sound before it saw the cancel.
    std::shared_ptr<Sound> late = std::move(sound_);
    lock.unlock();
    late.reset();
    lock.lock();
    // cancel_ is cleared only after the worker has been joined, so the next worker starts with it
    // false.
    cancel_.store(false, std::memory_order_release);
}

// Returns true once the worker is started, not once sound plays; playing and idle report later
// progress.
bool Vocoder::startPlayback(bool loop) {
    std::unique_lock<std::mutex> lock(m_);
    stopLocked(lock);
    if (!ready()) return false;
    // Set before the thread exists, so idle() is false from the moment this returns.
    busy_.store(true, std::memory_order_release);
    worker_ = std::thread([this, loop, carrier = carrier_, modulator = modulator_, settings = settings_] {
        const std::vector<float> mono = vocode(carrier, modulator, settings, &cancel_);
        auto sound = std::make_shared<Sound>();
        const std::vector<int16_t> pcm = stereo16(mono, clamped(settings).volume);
        // Two bytes per int16, capped, then rounded down to whole 4-byte stereo frames. 10 mono
        // samples give 20 values and 40 bytes. bytes >= 4 asks for at least one frame.
        const uint32_t bytes =
            uint32_t(std::min<size_t>(pcm.size() * 2, size_t(0x0FFFFFFF) / 4 * 4)) / 4 * 4;
        bool ok = !cancel_.load(std::memory_order_acquire) && bytes >= 4 &&
                  snd::createDevice(sound->device) == snd::Result::Ok;
        if (ok) {
            snd::BufferDesc desc;
            desc.bytes = bytes;
            desc.format = snd::pcmFormat(kRate, 2, 16);
            ok = sound->device->createBuffer(desc, sound->buffer) == snd::Result::Ok &&
                 sound->buffer->write(0, pcm.data(), bytes) == snd::Result::Ok;
        }
        if (ok) {
            std::lock_guard<std::mutex> g(m_);
            // stopLocked sets cancel_ under m_, so either this check sees it and the sound is
            // dropped, or sound_ is stored before stopLocked takes the lock and moves it out.
            if (!cancel_.load(std::memory_order_acquire) && sound->buffer->play(loop) == snd::Result::Ok)
                sound_ = sound;
        } else if (!cancel_.load(std::memory_order_acquire)) {
            sys::debugLog("vocoder: the sound device could not be created");
        }
        // Reached on every path of the worker, so idle() turns true after each render, played or
        // not.
        busy_.store(false, std::memory_order_release);
    });
    return true;
}

bool Vocoder::stopPlayback() {
    std::unique_lock<std::mutex> lock(m_);
    stopLocked(lock);
    return true;
}

// Renders on the calling thread without a cancel flag. The copies taken under m_ let setters and
// playback run meanwhile.
bool Vocoder::writeToFile(const std::string& windowsPath) {
    std::vector<float> carrier, modulator;
    Settings settings;
    {
        std::lock_guard<std::mutex> g(m_);
        if (!ready()) return false;
        carrier = carrier_;
        modulator = modulator_;
        settings = settings_;
    }
    const std::vector<int16_t> pcm = stereo16(vocode(carrier, modulator, settings), clamped(settings).volume);
    return snd::saveWave(windowsPath, pcm, kRate, 2);
}

bool Vocoder::playing() const {
    std::lock_guard<std::mutex> g(m_);
    // sound_ is set only after play succeeded; the status bit tells whether a non-looping buffer
    // has finished.
    return sound_ && sound_->buffer && (sound_->buffer->status() & snd::kStatusPlaying) != 0;
}

// Lock-free: busy_ alone tells whether a worker is still rendering.
bool Vocoder::idle() const { return !busy_.load(std::memory_order_acquire); }

}  // namespace yx::vocoder
