/*
 * Works out a device class for the sound outputs, and reads and writes the master and microphone
 * levels through the volume controls of mixer device 0. When no mixer control takes the master
 * volume, it falls back to the wave output's own volume. mixer_ is guarded by m_. findControl and
 * writeLevel expect the caller to hold that lock already. The probed class, the last fallback
 * volume and the low-memory flag are kept in atomics so their getters need no lock. openMixer has
 * to run before the level calls use the mixer; without a mixer the readers return kNoMixerLevel.
 */
#include "engine/devices/devices.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "engine/render/render.h"
#include "platform/kit/saturating_cast.h"
#include "platform/sound/wave_io.h"

namespace yx::engine {

namespace {

using snd::LineType;
using snd::Result;

// Entry k stands for class k + 1: 44 kHz mono 16-bit is class 1, 44 kHz mono 8-bit is class 2 and
// 22 kHz mono 8-bit is class 3.
constexpr uint32_t kClassFormats[] = {snd::kFormat44M16, snd::kFormat44M08, snd::kFormat22M08};

// Any flag outside the three mono ones, kFormat44S16 included, falls to the 44.1 kHz stereo 16-bit
// format. queryTakes relies on this default for its stereo query.
snd::WaveFormat formatOf(uint32_t flag) {
    switch (flag) {
        case snd::kFormat44M16: return snd::pcmFormat(44100, 1, 16);
        case snd::kFormat44M08: return snd::pcmFormat(44100, 1, 8);
        case snd::kFormat22M08: return snd::pcmFormat(22050, 1, 8);
        default: return snd::pcmFormat(44100, 2, 16);
    }
}

}  // namespace

// Only the engine reference is kept here; the mixer stays closed until openMixer runs.
Devices::Devices(Engine& engine) : e_(engine) {}
// closeMixer takes m_, so no other call may be inside the lock while the object is destroyed.
Devices::~Devices() { closeMixer(); }

void Devices::openMixer() {
    std::lock_guard<std::mutex> g(m_);
    // A second open keeps the mixer that is already open.
    if (mixer_) return;
    // A missing device or a failed open leaves mixer_ null, and every level call then takes its
    // no-mixer path.
    if (snd::mixerCount() < 1 || snd::openMixer(0, mixer_) != Result::Ok) mixer_.reset();
}

void Devices::closeMixer() {
    std::lock_guard<std::mutex> g(m_);
    mixer_.reset();
}

bool Devices::hasMixer() const {
    std::lock_guard<std::mutex> g(m_);
    return mixer_ != nullptr;
}

// ---------------------------------------------------------------- device class

int32_t Devices::deviceClass() {
    // The outputs are probed again on every call. The result is stored so storedClass can report
    // it without probing.
    const int32_t c = probeClass();
    class_.store(c, std::memory_order_release);
    return c;
}

// Stereo 16-bit, whether listed or accepted by a query on any output, gives class 0. Otherwise
// every output's listed formats are tried first, then the queries, each in kClassFormats order. A
// listed 22 kHz format therefore beats a 44 kHz mono format that is only accepted by query. With
// no outputs, n is 0, both lambdas return false and the result is 0.
int32_t Devices::probeClass() {
    const int n = snd::outputDeviceCount();
    auto capsHave = [n](uint32_t flag) {
        for (int d = 0; d < n; ++d) {
            snd::OutputDeviceCaps caps;
            if (snd::outputDeviceCaps(d, caps) == Result::Ok && (caps.formats & flag) != 0) return true;
        }
        return false;
    };
    auto queryTakes = [n](uint32_t flag) {
        for (int d = 0; d < n; ++d) {
            if (snd::queryOutputFormat(d, formatOf(flag)) == Result::Ok) return true;
        }
        return false;
    };
    if (capsHave(snd::kFormat44S16) || queryTakes(snd::kFormat44S16)) return 0;
    for (int k = 0; k < 3; ++k) {
        if (capsHave(kClassFormats[k])) return k + 1;
    }
    for (int k = 0; k < 3; ++k) {
        if (queryTakes(kClassFormats[k])) return k + 1;
    }
    return 0;
}

// ---------------------------------------------------------------- mixer lines

bool Devices::findControl(LineType destination, LineType source, snd::VolumeControlInfo& out) {
    // The caller holds m_.
    if (!mixer_) return false;
    snd::MixerLineInfo dst;
    if (mixer_->destination(destination, dst) != Result::Ok) return false;
    snd::MixerLineInfo line;
    bool any = false;
    for (uint32_t i = 0; i < dst.sourceCount; ++i) {
        if (mixer_->source(dst, i, line) != Result::Ok) continue;
        any = true;
        // When no source line has the wanted type, the last source that was read successfully is
        // used.
        if (line.type == source) break;  // else the last one examined is used
    }
    // A destination with no readable source lines counts as missing.
    if (!any) return false;
    return mixer_->volumeControl(line.lineId, out) == Result::Ok;
}

// The caller holds m_ and has found c through findControl, so mixer_ is not null here.
bool Devices::writeLevel(const snd::VolumeControlInfo& c, int32_t v) {
    std::vector<uint32_t> values;
    if (mixer_->getValues(c.controlId, values) != Result::Ok || values.empty()) {
        // When the current values can't be read, a zero vector is built: one value for a uniform
        // control, otherwise one per channel with at least one.
        values.assign(c.uniform ? 1 : std::max<uint32_t>(c.channels, 1), 0);
    }
    // The level scales linearly onto minimum + maximum. For example, with a control range of
    // 0..65535, level 16384 gives 16384 * 65535 / 32768 = 32767. Negative levels clamp to 0.
    const int64_t value = int64_t(v) * (int64_t(c.minimum) + int64_t(c.maximum)) / 32768;
    const uint32_t u = uint32_t(std::clamp<int64_t>(value, 0, UINT32_MAX));
    // Only the first and last channels get the new value; any channels in between keep what was
    // read.
    values.front() = u;
    values.back() = u;
    return mixer_->setValues(c.controlId, values) == Result::Ok;
}

int32_t Devices::readLevel(LineType destination, LineType source) {
    std::lock_guard<std::mutex> g(m_);
    // This returns 1 when there is no mixer, and 32768 when the line or control is missing or
    // can't be read.
    if (!mixer_) return kNoMixerLevel;
    snd::VolumeControlInfo c;
    if (!findControl(destination, source, c)) return kMixerMissingLevel;
    std::vector<uint32_t> values;
    if (mixer_->getValues(c.controlId, values) != Result::Ok || values.empty()) return kMixerMissingLevel;
    // The mean of the first and last channels is scaled back by 32768 / range. For example, 32767
    // on both channels of a 0..65535 control reads as 16383 because the division truncates.
    const int64_t mean = (int64_t(values.front()) + int64_t(values.back())) / 2;
    const int64_t range = int64_t(c.minimum) + int64_t(c.maximum);
    // A zero range skips the division so there is no divide by zero.
    const int64_t level = range == 0 ? mean * 32768 : mean * 32768 / range;
    return int32_t(std::clamp<int64_t>(level, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------- volumes

int32_t Devices::fallbackVolume(int32_t v) {
    // The result falls along an exponential curve from the level. For example, level 0 gives x = 2
    // and y of about 65529.7, which truncates to 65529, so the volume is 65535 - 65529 = 6. Level
    // 32767 gives 65534. Results are clamped to 0..65535.
    const double x = 2.0 - double(v) / 32768.0;
    const double y = (std::exp(x) - 2.71828) / 4.6708 * 65530.0;
    return int32_t(std::clamp<int64_t>(65535 - kit::saturatingCast<int64_t>(y), 0, 65535));
}

int32_t Devices::setMasterVolume(int32_t v) {
    {
        // The mixer path runs inside this scope so m_ is released before the fallback opens the
        // wave output.
        std::lock_guard<std::mutex> g(m_);
        snd::VolumeControlInfo c;
        if (findControl(LineType::DstSpeakers, LineType::SrcWaveOut, c) && writeLevel(c, v)) return 0;
    }
    // The wave output's own volume: the default output, which the voices play on. Before
    // the ring output has started the output is opened only for this and reset again.
    const int32_t w = fallbackVolume(v);
    // The fallback volume is stored even if the wave output then fails to open.
    lastVolume_.store(w, std::memory_order_release);
    std::unique_ptr<snd::WaveOut> out;
    if (snd::openWaveOut(snd::kWaveMapper, snd::pcmFormat(44100, 2, 16), out) != Result::Ok || !out) return 1;
    // The same value goes into the low and high 16 bits, one for each channel.
    const bool ok = out->setVolume(uint32_t(w) | uint32_t(w) << 16) == Result::Ok;
    if (!e_.renderer().ringOutputStarted()) out->reset();
    // The result is 1 only when the mixer path failed and the wave output could not be opened or
    // did not take the volume.
    return ok ? 0 : 1;
}

int32_t Devices::masterVolume() { return readLevel(LineType::DstSpeakers, LineType::SrcWaveOut); }

int32_t Devices::setMicLevel(int32_t level) {
    std::lock_guard<std::mutex> g(m_);
    snd::VolumeControlInfo c;
    if (findControl(LineType::DstWaveIn, LineType::SrcMicrophone, c)) writeLevel(c, level);
    // The result is 0 whether or not a microphone control was found or written.
    return 0;
}

int32_t Devices::micLevel() { return readLevel(LineType::DstWaveIn, LineType::SrcMicrophone); }

int32_t Devices::memory() {
    const uint64_t bytes = e_.platform().physicalMemoryBytes();
    // The flag is set only for 4000001 up to 15999999 bytes. Exactly 4000000 or 16000000 bytes,
    // and 0, leave it clear.
    lowMemory_.store(bytes >= 4000001 && bytes < 16000000, std::memory_order_release);
    // Sizes above INT32_MAX are capped so the result fits the 32-bit return.
    return int32_t(std::min<uint64_t>(bytes, uint64_t(INT32_MAX)));
}

}  // namespace yx::engine
