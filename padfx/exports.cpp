// The library's extern "C" exports. Nothing throws out of them: every export catches at
// the boundary, and the chain itself reports failures as results.
#include <cstdio>
#include <string>

#include "padfx/arith.h"
#include "padfx/beatfx.h"
#include "padfx/chain.h"
#include "padfx/chorus.h"
#include "padfx/echo.h"
#include "padfx/equalizer.h"
#include "padfx/message_box.h"
#include "padfx/overdrive.h"
#include "padfx/reverb/reverb_fx.h"
#include "padfx/sweep.h"

using namespace yx::padfx;

namespace {

// Runs a setter only when its object exists.
template <typename Object, typename Fn>
void withObject(Object* object, Fn fn) noexcept {
    // A null object means the setter is skipped without any report, and any exception from the
    // setter is swallowed, so no setter export ever signals failure.
    if (!object) return;
    try {
        fn(*object);
    } catch (...) {
    }
}

// Only whether the low16 result is nonzero reaches the chain; any such value turns the stage on.
void use(StageBit bit, int32_t on) noexcept {
    try {
        useStage(bit, low16(on) != 0);
    } catch (...) {
    }
}

}  // namespace

extern "C" {

// Whatever initChain returns passes through; an escaping exception becomes -1.
int32_t DPFX_init(const char* constantsPath) {
    try {
        return initChain(constantsPath);
    } catch (...) {
        return -1;
    }
}

void DPFX_releaseMem() { releaseWorkBuffers(); }

// A result from renderChain passes through; an exception becomes -1, the same value a failed init
// gives.
int32_t DPFX_render(int16_t* samples, int32_t count) {
    try {
        return renderChain(samples, count);
    } catch (...) {
        return -1;
    }
}

int32_t DPFX_Reset() { return resetChain(); }

// setBand is static, so this export needs no equaliser object and skips the withObject guard;
// gains set here persist across equaliser creation.
void DPFX_EQ_SetBand(int32_t band, int32_t value) { cEqualizer::setBand(low16(band), low16(value)); }

void DPFX_Overdrive_SetFilter(int32_t value) {
    withObject(overdrive(), [&](cOverdrive& o) { o.setFilter(low16(value)); });
}
void DPFX_Overdrive_SetDrive(int32_t value) {
    withObject(overdrive(), [&](cOverdrive& o) { o.setDrive(low16(value)); });
}

void DPFX_Echo_SetPattern(int32_t pattern) {
    withObject(echo(), [&](cEcho& e) { e.setPattern(low16(pattern)); });
}
void DPFX_Echo_SetDelayTime(float bpm, int32_t numerator, int32_t denominator) {
    withObject(echo(), [&](cEcho& e) { e.setDelayTime(bpm, low16(numerator), low16(denominator)); });
}
void DPFX_Echo_SetDelayTimeFader(int32_t value) {
    withObject(echo(), [&](cEcho& e) { e.setDelayTimeFader(low16(value)); });
}
void DPFX_Echo_SetFeedback(int32_t value) {
    // Feedback is cut to nine tenths with integer division: 1000 becomes 900, and 5 becomes 4.
    withObject(echo(), [&](cEcho& e) { e.setFeedback(low16(value) * 9 / 10); });
}
void DPFX_Echo_SetFXVolume(int32_t value) {
    withObject(echo(), [&](cEcho& e) { e.setFxVolume(low16(value)); });
}

void DPFX_Reverb_SetColour(int32_t preset) {
    withObject(reverb(), [&](cReverbFx& r) { r.setColour(low16(preset)); });
}
void DPFX_Reverb_SetTime(int32_t value) {
    // Time is cut to eight tenths with integer division: 1000 becomes 800, and 7 becomes 5.
    withObject(reverb(), [&](cReverbFx& r) { r.setTime(low16(value) * 8 / 10); });
}
void DPFX_Reverb_SetPreDelay(int32_t samples) {
    // The pre-delay is passed through as given, without the low16 step the other setters apply.
    withObject(reverb(), [&](cReverbFx& r) { r.setPreDelay(samples); });
}
void DPFX_Reverb_SetFXVolume(int32_t value) {
    withObject(reverb(), [&](cReverbFx& r) { r.setFxVolume(low16(value)); });
}

void DPFX_UseEqualizer(int32_t on) { use(kStageEqualizer, on); }
void DPFX_UseOverdrive(int32_t on) { use(kStageOverdrive, on); }
void DPFX_UseEcho(int32_t on) { use(kStageEcho, on); }
void DPFX_UseReverb(int32_t on) { use(kStageReverb, on); }
void DPFX_UseChorus(int32_t on) { use(kStageChorus, on); }
void DPFX_UseSweep(int32_t on) { use(kStageSweep, on); }

void DPFX_Chorus_SetVolume(int32_t value) {
    withObject(chorus(), [&](cChorus& c) { c.setVolume(low16(value)); });
}
void DPFX_Chorus_SetSpeed(int32_t value) {
    withObject(chorus(), [&](cChorus& c) { c.setSpeed(low16(value)); });
}
void DPFX_Chorus_SetVoices(int32_t count) {
    withObject(chorus(), [&](cChorus& c) { c.setVoices(low16(count)); });
}

void DPFX_Sweep_SetResonance(int32_t value) {
    withObject(sweep(), [&](cSweep& s) { s.setResonance(low16(value)); });
}
void DPFX_Sweep_SetDepth(int32_t value) {
    withObject(sweep(), [&](cSweep& s) { s.setDepth(low16(value)); });
}
void DPFX_Sweep_SetSpeed(int32_t value) {
    withObject(sweep(), [&](cSweep& s) { s.setSpeed(low16(value)); });
}

// A debug export: shows the pointed-to value and the pointer through the message-box hook, or the
// text "null" when the pointer is null.
int32_t DPFX_ZeigMirDiesenWert(const int16_t* value) {
    try {
        std::string text = "null";
        if (value) {
            // snprintf truncates to 96 bytes, so a long pointer text cannot overrun buf.
            char buf[96];
            // The 16-bit value is sign-extended before the unsigned cast, so -1 shows as
            // 0xffffffff rather than 0xffff.
            std::snprintf(buf, sizeof buf, "*x = 0x%x, x = %p", static_cast<unsigned>(static_cast<int32_t>(*value)),
                          static_cast<const void*>(value));
            text = buf;
        }
        showMessageBox("Et voil\xE1!", text);
    } catch (...) {
    }
    // 42 comes back on every path, including when showing the box throws, so the result carries no
    // status.
    return 42;
}

}  // extern "C"
