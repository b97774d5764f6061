// The drum machine: 16 pads played as a step sequencer from the host's groove matrix, on
// the drum voice (3) and, during song playback, into the play ring; the metronome on voice
// 5; the pad files that RWavToTemp renders; the RDrum/RpDrum words.
//
// Threads and locks:
//   - The words run on the host's thread; every setting they write that a render reads is
//     an atomic (relaxed: a change takes effect at the next step rendered).
//   - The host's matrix and loop table are read with relaxed atomic loads. The addresses
//     themselves change under the drum lock, so when "ADrum"/"LDrum" returns no render
//     reads the old array any more and the host may free it.
//   - The drum lock (a plain mutex) guards a render, the pad views and the pad states. It
//     is innermost: it is taken under VoiceStreamLock (voice refill, start, stop) or
//     MixLock (the ring pass), and no engine lock is ever taken while it is held.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/effects/effect_kernels.h"

namespace yx::engine {

class Engine;
class MappedFile;

inline constexpr int kPads = 16;
inline constexpr int kMatrixRows = 1003;      // rows 0..1002
inline constexpr int kMatrixColumns = 17;     // 16 pad masks and one cell the engine skips
inline constexpr int kPreviewRow = 1002;
inline constexpr int kLoopEntries = 100;
inline constexpr size_t kMetronomeTextChars = 223;
inline constexpr int32_t kDrumFirstTempName = 3;  // temp name index of pad 0 ('d')

// The drum effect settings as the words store them.
struct DrumEffectSettings {
    int32_t cutOff = 0, resonance = 0, echoTime = 0, feedback = 0, distortion = 0;
    int32_t filterOn = 0, echoOn = 0, distortionOn = 0;
};

// The drum effect mapping into the chain's coefficients (barFrames = one bar in frames).
EffectCoefficients mapDrumEffects(const DrumEffectSettings& s, int32_t barFrames);
// "DrumVolume": 16.16 gain of a slider value 0..32767.
int32_t drumVolumeOf(int32_t value);
// "DVolume": attenuation in hundredths of a dB, -10000..0.
int32_t drumBusAttenuation(int32_t value);

class DrumMachine {
public:
    explicit DrumMachine(Engine& engine);
    ~DrumMachine();
    DrumMachine(const DrumMachine&) = delete;
    DrumMachine& operator=(const DrumMachine&) = delete;

    // Connects the effect words of the renderer.
    void install();
    // AInit: pad records and every setting cleared.
    void resetForInit();

    // RDrum / RpDrum.
    intptr_t word(const char* command, intptr_t value, int32_t index);

    // Renders n bytes for output position P into buf (bufBytes long) at byte offset
    // writeOffset (the caller keeps writeOffset + n inside buf). Takes the drum lock.
    void render(uint8_t* buf, int32_t bufBytes, int32_t writeOffset, int32_t n, int32_t position);
    // The drum voice's refill: `bytes` for output position `position` into its bars.
    void renderVoiceBars(int32_t bytes, int32_t position);
    // The ring pass: the next block (16-bit stereo, `bytes` long) into out.
    void renderRingBlock(int16_t* out, int32_t bytes);
    // The placement byte of pad 0..15 (0 for any other number).
    int32_t padPlacement(int pad) const;

    // The pad mode of RWavToTemp: mono is the decoded left channel (44100 Hz); renders the
    // pad's file. 0 done, 1 failed.
    int32_t renderPadFile(std::vector<int16_t> mono, int32_t pad, int32_t fade, int32_t headerBytes);

    // Drum player and metronome.
    void startPlayer(bool doubleMode, bool preload);
    void stopPlayer();
    void startDrumVoice();
    // Starts voice 5 with the click, locked to syncVoice (3: half its cursor; 4: all of it).
    void startMetronome(int syncVoice);
    void stopMetronome();

    // ---- state, for the words, the voices and the tests ----
    bool running() const { return running_.load(std::memory_order_acquire); }
    bool preload() const { return preload_.load(std::memory_order_acquire); }
    bool doubleMode() const { return double_.load(std::memory_order_acquire); }
    int32_t currentBar() const { return currentBar_.load(std::memory_order_acquire); }
    int32_t padVolume(int pad) const { return pads_[size_t(pad)].volume.load(std::memory_order_relaxed); }
    int32_t padState(int pad);
    bool padMapped(int pad);
    int32_t swingFirst() const { return swingFirst_.load(std::memory_order_relaxed); }
    int32_t swingOffset() const { return swingOffset_.load(std::memory_order_relaxed); }
    int32_t sixteenthFrames() const { return sixteenth_.load(std::memory_order_relaxed); }
    int32_t busLevel() const { return busLevel_.load(std::memory_order_relaxed); }
    int32_t busAttenuation() const { return busAttenuation_.load(std::memory_order_relaxed); }
    int32_t drumPan() const { return drumPan_.load(std::memory_order_relaxed); }
    const std::string& metronomeText() const { return metronomeText_; }
    DrumEffectSettings effectSettings() const;
    // The pad render's own chain state, apart from the sample player's.
    const EffectCoefficients& padCoefficients() const { return padCoeffs_; }

private:
    struct Pad {
        std::unique_ptr<MappedFile> view;  // under the drum lock
        int32_t size = 0;
        int32_t state = 0;
        std::atomic<int32_t> placement{0};
        std::atomic<int32_t> volume{0};
        std::atomic<int32_t> reverse{0};
        std::atomic<int32_t> pitch{0};
    };
    uint16_t cell(int row, int pad) const;
    int32_t loopEntry(int i) const;
    void setSwing(int32_t value);
    void applyBusLevel(int32_t value);
    void applyDrumPan(int32_t value);
    void unmapPadsLocked();

    Engine& e_;
    std::mutex drumLock_;
    std::array<Pad, kPads> pads_;

    // host arrays (changed under the drum lock)
    std::atomic<const int16_t*> matrix_{nullptr};  // the host's signed cells; masks read as their bits
    std::atomic<const int32_t*> loopTable_{nullptr};

    std::atomic<int32_t> loop_{0}, firstBar_{0}, loopLeft_{0}, startBar_{0}, currentBar_{0};
    std::atomic<bool> double_{false}, preload_{false}, running_{false};
    std::atomic<int32_t> loopIndex_{0};
    std::atomic<int32_t> sixteenth_{4725}, swingFirst_{4725}, swingOffset_{0};
    std::atomic<int32_t> cutOff_{0}, resonance_{0}, echoTime_{0}, feedback_{0}, distortion_{0};
    std::atomic<int32_t> filterOn_{0}, echoOn_{0}, distortionOn_{0};
    std::atomic<int32_t> busLevel_{0}, busAttenuation_{-10000}, drumPan_{0};
    std::string metronomeText_;

    // the pad render (host thread, under MixLock)
    EffectCoefficients padCoeffs_;
    EffectChainState padChain_;
    std::vector<int16_t> scratch_;
};

}  // namespace yx::engine
