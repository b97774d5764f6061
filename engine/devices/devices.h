// Output device class, master volume and microphone level through the sound card's mixer,
// and the machine's memory class. The mixer is device 0, opened when the engine starts and
// closed at its end; without it the master volume falls back to the wave output's volume
// and the readers report fixed values. All calls run on the host's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/sound/mixer_lines.h"

namespace yx::engine {

class Engine;

inline constexpr int32_t kMixerMissingLevel = 32768;  // line or control not found
inline constexpr int32_t kNoMixerLevel = 1;

class Devices {
public:
    explicit Devices(Engine& engine);
    ~Devices();
    Devices(const Devices&) = delete;
    Devices& operator=(const Devices&) = delete;

    // The sound-card mixer, opened by the engine's start and closed by its end.
    void openMixer();
    void closeMixer();
    bool hasMixer() const;

    int32_t deviceClass();                 // ADevice
    int32_t setMasterVolume(int32_t v);    // ALautSet: 0, or 1 when neither path worked
    int32_t masterVolume();                // ALautGet
    int32_t setMicLevel(int32_t level);    // ARecInput
    int32_t micLevel();                    // AGetInput
    int32_t memory();                      // AMemory
    bool lowMemory() const { return lowMemory_.load(std::memory_order_acquire); }
    int32_t lastVolume() const { return lastVolume_.load(std::memory_order_acquire); }
    // The class ADevice found last (AInit sets status bit 5 when it is not 0).
    int32_t storedClass() const { return class_.load(std::memory_order_acquire); }

    // The wave-output volume of the fallback for a level 0..32767 (0..65535).
    static int32_t fallbackVolume(int32_t v);

private:
    int32_t probeClass();
    bool findControl(snd::LineType destination, snd::LineType source, snd::VolumeControlInfo& out);
    bool writeLevel(const snd::VolumeControlInfo& c, int32_t v);
    int32_t readLevel(snd::LineType destination, snd::LineType source);

    Engine& e_;
    mutable std::mutex m_;
    std::unique_ptr<snd::MixerDevice> mixer_;
    std::atomic<bool> lowMemory_{false};
    std::atomic<int32_t> lastVolume_{0};
    std::atomic<int32_t> class_{0};
};

}  // namespace yx::engine
