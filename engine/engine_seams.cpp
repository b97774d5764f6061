// The one place where the engine's areas are joined: every call the voices and the renderer
// make into another area is given here. Each reaches its area through the engine when it is
// called, so the order in which the constructor builds the areas does not matter.

#include "engine/drums/drums.h"
#include "engine/engine.h"
#include "engine/player/player.h"
#include "engine/recorder/recorder.h"
#include "engine/render/render.h"
#include "engine/voices/voices.h"

namespace yx::engine {

// Every lambda captures this and looks up its area or buffer only when called, so each seam sees
// the engine's state at that moment.
VoiceSeams Engine::voiceSeams() {
    // takeMeasuredPosition stores with release and playPosition loads with acquire, so a reader
    // that sees a measured byte position also sees the writes made before it was stored.
    return VoiceSeams{
        .mapFile = &mapSystemFile,
        .exportMode = [this] { return exportMode_.load(std::memory_order_acquire); },
        .stretchMode = [this] { return player().keepsPitch(); },
        .drumPreload = [this] { return drums().preload(); },
        .playPosition = [this] { return playPosition_.load(std::memory_order_acquire); },
        .takeMeasuredPosition = [this](int32_t bytes) { playPosition_.store(bytes, std::memory_order_release); },
        .padPlacement = [this](int pad) { return drums().padPlacement(pad); },
        .duplexState = [this] { return player().recMode(); },
        .setDuplexState = [this](int32_t state) { player().setRecMode(state); },
        .startMetronome = [this] { drums().startMetronome(kDrumVoice); },
        .effectMapping = [this] { player().runMapping(); },
        .playerFeed = [this](int32_t bytes, int32_t ringOffset) { player().feed(bytes, ringOffset); },
        .playerRing = [this]() -> std::span<uint8_t> {
            // Empty until the buffers are allocated; after that it holds one bar's frame count in
            // bytes, e.g. 16 × 4725 = 75600 at the default tempo, or 117600 in tempo mode 10.
            if (!buffers_.playerOut) return {};
            return {buffers_.playerOut.get(), size_t(sizes_.barFrames())};
        },
        .renderDrum = [this](int32_t bytes, int32_t position) { drums().renderVoiceBars(bytes, position); },
        .drumBuffer = [this]() -> std::span<uint8_t> {
            // Skips the first bar of drumWork and spans the next four: at the default tempo, bytes
            // 75600 up to 378000.
            const size_t bar = size_t(sizes_.barFrames());
            // Without drumWork the span is empty, which drumsPresent in renderSeams reads as no
            // drums.
            if (!buffers_.drumWork) return {};
            return {buffers_.drumWork.get() + bar, bar * 4};
        },
        .drumBlock = [this] { return sizes_.sixteenthStereoBytes(); },
        .recordedVoice = [this] { return player().recordVoice(); },
        .recordSink = [this](std::span<const uint8_t> bytes) { player().appendVoiceRecording(bytes); },
    };
}

RenderSeams Engine::renderSeams() {
    // drumsPresent goes through the voices' drumBuffer seam, so it is true exactly when drumWork
    // is allocated.
    return RenderSeams{
        .drumsPresent = [this] { return !voices().seams().drumBuffer().empty(); },
        .renderDrumBlock = [this](int16_t* out, int32_t bytes) { drums().renderRingBlock(out, bytes); },
        .drumVolume = [this] { return drums().busLevel(); },
        .duplexMeasuring = [this] { return recorder().measuresDuplex(); },
        .recordingArmed = [this] { return player().recMode(); },
        .startRecorder = [this] { recorder().startArmed(); },
        .duplexRunning = [this] { return recorder().duplexRunning(); },
        .recordPosition = [this] { return recorder().position(); },
    };
}

}  // namespace yx::engine
