/*
 * Plays a drum machine from a pattern matrix in memory owned by the caller: each matrix cell is a
 * 16-step bit mask for one pad, and each hit mixes that pad's mapped sample file into stereo
 * 16-bit blocks. word() takes named commands that set pads, effects, loop and player state;
 * render() is driven from the drum voice's buffer and from the ring pass. renderPadFile builds
 * each pad file from a mono sample through gain, pitch, reverse and the effect chain. The pad
 * states, mapped views and table pointers are guarded by drumLock_, while the settings are relaxed
 * atomics. Wherever the engine's VoiceStream lock is taken together with drumLock_, VoiceStream
 * comes first, and Sound is taken after VoiceStream.
 */
#include "engine/drums/drums.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/codec/sample_file.h"
#include "engine/engine.h"
#include "engine/params/params.h"
#include "engine/player/player.h"
#include "engine/render/render.h"
#include "engine/voices/voices.h"
#include "platform/sound/device.h"
#include "platform/sys/files.h"

namespace yx::engine {

namespace {

// The reset value of the bus attenuation, equal to the floor of drumBusAttenuation.
constexpr int32_t kMuted = -10000;
// A step is dropped once its read point comes within this many bytes of the pad file's end.
constexpr int32_t kPadEndMargin = 16;

// Compares two strings for equality, folding only ASCII capitals. "dvolume" matches "DVolume", but
// a prefix or a longer word does not.
bool wordIs(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
        if (x != y) return false;
    }
    return *a == 0 && *b == 0;
}

}  // namespace

// ---------------------------------------------------------------- pure mappings

int32_t drumVolumeOf(int32_t value) {
    // Returns a 16.16 gain. The value is scaled so 32767 maps to 1.25, and anything above 1.0 is
    // cubed. For example, 32767 gives 1.953125 * 65536 = 128000.
    double v = double(value) / 32767.0 * 1.25;
    if (v > 1.0) v = v * v * v;
    return trunc32(v * 65536.0);
}

// Above 16384 the attenuation rises linearly from -600 toward 0, and anything above -8 snaps to 0;
// for example, 32767 gives -1, which becomes 0. From 500 to 16383 it follows a square curve, from
// about -2399 up to about -601. Below 500 it drops to -10000.
int32_t drumBusAttenuation(int32_t value) {
    int32_t a;
    if (value >= 16384) {
        a = (((value - 16384) * 600) >> 14) - 600;
        if (a > -8) a = 0;
    } else if (value >= 500) {
        const double x = 4.0 * value / 16384.0;
        a = trunc32(x * x / 16.0 * 1800.0 + 7600.0) - 10000;
    } else {
        a = -10000;
    }
    return std::clamp(a, -10000, 0);
}

// Each setting is normalised by 32767 before it is mapped to the chain's integer coefficients.
EffectCoefficients mapDrumEffects(const DrumEffectSettings& s, int32_t barFrames) {
    EffectCoefficients c;
    const double pCut = s.cutOff / 32767.0, pRes = s.resonance / 32767.0, pFb = s.feedback / 32767.0;
    const double pDist = s.distortion / 32767.0;
    const double box = 1.3 * (1 - pCut);
    // With the cut-off at 0 the box is 1.3 cubed times the factor, about 250 frames long. At full
    // cut-off it clamps to 1.
    c.BoxLength = std::clamp(trunc32(box * box * box * 113.79153390987707), 1, 350);
    // The gain is roughly 16384 divided by the length. For example, length 250 gives 65 + 124 =
    // 189, and length 1 gives 16384.
    c.BoxGain = 16384 / c.BoxLength + (c.BoxLength - 1) / 2;

    const double rb = (0.85 * (1 - pRes) + 0.15) * 1.4;
    double r = 1 - rb * rb * rb / 2.744;
    // r is held below 1, as is o below.
    if (r >= 1) r = 0.9999999999;
    const double a = -r * 0.0499 - 0.95;
    c.ResCoefB = trunc32(4096 * a);
    const double ob = (0.285 * (1 - pRes) + 0.5) * 1.4;
    double o = 1 - ob * ob * ob / 2.744;
    if (o >= 1) o = 0.9999999999;
    c.ResCoefA = trunc32(4096 * (1 - a - (0.11 - 0.1 * o)));

    // The dry share falls from 4096 at no resonance to 0 at full resonance. The wet share divides
    // what remains of 8192.
    c.FilterDry = trunc32(0.5 * (1 - pRes) * 8192);
    const double q = 0.285 * (1 - pRes) + 0.5;
    const double d = 1.6 * (1 - q);
    c.FilterWet = trunc32((8192 - c.FilterDry) /
                          (4 + 14 * (1 - q) + 3 * (d * d * d / 4.096) + 6 * (1 - (0.85 * (1 - pRes) + 0.15))));

    const int32_t half = barFrames / 2;
    // The echo time scales onto half a bar and is clamped between a 64th of a bar and half a bar.
    // With 88200 bar frames that range is 1378 to 44100 frames.
    const double delay = std::clamp(s.echoTime / 32810.0 * half, double(barFrames / 64), double(half));
    c.EchoDelay = trunc32(delay);
    // Feedback spans 0 to 988, and the echo level spans about 249 to 606.
    c.EchoFeedback = trunc32(pFb * 988);
    c.EchoLevel = trunc32((0.5 * pFb + 0.35) * 714);

    const double sm = (1 - (0.4 * (1 - pDist) + 0.6)) * 1.4;
    // The mix works out to 0.56 times the normalised distortion, squared and scaled. Full
    // distortion gives about 471.
    c.ShaperMix = trunc32(sm * sm / 1.96 * 4096 * 0.72);

    c.FilterOn = s.filterOn;
    c.EchoOn = s.echoOn;
    c.DistortionOn = s.distortionOn;
    // The volume, robot and drive stages are always off for the drums.
    c.VolumeOn = 0;
    c.RobotOn = 0;
    c.DriveAmount = 0;
    return c;
}

// ---------------------------------------------------------------- set-up

DrumMachine::DrumMachine(Engine& engine) : e_(engine), padChain_(size_t(engine.sizes().barFrames() / 2)) {}

DrumMachine::~DrumMachine() {
    std::lock_guard<std::mutex> g(drumLock_);
    // The pad views are released under drumLock_, so a render still running finishes first.
    unmapPadsLocked();
}

void DrumMachine::renderVoiceBars(int32_t bytes, int32_t position) {
    const std::span<uint8_t> buf = e_.voices().seams().drumBuffer();
    if (buf.empty()) return;
    const int32_t size = int32_t(buf.size());
    // The drum buffer is used as a ring: writing starts at the play position modulo the buffer
    // size.
    render(buf.data(), size, int32_t(position % size), bytes, position);
}

void DrumMachine::renderRingBlock(int16_t* out, int32_t bytes) {
    // The ring pass renders into its own block, so it never overwrites the drum voice's
    // bar; the pad states are shared as the two outputs play the same groove.
    std::memset(out, 0, size_t(bytes));
    // Position comes from the renderer's drum position, and writing starts at the start of the
    // block.
    render(reinterpret_cast<uint8_t*>(out), bytes, 0, bytes, e_.renderer().drumPos());
}

int32_t DrumMachine::padPlacement(int pad) const {
    // A pad outside 0..kPads-1 reads as placement 0.
    return pad >= 0 && pad < kPads ? pads_[size_t(pad)].placement.load(std::memory_order_relaxed) : 0;
}

void DrumMachine::install() {
    Renderer& r = e_.renderer();
    // These handlers sync the metronome to the player voice. The MetroStart word syncs it to the
    // drum voice instead.
    r.setWordHandler("MetroStart", [this](intptr_t) {
        startMetronome(kPlayerVoice);
        return intptr_t(1);
    });
    r.setWordHandler("MetroStop", [this](intptr_t) {
        stopMetronome();
        return intptr_t(1);
    });
}

void DrumMachine::resetForInit() {
    {
        std::lock_guard<std::mutex> g(drumLock_);
        // The views are dropped, and the table pointers cleared, under the lock, so no render can
        // use a view or pointer that is being released.
        unmapPadsLocked();
        for (Pad& p : pads_) {
            p.state = 0;
            p.placement.store(0, std::memory_order_relaxed);
            p.volume.store(0, std::memory_order_relaxed);
            p.reverse.store(0, std::memory_order_relaxed);
            p.pitch.store(0, std::memory_order_relaxed);
        }
        matrix_.store(nullptr, std::memory_order_release);
        loopTable_.store(nullptr, std::memory_order_release);
    }
    for (auto* a : {&loop_, &firstBar_, &loopLeft_, &startBar_, &currentBar_, &loopIndex_, &cutOff_, &resonance_,
                    &echoTime_, &feedback_, &distortion_, &filterOn_, &echoOn_, &distortionOn_, &busLevel_, &drumPan_}) {
        a->store(0, std::memory_order_relaxed);
    }
    busAttenuation_.store(kMuted, std::memory_order_relaxed);
    double_.store(false, std::memory_order_release);
    preload_.store(false, std::memory_order_release);
    running_.store(false, std::memory_order_release);
    metronomeText_.clear();
    // Swing is reset through setSwing, so the sixteenth length follows the current tempo mode.
    setSwing(0);
    // The pad chain is rebuilt for half a bar of the current sizes.
    padChain_ = EffectChainState(size_t(e_.sizes().barFrames() / 2));
    padCoeffs_ = EffectCoefficients{};
}

int32_t DrumMachine::padState(int pad) {
    std::lock_guard<std::mutex> g(drumLock_);
    // pad must be 0..kPads-1; it is not range-checked here.
    return pads_[size_t(pad)].state;
}

bool DrumMachine::padMapped(int pad) {
    std::lock_guard<std::mutex> g(drumLock_);
    return pads_[size_t(pad)].view != nullptr;
}

DrumEffectSettings DrumMachine::effectSettings() const {
    // Each field is a separate relaxed load, so a snapshot taken during a change can mix old and
    // new values.
    auto ld = [](const std::atomic<int32_t>& a) { return a.load(std::memory_order_relaxed); };
    return {ld(cutOff_), ld(resonance_), ld(echoTime_), ld(feedback_), ld(distortion_),
            ld(filterOn_), ld(echoOn_), ld(distortionOn_)};
}

// ---------------------------------------------------------------- words

void DrumMachine::setSwing(int32_t value) {
    // Swing applies only in tempo mode 10. There, an off-beat hit starts 3040 frames late and
    // plays 4310, so together they fill the 7350-frame sixteenth. In other modes every sixteenth
    // is 4725 frames with no shift.
    if (e_.sizes().tempoMode == 10) {
        sixteenth_.store(7350, std::memory_order_relaxed);
        swingFirst_.store(value != 0 ? 4310 : 7350, std::memory_order_relaxed);
        swingOffset_.store(value != 0 ? 3040 : 0, std::memory_order_relaxed);
    } else {
        sixteenth_.store(4725, std::memory_order_relaxed);
        swingFirst_.store(4725, std::memory_order_relaxed);
        swingOffset_.store(0, std::memory_order_relaxed);
    }
}

void DrumMachine::applyBusLevel(int32_t value) {
    busLevel_.store(value, std::memory_order_relaxed);
    const int32_t a = drumBusAttenuation(value);
    busAttenuation_.store(a, std::memory_order_relaxed);
    // Before the engine's locks exist, only the stored level and attenuation change.
    if (!e_.locksExist()) return;
    Voices& vs = e_.voices();
    EngineLockGuard vg(e_.lock(LockId::VoiceStream));
    EngineLockGuard sg(e_.lock(LockId::Sound));
    auto apply = [&](int v) {
        VoiceRecord& r = vs.voice(v);
        r.volume = a;
        if (r.active && r.buffer && r.buffer->setVolume(a) != snd::Result::Ok) e_.platform().debugLog("Fader1");
    };
    apply(kDrumVoice);
    apply(kMetronomeVoice);
    // The drum, metronome and every pad voice get the same attenuation. Only active voices with a
    // buffer are changed on the device.
    for (int v = kFirstPadVoice; v <= kLastPadVoice; ++v) apply(v);
}

void DrumMachine::applyDrumPan(int32_t value) {
    const int32_t pan = Voices::panToDirectSound(value);
    drumPan_.store(pan, std::memory_order_relaxed);
    if (!e_.locksExist()) return;
    EngineLockGuard vg(e_.lock(LockId::VoiceStream));
    VoiceRecord& r = e_.voices().voice(kDrumVoice);
    r.pan = pan;
    if (!r.active || !r.buffer) return;
    EngineLockGuard sg(e_.lock(LockId::Sound));
    // The volume is written again together with the pan.
    if (r.buffer->setPan(pan) != snd::Result::Ok || r.buffer->setVolume(r.volume) != snd::Result::Ok) {
        e_.platform().debugLog("Fader1");
    }
}

intptr_t DrumMachine::word(const char* command, intptr_t value, int32_t index) {
    // A null command, any unknown command and every setter return 1. Only GetAnzeige and GetTakt
    // return a value.
    if (!command) return 1;
    const int32_t v = int32_t(value);
    const bool padOk = index >= 0 && index < kPads;
    auto is = [command](const char* w) { return wordIs(command, w); };
    auto set = [](std::atomic<int32_t>& a, int32_t x) { a.store(x, std::memory_order_relaxed); };
    if (is("ADrum")) {
        std::lock_guard<std::mutex> g(drumLock_);
        // Only the pointer is kept. The table stays owned by the caller and is read again on every
        // render, so it must stay valid until it is replaced or cleared.
        matrix_.store(reinterpret_cast<const int16_t*>(value), std::memory_order_release);
    } else if (is("LDrum")) {
        std::lock_guard<std::mutex> g(drumLock_);
        loopTable_.store(reinterpret_cast<const int32_t*>(value), std::memory_order_release);
    } else if (is("Loop")) {
        set(loop_, v);
    } else if (is("AnfangsTakt")) {
        set(firstBar_, v);
    } else if (is("LoopLinks")) {
        set(loopLeft_, v);
    } else if (is("StartTakt")) {
        set(startBar_, v);
        std::lock_guard<std::mutex> g(drumLock_);
        for (Pad& p : pads_) {
            // Pads that are playing are marked so their next step fades out and stops.
            if (p.state == 1) p.state = 2;
        }
    } else if (is("GetAnzeige")) {
        return e_.voices().padLevelNow();
    } else if (is("LautSprecher")) {
        // An index outside the pads is ignored.
        if (padOk) set(pads_[size_t(index)].placement, v);
    } else if (is("DrumVolume")) {
        // The volume is stored as the 16.16 gain from drumVolumeOf.
        if (padOk) set(pads_[size_t(index)].volume, drumVolumeOf(v));
    } else if (is("Reverse")) {
        if (padOk) set(pads_[size_t(index)].reverse, v);
    } else if (is("DrumPitch")) {
        // The clamp keeps 12 - step inside 0..24 for the pitch-table lookup in renderPadFile.
        if (padOk) set(pads_[size_t(index)].pitch, std::clamp(v, -12, 12));
    } else if (is("DCutOff")) {
        set(cutOff_, v);
    } else if (is("DResonance")) {
        set(resonance_, v);
    } else if (is("DEchoTime")) {
        set(echoTime_, v);
    } else if (is("DFeedback")) {
        set(feedback_, v);
    } else if (is("DDistortion")) {
        set(distortion_, v);
    } else if (is("DSwing")) {
        setSwing(v);
    } else if (is("DVolume")) {
        // Unlike the other effect settings, the bus level is applied to the voices at once.
        applyBusLevel(v);
    } else if (is("DFilterLed")) {
        set(filterOn_, v);
    } else if (is("DEchoLed")) {
        set(echoOn_, v);
    } else if (is("DDistortionLed")) {
        set(distortionOn_, v);
    } else if (is("GetTakt")) {
        return currentBar();
    } else if (is("DrumDoppel")) {
        startPlayer(true, false);
    } else if (is("DrumPlayStart")) {
        startPlayer(false, false);
    } else if (is("DrumPreload")) {
        startPlayer(false, true);
    } else if (is("DrumPlayStop")) {
        stopPlayer();
        // The double and preload modes are cleared only after the player has stopped.
        preload_.store(false, std::memory_order_release);
        double_.store(false, std::memory_order_release);
    } else if (is("Metronom")) {
        if (const char* text = reinterpret_cast<const char*>(value)) {
            // At most kMetronomeTextChars characters are copied. A null pointer leaves the text as
            // it was.
            metronomeText_.assign(text, strnlen(text, kMetronomeTextChars));
        }
    } else if (is("MetroStart")) {
        startMetronome(kDrumVoice);
    } else if (is("MetroStop")) {
        stopMetronome();
    } else if (is("DrumPan")) {
        applyDrumPan(v);
    }
    return 1;
}

// ---------------------------------------------------------------- the render

uint16_t DrumMachine::cell(int row, int pad) const {
    const int16_t* m = matrix_.load(std::memory_order_acquire);
    // Rows outside the matrix read as an empty mask. The pad column is not checked; callers pass
    // 0..kPads-1.
    if (!m || row < 0 || row >= kMatrixRows) return 0;
    auto& c = const_cast<int16_t&>(m[size_t(row) * kMatrixColumns + size_t(pad)]);
    // Reading through atomic_ref avoids a data race with caller-side writes to the table. The 16
    // steps come back as the bits of an unsigned mask.
    return static_cast<uint16_t>(std::atomic_ref<int16_t>(c).load(std::memory_order_relaxed));
}

int32_t DrumMachine::loopEntry(int i) const {
    const int32_t* t = loopTable_.load(std::memory_order_acquire);
    if (!t) return 0;
    // The index wraps at kLoopEntries, and a missing table reads as 0.
    auto& c = const_cast<int32_t&>(t[size_t(i % kLoopEntries)]);
    return std::atomic_ref<int32_t>(c).load(std::memory_order_relaxed);
}

// position and n are in bytes of stereo 16-bit output. The caller of renderVoiceBars or
// renderRingBlock does not hold drumLock_, and this function takes it itself.
void DrumMachine::render(uint8_t* buf, int32_t bufBytes, int32_t writeOffset, int32_t n, int32_t position) {
    std::lock_guard<std::mutex> g(drumLock_);
    if (!matrix_.load(std::memory_order_acquire) || !buf || n <= 0) return;
    // The step follows the engine's note lengths, as the drum blocks of the voice do.
    const int32_t sixteenth = e_.sizes().noteLengths[kSixteenthFrames];
    // A sixteenth is sixteenth * 4 bytes in the stereo output and sixteenth * 2 bytes in a mono
    // pad file. A bar is 16 stereo sixteenths.
    const int32_t sixStereo = sixteenth * 4, sixMono = sixteenth * 2, bar = sixStereo * 16;
    const int32_t swingFirst = swingFirst_.load(std::memory_order_relaxed);
    const int32_t swingOffset = swingOffset_.load(std::memory_order_relaxed);
    const bool dbl = doubleMode();

    int32_t origin = 0;
    if (loopTable_.load(std::memory_order_acquire) && !dbl) {
        int32_t current = loopIndex_.load(std::memory_order_relaxed);
        const int j = (current + 1) % kLoopEntries;
        const int32_t entry = loopEntry(j);
        // The loop advances at most one entry per call, and only once that entry's position has
        // been reached.
        if (entry > 0 && entry <= position) {
            current = j;
            loopIndex_.store(current, std::memory_order_relaxed);
        }
        if (current > 0) {
            // Positions then count from the current entry. The 1-based loopLeft becomes the
            // 0-based first bar: for example, 3 gives 2.
            origin = std::clamp(loopEntry(current), 0, position);
            const int32_t left = loopLeft_.load(std::memory_order_relaxed);
            firstBar_.store(left > 0 ? left - 1 : 0, std::memory_order_relaxed);
        }
    }
    const int32_t rel = std::max(position - origin, 0);
    const int32_t q = rel / bar;
    writeOffset = std::clamp(writeOffset, 0, bufBytes);
    n = std::min(n, bufBytes - writeOffset);
    // The region is cleared first, so each render replaces the old content and MixPad only adds
    // the pads.
    std::memset(buf + writeOffset, 0, size_t(n));
    // Only whole sixteenths are rendered; any bytes left after the last one stay silent.
    const int32_t steps = n / sixStereo;
    const int s0 = (rel / sixStereo) % 16;
    const bool loopFlag = loop_.load(std::memory_order_relaxed) != 0;
    const int32_t first = firstBar_.load(std::memory_order_relaxed);
    const int32_t start = startBar_.load(std::memory_order_relaxed);
    auto* out = reinterpret_cast<int16_t*>(buf);

    for (int k = 0; k < kPads; ++k) {
        Pad& pad = pads_[size_t(k)];
        // M holds the steps that play, with this bar in the low 16 bits and the next bar in the
        // high 16. H holds the steps searched backward for the last hit, with this bar in the high
        // 16 bits and the previous bar in the low 16.
        uint32_t M = 0, H = 0;
        if (dbl) {
            const uint32_t c = cell(kPreviewRow, k);
            // In double mode only the first bar plays the preview row. The second bar holds it
            // only as look-ahead, and later bars are silent.
            if (q == 0) M = c, H = c << 16;
            else if (q == 1) M = c << 16, H = 0;
        } else if (loopFlag) {
            const uint32_t c = cell(start, k);
            M = H = c | c << 16;
        } else {
            const int b = first + q;
            M = uint32_t(cell(b, k)) | uint32_t(cell(b + 1, k)) << 16;
            H = uint32_t(cell(b, k)) << 16 | uint32_t(cell(b - 1, k));
        }
        if (M == 0) {
            pad.state = 0;
            continue;
        }
        if (!pad.view) continue;  // a pad file that did not map stays silent
        const auto* sample = reinterpret_cast<const int16_t*>(pad.view->data());
        const int32_t size = pad.size;
        uint32_t m = 1u << s0;
        // m walks the current step's bit and wraps from bit 15 back to bit 0 at the bar's end.
        for (int32_t i = 0; i < steps; ++i, m = (m == 32768u) ? 1u : m << 1) {
            const int32_t wp = writeOffset + i * sixStereo;
            // A hit on the next step, including the next bar's first step, fades this step out.
            bool fade = (M & (m << 1)) != 0;
            int32_t distance = 16;
            bool odd = false;
            for (int d = 0; d < 16; ++d) {
                // The search looks up to 15 steps back from the current one, crossing into the
                // previous bar. Distance 16 means no hit was found. The odd-bit mask marks an
                // off-beat hit.
                const uint32_t bit = (m << 16) >> d;
                if (H & bit) {
                    distance = d;
                    odd = (bit & 0xAAAAAAAAu) != 0;
                    break;
                }
            }
            // t is the byte offset into the mono pad file that this step continues from.
            const int32_t t = distance * sixMono;
            const int32_t swingBytes = swingOffset * 2;
            // A pad that has played past its end, less the swing shift for off-beat hits, stops
            // here.
            if (t - (odd ? swingBytes : 0) + kPadEndMargin >= size) {
                pad.state = 0;
                continue;
            }
            // A continuing step plays only if the pad is still sounding. A hit that was never
            // started, such as one from a bar not rendered, stays silent.
            if (t != 0 && pad.state == 0) continue;
            if (pad.state == 2) {
                pad.state = 0;
                fade = true;
            } else {
                pad.state = 1;
            }
            int32_t from = t, frames = sixteenth, at = wp;
            if (odd && t > 0) {
                from = t - swingBytes;
                // The continuation reads back by the swing shift. In mode 10 the second step
                // starts at 14700 - 6080 = 8620 bytes, which is frame 4310, exactly where the
                // shifted first step stopped. Near the file's end only the shift's length plays,
                // faded.
                if (t + 256 > size) frames = swingOffset, fade = true;
            } else if (odd) {
                from = 0;
                // The off-beat hit itself starts swingOffset frames into its step and plays
                // swingFirst frames.
                at = wp + swingOffset * 4;
                frames = swingFirst;
            }
            // Never past the pad file's end, nor past the buffer's.
            frames = std::min({frames, (size - from) / 2, (bufBytes - at) / 4});
            if (frames > 0 && from >= 0) MixPad(sample + from / 2, out + at / 2, frames, fade, pad.placement.load(std::memory_order_relaxed));
        }
    }
    // After every render that has a matrix, the reported bar is the start bar.
    currentBar_.store(start, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- drum player

void DrumMachine::unmapPadsLocked() {
    // The caller holds drumLock_.
    for (Pad& p : pads_) {
        p.view.reset();
        p.size = 0;
    }
}

void DrumMachine::startPlayer(bool doubleMode, bool preloadMode) {
    // Before init this does nothing. A running player is stopped first so its voices and views are
    // released.
    if (!e_.initialised()) return;
    stopPlayer();
    {
        EngineLockGuard vg(e_.lock(LockId::VoiceStream));
        Voices& vs = e_.voices();
        // The metronome takes the ring voice's frequency.
        vs.voice(kMetronomeVoice).frequency = vs.voice(kRingVoice).frequency;
        double_.store(doubleMode, std::memory_order_release);
        preload_.store(preloadMode, std::memory_order_release);
        std::lock_guard<std::mutex> g(drumLock_);
        for (int k = 0; k < kPads; ++k) {
            Pad& p = pads_[size_t(k)];
            p.state = 0;
            p.view = vs.seams().mapFile(e_.tempName(kDrumFirstTempName + k));
            // The size is capped at INT32_MAX and rounded down to whole 16-bit samples. An empty
            // or unmapped file leaves the pad silent.
            p.size = p.view ? int32_t(std::min<size_t>(p.view->size(), INT32_MAX) & ~size_t(1)) : 0;
            if (p.size == 0) p.view.reset();
        }
        running_.store(true, std::memory_order_release);
        loopIndex_.store(0, std::memory_order_relaxed);
    }
    // The drum voice is started after both locks are released, because it takes VoiceStream again
    // itself.
    startDrumVoice();
}

void DrumMachine::stopPlayer() {
    if (e_.initialised()) {
        EngineLockGuard vg(e_.lock(LockId::VoiceStream));
        // The voices are stopped and the views released only when the player was running. running_
        // is cleared in every case.
        if (running()) {
            e_.voices().stopVoice(kDrumVoice);
            e_.voices().stopVoice(kMetronomeVoice);
            std::lock_guard<std::mutex> g(drumLock_);
            unmapPadsLocked();
        }
    }
    running_.store(false, std::memory_order_release);
}

void DrumMachine::startDrumVoice() {
    Voices& vs = e_.voices();
    EngineLockGuard vg(e_.lock(LockId::VoiceStream));
    vs.stopVoice(kDrumVoice);
    VoiceRecord& r = vs.voice(kDrumVoice);
    if (e_.renderer().exporting()) {
        // While exporting, only the write position is reset; nothing plays.
        r.writePos = 0;
        return;
    }
    if (vs.recordOnly()) return;
    vs.start(kDrumVoice);
    const std::span<uint8_t> buf = vs.seams().drumBuffer();
    const int32_t block = vs.seams().drumBlock();
    if (!r.active || buf.empty() || block <= 0) return;
    r.writePos = 0;
    r.ended = false;
    r.srcLength = int32_t(buf.size());
    // The first fill is whatever fits the voice buffer less the gap, rounded down to whole drum
    // blocks. For example, 70000 bytes with a 4096-byte block gives 69632.
    const int32_t first = std::min(r.bufferSize - kVoiceGap, int32_t(buf.size())) / block * block;
    render(buf.data(), int32_t(buf.size()), 0, first, 0);
    vs.prepareVoice(buf.data(), first, 1, kDrumVoice);
    r.kind = kKindDrum;
    r.file.reset();
    r.loopLength = 0;
    // With the ring voice running, the drum voice is locked to it. Otherwise it starts at once
    // unless preloading.
    if (vs.voice(kRingVoice).active) e_.player().lockToRingVoice(kDrumVoice, false, 6);
    else if (!preload()) vs.startVoice(kDrumVoice);
}

// ---------------------------------------------------------------- metronome

void DrumMachine::startMetronome(int syncVoice) {
    // The metronome needs the engine's locks, an active sync voice with a buffer, and a click file
    // of at least 4 bytes.
    if (!e_.locksExist()) return;
    Voices& vs = e_.voices();
    EngineLockGuard vg(e_.lock(LockId::VoiceStream));
    VoiceRecord& sync = vs.voice(syncVoice);
    if (!sync.active || !sync.buffer) return;
    std::unique_ptr<MappedFile> click = vs.seams().mapFile(e_.tempName(2));
    if (!click || click->size() < 4) return;
    vs.stopVoice(kMetronomeVoice);
    vs.closeFile(kMetronomeVoice);
    vs.start(kMetronomeVoice);
    VoiceRecord& r = vs.voice(kMetronomeVoice);
    if (!r.active || !r.buffer) return;
    // The voice keeps the click's view; it goes when the voice stops.
    r.srcLength = int32_t(std::min<size_t>(click->size(), INT32_MAX) & ~size_t(1));
    r.srcBase = click->data();
    r.loopLength = 0;
    r.kind = kKindPlain;
    r.file = std::move(click);
    const int32_t first = std::min(r.bufferSize - kVoiceGap, r.srcLength);
    vs.prepareVoice(r.srcBase, first, 1, kMetronomeVoice, true);
    vs.startVoice(kMetronomeVoice);
    EnginePlatform& p = e_.platform();
    p.sleepMs(6);
    EngineLockGuard sg(e_.lock(LockId::Sound));
    auto syncCursor = [&] {
        uint32_t play = 0, write = 0;
        if (sync.buffer->getCurrentPosition(&play, &write) != snd::Result::Ok) p.debugLog("GetPos");
        // The drum voice's play cursor is halved before use; other voices' cursors are used as
        // they are.
        return syncVoice == kDrumVoice ? play / 2 : play;
    };
    const uint32_t size = r.buffer->size();
    // Returning on an empty buffer avoids a modulo by zero below.
    if (size == 0) return;
    if (r.buffer->setCurrentPosition(syncCursor() % size) != snd::Result::Ok) p.debugLog("Set D Pos");
    uint32_t own = 0, write = 0;
    r.buffer->getCurrentPosition(&own, &write);
    const uint32_t target = syncCursor() % size;
    // The cursor is read back and set once more if it moved while being set.
    if (own != target && r.buffer->setCurrentPosition(target) != snd::Result::Ok) p.debugLog("Set D Pos");
    p.sleepMs(12);
    if (r.buffer->setVolume(r.volume) != snd::Result::Ok) p.debugLog("Fader1");
}

void DrumMachine::stopMetronome() {
    if (!e_.locksExist()) return;
    e_.voices().stopVoice(kMetronomeVoice);
}

// ---------------------------------------------------------------- pad files

int32_t DrumMachine::renderPadFile(std::vector<int16_t> mono, int32_t pad, int32_t fade, int32_t headerBytes) {
    const int32_t barFrames = e_.sizes().barFrames();
    const int32_t index = std::clamp(pad, 1, kPads);
    const Pad& settings = pads_[size_t(index - 1)];
    std::vector<int16_t> out;
    {
        EngineLockGuard mix(e_.lock(LockId::Mix));
        if (mono.size() > size_t(barFrames)) mono.resize(size_t(barFrames));
        // The pad's gain: twice its volume (16.16).
        const int64_t gain = 2 * int64_t(settings.volume.load(std::memory_order_relaxed));
        for (int16_t& s : mono) s = int16_t(std::clamp<int64_t>((int64_t(s) * gain) >> 16, -32767, 32767));

        const int32_t step = std::clamp(settings.pitch.load(std::memory_order_relaxed), -12, 12);
        const int64_t rate = e_.pitchTable()[size_t(12 - step)];
        const int64_t frames = int64_t(mono.size());
        // rate is a step through the source in units of 1/16384 of a frame. 16384 keeps the
        // length, and 32768 halves it. The output is capped at a bar, and a non-positive rate
        // gives no frames.
        const int64_t count = std::min<int64_t>(rate > 0 ? (frames << 14) / rate : 0, barFrames);
        const bool reverse = settings.reverse.load(std::memory_order_relaxed) != 0;
        out.assign(size_t(std::max<int64_t>(count, 0)), 0);
        int64_t phase = 0;
        for (int64_t i = 0; i < count; ++i, phase += rate) {
            const int64_t at = phase >> 14;
            const int64_t frac = phase & 16383;
            auto src = [&](int64_t j) -> int32_t {
                if (j < 0 || j >= frames) return 0;
                return mono[size_t(reverse ? frames - 1 - j : j)];
            };
            // Each output sample interpolates linearly between two neighbouring source frames.
            // Frames past either end read as 0, and reverse reads from the end.
            out[size_t(i)] = int16_t((src(at) * (16384 - frac) + src(at + 1) * frac) >> 14);
        }

        padCoeffs_ = mapDrumEffects(effectSettings(), barFrames);
        if (padCoeffs_.EchoOn != 0 && padCoeffs_.EchoDelay >= 1) {
            const int64_t tail = int64_t(padCoeffs_.EchoDelay) + feedback_.load(std::memory_order_relaxed);
            // With echo on, room is added for the echo delay plus the raw feedback setting, still
            // capped at a bar.
            out.resize(size_t(std::min<int64_t>(int64_t(out.size()) + std::max<int64_t>(tail, 0), barFrames)), 0);
        }
        // The pad render keeps its own chain state: the sample player's stays untouched.
        const size_t cells = size_t(barFrames / 2);
        // The chain is rebuilt only when the bar length changed. It is reset on every render so no
        // tail carries from one pad to the next.
        if (padChain_.echoLine.size() != cells) padChain_ = EffectChainState(cells);
        padChain_.reset();
        padChain_.recomputeBoxSum(padCoeffs_.BoxLength);
        if (!out.empty()) {
            // The input is copied, because the chain writes its output over the same samples.
            const std::vector<int16_t> in = out;
            EffectChain(padCoeffs_, padChain_, out.data(), out.data() + out.size(), 0, in.data(), false);
        }
    }
    if (!out.empty() && fade >= 1) {
        const size_t n = out.size();
        fadeOutTail(out);
        const int64_t sixteenth = e_.sizes().noteLengths[kSixteenthFrames];
        const int64_t target = int64_t(n) * 2;
        // After the tail fade, the file is padded with zeros to whole sixteenths, capped at 16.
        // For example, 10000 frames with a 4725-frame sixteenth gives 20000 / 9450 + 1 = 3, so the
        // file is padded to 14175 frames.
        const int64_t sixteenths = std::min<int64_t>(target / (2 * sixteenth) + 1, 16);
        if (sixteenths * sixteenth > int64_t(n)) out.resize(size_t(sixteenths * sixteenth), 0);
    }
    // Pad 1 is written under temp name 3.
    const std::string name = e_.tempName(index + 2);
    const size_t bytes = out.size() * 2;
    // A new file under the name: a drum player still mapping the old one keeps its view. The
    // pad file is a work file of the private temp folder, made again from the mix whenever it
    // is needed: it is not flushed (sixteen flushes held up the start of every first play and
    // export).
    const bool ok = sys::replaceWorkFile(name, [&](sys::FileHandle f) {
        // The 44-byte WAV header is written only when headerBytes is 44 and there is audio. An
        // empty output leaves an empty file.
        if (bytes > 0 && headerBytes == 44) {
            const WavHeader44 h = makeWavHeader44(uint32_t(bytes), kOutputMono);
            if (sys::fileWrite(f, h.data(), h.size()) != 44) return false;
        }
        return bytes == 0 || sys::fileWrite(f, out.data(), bytes) == int64_t(bytes);
    });
    if (!ok) {
        e_.platform().debugLog("Fehler 20");
        // A failed write returns 1; success returns 0.
        return 1;
    }
    return 0;
}

}  // namespace yx::engine
