// The exported C functions over one stereo and one mono chain per process.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "outside/dspkern/dspkern.h"
#include "outside/dspkern/mono_chain.h"
#include "outside/dspkern/stereo_chain.h"
#include "platform/sys/paths.h"

namespace {

using yx::dsp::readEnable;

// The chain is a function-local static, built on first use, so every exported stereo call in the
// process works on the same instance and the same state.
yx::dsp::StereoChain& stereo() {
    static yx::dsp::StereoChain chain;
    return chain;
}
// Likewise one mono chain per process, shared by every mono render, setter and clear.
yx::dsp::MonoChain& mono() {
    static yx::dsp::MonoChain chain;
    return chain;
}

// The length of the next render belongs to the thread that set it. The library is loaded
// at run time; its two words are placed in the process's static thread-local reserve
// (initial-exec), so a render reads them without a __tls_get_addr call and no block is
// allocated per thread. (Dynamically allocated blocks also crash the leak checker of GCC 12
// at exit when such a block lands 16 bytes past a page boundary.)
[[gnu::tls_model("initial-exec")]] thread_local int32_t tMonoLength = 0;
[[gnu::tls_model("initial-exec")]] thread_local int32_t tStereoLength = 0;

// A null pointer leaves the flag as it was; a non-null one enables on any nonzero value. The store
// is relaxed because the render loads each flag once per block and publishes nothing else with it.
void setFlag(std::atomic<bool>& flag, const int32_t* enable) {
    if (enable) flag.store(readEnable(enable), std::memory_order_relaxed);
}
// Stores the value with no range check; where a range matters, the exported setter or the chain's
// own read (such as unit, which clamps per-mille to 0..1000) clamps it.
void setValue(std::atomic<int32_t>& slot, int32_t v) { slot.store(v, std::memory_order_relaxed); }


}  // namespace

// Null or non-positive lengths return 0 and keep the previous length. The length is per thread, so
// a thread that never set one renders with 0, and the mono render then returns 0.
int32_t FX_SetBufferLen(const int32_t* length) {
    if (!length || *length < 1) return 0;
    tMonoLength = *length;
    return 1;
}

// Stereo lengths count interleaved values, so an odd count (half a frame) is refused too: 6 is
// accepted and 7 returns 0.
int32_t FX_SetStereoBufferLen(const int32_t* length) {
    if (!length || *length < 1 || *length % 2) return 0;
    tStereoLength = *length;
    return 1;
}

// Input and output are both the thread's set length, so the mono output never differs in size from
// its input; it returns the values written, or 0.
int32_t FX_Render(const int16_t* source, int16_t* destination) {
    return mono().render(source, tMonoLength, destination, tMonoLength);
}

int32_t FX_RenderStereo(const int16_t* source, int16_t* destination) {
    const int32_t n = tStereoLength;
    // A separate destination was sized by FX_GetNewStereoBufferLen; in place, the output
    // may not outgrow the input.
    const int32_t capacity = source == destination ? n : stereo().predict(n);
    return stereo().render(source, n, destination, capacity);
}

// The explicit-size form reads no thread-local length, so no prior FX_SetBufferLen is needed; a
// count above the capacity makes the mono render return 0.
int32_t FX_RenderInto(const int16_t* source, int32_t count, int16_t* destination, int32_t capacity) {
    return mono().render(source, count, destination, capacity);
}

// The stereo counterpart, with the caller giving the destination's capacity directly.
int32_t FX_RenderStereoInto(const int16_t* source, int32_t count, int16_t* destination, int32_t capacity) {
    return stereo().render(source, count, destination, capacity);
}

// Mono output is as long as its input, so this only echoes the thread's length (0 if it was never
// set).
int32_t FX_GetNewBufferLen() { return tMonoLength; }
// Uses the same predict as FX_RenderStereo's capacity for a separate destination, so for the same
// length the size asked for and the size allowed agree.
int32_t FX_GetNewStereoBufferLen() { return stereo().predict(tStereoLength); }
// Empties the mono filter state, delay lines, reverb tails and limiter gain; the parameters stay
// as set.
void FX_Clear() { mono().clear(); }
void FX_ClearStereo() { stereo().clear(); }

// Returns 0 for a null name, a name toNative cannot convert, or a file whose reverb data cannot be
// read or loaded; otherwise 1.
int32_t FX_LoadPattern(const char* fileName) {
    if (!fileName) return 0;
    const std::optional<std::string> native = yx::sys::toNative(fileName);
    return native && mono().loadPattern(*native) ? 1 : 0;
}

void Equalizer_Enable(const int32_t* e) { setFlag(mono().params.eqOn, e); }
// EqualizerParams::set ignores bands outside 0..9 and NaN gains, and clamps the gain to 0..1.
void Equalizer_SetGain(int32_t band, float gain) { mono().params.eq.set(band, gain); }
void Exciter_Enable(const int32_t* e) { setFlag(mono().params.exciterOn, e); }
void Exciter_SetFilter(int32_t v) { setValue(mono().params.exciterFilter, v); }
void Exciter_SetDrive(int32_t v) { setValue(mono().params.exciterDrive, v); }
void MultiTap_Enable(const int32_t* e) { setFlag(mono().params.echoOn, e); }
// Pattern types outside 1..5 are ignored, keeping the previous pattern rather than clamping.
void MultiTap_SetPattern(int32_t type) {
    if (type >= 1 && type <= 5) setValue(mono().params.echoPattern, type);
}
// Delays are clamped rather than ignored: 0 becomes 1, and anything above kMaxEchoDelay becomes
// that maximum.
void MultiTap_SetDelayTime(int32_t samples) {
    setValue(mono().params.echoDelay, std::clamp(samples, 1, yx::dsp::MonoChain::kMaxEchoDelay));
}
void MultiTap_SetFeedback(int32_t v) { setValue(mono().params.echoFeedback, v); }
void MultiTap_SetFXVolume(int32_t v) { setValue(mono().params.echoWet, v); }
void MasterVerb_Enable(const int32_t* e) { setFlag(mono().params.verbOn, e); }
void MasterVerb_SetPredelay(int32_t samples) {
    setValue(mono().params.verbPredelay, std::clamp(samples, 0, yx::dsp::FdnReverb::kMaxPredelay));
}
// Unlike the other setters it reports success: 0 for a colour outside 1..5 or while no pattern is
// loaded, so FX_LoadPattern must succeed first.
int32_t MasterVerb_SetColor(int32_t type) { return mono().setColour(type) ? 1 : 0; }
void MasterVerb_SetTime(int32_t v) { setValue(mono().params.verbTime, v); }
void MasterVerb_SetFXVolume(int32_t v) { setValue(mono().params.verbWet, v); }
void Sweep_Enable(const int32_t* e) { setFlag(mono().params.sweepOn, e); }
void Sweep_SetSpeed(int32_t v) { setValue(mono().params.sweepSpeed, v); }
void Sweep_SetDepth(int32_t v) { setValue(mono().params.sweepDepth, v); }
void Sweep_SetResonance(int32_t v) { setValue(mono().params.sweepResonance, v); }
// Counts syncs instead of setting a flag: the render restarts the sweep phase whenever the count
// differs from the one it last saw, so several syncs between two blocks give one restart.
void Sweep_Sync() { mono().params.sweepSyncs.fetch_add(1, std::memory_order_acq_rel); }
void Chorus_Enable(const int32_t* e) { setFlag(mono().params.chorusOn, e); }
void Chorus_SetSpeed(int32_t v) { setValue(mono().params.chorusSpeed, v); }
void Chorus_SetVolume(int32_t v) { setValue(mono().params.chorusWet, v); }
// Voice counts outside 1..8 are ignored.
void Chorus_SetVoices(int32_t count) {
    if (count >= 1 && count <= 8) setValue(mono().params.chorusVoices, count);
}
void Master_SetVolume(int32_t v) { setValue(mono().params.master, v); }

void StereoEqualizer_Enable(const int32_t* e) { setFlag(stereo().params.eqOn, e); }
void StereoEqualizer_SetGain(int32_t band, float gain) { stereo().params.eq.set(band, gain); }
void StereoCompressor_Enable(const int32_t* e) { setFlag(stereo().params.compOn, e); }
void StereoCompressor_SetDrive(int32_t v) { setValue(stereo().params.drive, v); }
void StereoCompressor_SetSpeed(int32_t v) { setValue(stereo().params.speed, v); }
void StereoCompressor_SetGain(int32_t v) { setValue(stereo().params.makeup, v); }
void StereoWide_Enable(const int32_t* e) { setFlag(stereo().params.wideOn, e); }
void StereoWide_SetSpread(int32_t v) { setValue(stereo().params.spread, v); }
void StereoMaster_SetVolume(int32_t v) { setValue(stereo().params.master, v); }
void StereoPitch_Enable(const int32_t* e) { setFlag(stereo().params.pitchOn, e); }
// Pitch and rate write the same step slot, so whichever of the two is called later wins.
void StereoPitch_SetPitch(int32_t pitch) {
    stereo().params.pitchStep.store(yx::dsp::PitchResampler::stepOf(pitch), std::memory_order_relaxed);
}
void StereoPitch_SetRate(int32_t hz) {
    stereo().params.pitchStep.store(yx::dsp::PitchResampler::stepOfRate(hz), std::memory_order_relaxed);
}
