// The vocoder's signal path and its state, behind the library's C functions.
//
// Signal path: both samples mono float at 44100 Hz. Frames of N = 2^(t + 1) samples with a
// Hann window, hop N / 4. Per frame, 24 bands spaced logarithmically from 80 Hz to 12 kHz:
// the modulator's band level (RMS of its bins) drives an envelope with instant attack and
// the smearing as release; the carrier's bins in the band are divided by the carrier's own
// band level (whitened) and multiplied by that envelope and by the high shelf; bins outside
// the bands are dropped. The carrier loops under the modulator; overlap-add with the same
// window gives an output exactly as long as the modulator.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace yx::snd {
class Buffer;
class Device;
}  // namespace yx::snd

namespace yx::vocoder {

inline constexpr int32_t kRate = 44100;
inline constexpr int kBands = 24;
inline constexpr double kLowestBand = 80.0, kHighestBand = 12000.0;
inline constexpr double kShelfCorner = 2000.0;

struct Settings {
    int32_t timeFactor = 9;
    float hiBoostDb = 0.0f;
    int32_t smearingMs = 20;
    float volume = 1.0f;
};

// The clamped settings the signal path uses.
Settings clamped(const Settings& s);

// A PCM wave (8 or 16 bits, 1 or 2 channels) as mono float at 44100 Hz, -1..1; none when
// the bytes are not such a wave or hold no sample.
std::optional<std::vector<float>> decodeWave(std::span<const uint8_t> file);

// The modulator's length of vocoded sound; cancel (when given) is checked once per frame
// and stops with what is done so far. Empty when either input is empty.
std::vector<float> vocode(const std::vector<float>& carrier, const std::vector<float>& modulator,
                          const Settings& settings, const std::atomic<bool>* cancel = nullptr);

// Interleaved 16-bit stereo of a mono signal at a gain; a result that would pass the ceiling
// (about -0.2 dBFS) is lowered as a whole to it.
std::vector<int16_t> stereo16(const std::vector<float>& mono, float gain);

// The state behind the C functions: one per process in the library, any number in tests.
class Vocoder {
  public:
    Vocoder();
    ~Vocoder();
    Vocoder(const Vocoder&) = delete;
    Vocoder& operator=(const Vocoder&) = delete;

    bool initialise();
    bool end();
    bool reinitialise();
    bool setCarrierFile(const std::string& windowsPath);
    bool setModulatorFile(const std::string& windowsPath);
    bool setTimeFactor(int32_t t);
    bool setHiBoost(float db);
    bool setSmearing(int32_t ms);
    bool setVolume(float gain);
    bool startPlayback(bool loop);
    bool stopPlayback();
    bool writeToFile(const std::string& windowsPath);

    // A buffer of the vocoded sound is playing on the device.
    bool playing() const;
    // The worker has finished rendering (or was stopped).
    bool idle() const;

  private:
    struct Sound;
    // Under m_: the inputs and settings of one render.
    bool ready() const;
    void stopLocked(std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_;
    bool ended_ = false;
    std::vector<float> carrier_, modulator_;
    Settings settings_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> busy_{false};
    std::shared_ptr<Sound> sound_;  // the device and buffer of the current playback
};

}  // namespace yx::vocoder
