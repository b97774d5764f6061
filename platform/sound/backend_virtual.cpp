// The virtual backend: one process-wide output driven by advanceFrames().
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/sound/backend.h"
#include "platform/sound/line_table.h"
#include "platform/sound/virtual_backend.h"

namespace yx::snd {

namespace {
// Only type, name and channel count are set here; every other field keeps VirtualMixerLine's
// defaults.
VirtualMixerLine mixerLine(LineType type, const char* name, uint32_t channels) {
    VirtualMixerLine l;
    l.type = type;
    l.name = name;
    l.channels = channels;
    return l;
}
}  // namespace

// Builds two destinations with two sources each: stereo Speakers fed by stereo Wave and
// Synthesizer lines, and stereo Recording fed by a mono Microphone and a stereo Line in.
std::vector<VirtualMixerLine> VirtualConfig::defaultMixerLines() {
    VirtualMixerLine speakers = mixerLine(LineType::DstSpeakers, "Speakers", 2);
    speakers.sources = {mixerLine(LineType::SrcWaveOut, "Wave", 2), mixerLine(LineType::SrcSynthesizer, "Synthesizer", 2)};
    VirtualMixerLine recording = mixerLine(LineType::DstWaveIn, "Recording", 2);
    recording.sources = {mixerLine(LineType::SrcMicrophone, "Microphone", 1), mixerLine(LineType::SrcLine, "Line in", 2)};
    return {speakers, recording};
}

namespace detail {
namespace {

// The clock is the mixer's mixed end, so time moves forward only by as many frames as
// advanceFrames() has mixed.
class VirtualOutput final : public Output {
public:
    // The base Output takes the sample rate of the initial format.
    explicit VirtualOutput(const WaveFormat& f) : Output(f.samplesPerSec), format_(f) {}
    int64_t nowFrame() const override { return mixer_.mixedEnd(); }
    // Mixed only when advanceFrames() is called: it never rests, so a start has none to end.
    void playStarted() override {}
    WaveFormat format() const override {
        std::lock_guard<std::mutex> g(m_);
        return format_;
    }
    // Retuning the mixer here means later advances and position math use the new rate. The call
    // always succeeds; the format is checked in Device::setPrimaryFormat before it gets here.
    Result setFormat(const WaveFormat& f) override {
        std::lock_guard<std::mutex> g(m_);
        format_ = f;
        mixer_.setRate(f.samplesPerSec);
        return Result::Ok;
    }

private:
    // Mutable so that the const format() can lock it.
    mutable std::mutex m_;
    WaveFormat format_;
};

class VirtualWaveIn;

// Process-wide state shared by the backend, the wave devices and the test control. m guards every
// field except mixScratch, which advanceLock guards, and the atomic gains. cfg must stay declared
// before output, waveOutVolumes and lines, because their initializers read it.
struct VirtualState {
    std::mutex m;
    VirtualConfig cfg;
    std::shared_ptr<VirtualOutput> output = std::make_shared<VirtualOutput>(cfg.initialPrimary);
    // The number of openOutput calls still to refuse with NoDevice.
    int failNext = 0;
    // The recorded output in chunks of kRecordChunkSamples, so a long run's capture never
    // moves what it holds; recordedSamples counts them all.
    std::deque<std::vector<int16_t>> recorded;
    size_t recordedSamples = 0;
    std::vector<int16_t> mixScratch;  // one advance's mix (guarded by advanceLock)
    // Bytes queued by scriptCapture and consumed from the front by captureBytes.
    std::deque<uint8_t> script;
    // Not owned: each VirtualWaveIn adds itself when constructed and removes itself when
    // destroyed, both under m.
    std::vector<VirtualWaveIn*> waveIns;
    // One volume per configured output device, all starting at the value getVolume reports for an
    // unknown device.
    std::vector<uint32_t> waveOutVolumes = std::vector<uint32_t>(cfg.outputs.size(), 0xFFFFFFFFu);
    std::shared_ptr<LineTable> lines = buildLines(cfg);
    std::mutex advanceLock;  // one advance at a time
    // The master gain the wave line or the wave-out volume set last, as a real output mixes
    // at it; each advance mixes with it.
    std::atomic<float> gainL{1.0f}, gainR{1.0f};

    // The stores are relaxed, and the next advance reads them without taking m.
    void setGain(LineLevels g) {
        gainL.store(g.left, std::memory_order_relaxed);
        gainR.store(g.right, std::memory_order_relaxed);
    }

    static std::shared_ptr<LineTable> buildLines(const VirtualConfig& c);
};

// A function-local static is built on first use, and the language makes that first construction
// thread-safe.
VirtualState& state() {
    static VirtualState s;
    return s;
}

// 88200 int16 samples per chunk. At two samples per frame, as record's limit counts them, that is
// 44100 frames.
constexpr size_t kRecordChunkSamples = size_t{2} * 44100;

// Appends to the recording, up to its limit. Callers hold s.m.
void record(VirtualState& s, const int16_t* samples, size_t n) {
    // The limit is in samples, two per frame. Example: recordLimitFrames 1000 gives a limit of
    // 2000; with 1500 recorded, a call with n=800 keeps 500. Once the limit is reached, n becomes
    // 0 rather than wrapping below zero.
    const size_t limit = 2 * s.cfg.recordLimitFrames;
    n = std::min(n, limit > s.recordedSamples ? limit - s.recordedSamples : 0);
    s.recordedSamples += n;
    while (n > 0) {
        // A new chunk starts when there is none or the last is full. The reserve means insert
        // never reallocates, so a chunk's samples never move.
        if (s.recorded.empty() || s.recorded.back().size() == kRecordChunkSamples) {
            s.recorded.emplace_back();
            s.recorded.back().reserve(kRecordChunkSamples);
        }
        std::vector<int16_t>& chunk = s.recorded.back();
        // Example: a chunk holding 88000 samples with n=500 takes 200, and the loop opens a new
        // chunk for the remaining 300.
        const size_t take = std::min(n, kRecordChunkSamples - chunk.size());
        chunk.insert(chunk.end(), samples, samples + take);
        samples += take;
        n -= take;
    }
}

std::shared_ptr<LineTable> VirtualState::buildLines(const VirtualConfig& c) {
    auto t = std::make_shared<LineTable>([](const TableLine& l) {
        if (l.info.type == LineType::SrcWaveOut) state().setGain(lineLevels(l));
    });
    // Each destination is added first, and its returned id is passed as the parent of its sources.
    for (const auto& d : c.mixerDestinations) {
        const uint32_t id = t->addLine(d.type, d.name, d.channels, d.hasVolume, d.minimum, d.maximum,
                                       d.uniform, d.values);
        for (const auto& s : d.sources)
            t->addLine(s.type, s.name, s.channels, s.hasVolume, s.minimum, s.maximum, s.uniform, s.values, id);
    }
    return t;
}

class VirtualWaveIn final : public WaveInCore {
public:
    // Registering lets captureBytes deliver to this input.
    explicit VirtualWaveIn(const WaveFormat& f) : WaveInCore(f) {
        std::lock_guard<std::mutex> g(state().m);
        state().waveIns.push_back(this);
    }
    // Unregisters under m. captureBytes holds m while it delivers, so it never reaches an input
    // that is being destroyed.
    ~VirtualWaveIn() override {
        std::lock_guard<std::mutex> g(state().m);
        auto& v = state().waveIns;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }

protected:
    // There is nothing to start: data arrives only through captureBytes.
    Result startDevice() override { return Result::Ok; }
    void stopDevice() override {}
};

class VirtualWaveOut final : public WaveOut {
public:
    explicit VirtualWaveOut(int device) : device_(device) {}
    // The per-device entry is stored only for an index inside the table. The master gain is set
    // either way, so the volume set last on any wave-out applies to all mixing.
    Result setVolume(uint32_t v) override {
        std::lock_guard<std::mutex> g(state().m);
        auto& vols = state().waveOutVolumes;
        if (static_cast<size_t>(device_) < vols.size()) vols[static_cast<size_t>(device_)] = v;
        state().setGain(waveOutLevels(v));
        return Result::Ok;
    }
    Result getVolume(uint32_t& v) const override {
        std::lock_guard<std::mutex> g(state().m);
        const auto& vols = state().waveOutVolumes;
        v = static_cast<size_t>(device_) < vols.size() ? vols[static_cast<size_t>(device_)] : 0xFFFFFFFFu;
        return Result::Ok;
    }
    Result reset() override { return Result::Ok; }

private:
    int device_;
};

class VirtualBackendImpl final : public Backend {
public:
    // Every successful open hands out the same shared output, so all devices share one mixer and
    // one clock. Pending failNext refusals are used up only while an output is available.
    Result openOutput(std::shared_ptr<Output>& out) override {
        VirtualState& s = state();
        std::lock_guard<std::mutex> g(s.m);
        if (!s.cfg.outputAvailable) return Result::NoDevice;
        if (s.failNext > 0) {
            --s.failNext;
            return Result::NoDevice;
        }
        out = s.output;
        return Result::Ok;
    }
    // Reports zero when the output is disabled, whatever the configured list holds.
    int outputDeviceCount() override {
        std::lock_guard<std::mutex> g(state().m);
        return state().cfg.outputAvailable ? static_cast<int>(state().cfg.outputs.size()) : 0;
    }
    Result outputDeviceCaps(int device, OutputDeviceCaps& out) override {
        std::lock_guard<std::mutex> g(state().m);
        const VirtualOutputDevice* d = find(device);
        if (!d) return Result::InvalidParam;
        out.name = d->name;
        out.formats = d->capsFormats;
        return Result::Ok;
    }
    Result queryOutputFormat(int device, const WaveFormat& f) override {
        std::lock_guard<std::mutex> g(state().m);
        const VirtualOutputDevice* d = find(device);
        if (!d) return Result::NoDevice;
        // queryFormats is a bitmask. A format is accepted when its formatFlagOf bit is set. Caps
        // report capsFormats, a separate field, so the two lists may differ.
        return (d->queryFormats & formatFlagOf(f)) ? Result::Ok : Result::Unsupported;
    }
    Result openWaveOut(int device, const WaveFormat& f, std::unique_ptr<WaveOut>& out) override {
        std::lock_guard<std::mutex> g(state().m);
        const VirtualOutputDevice* d = find(device);
        if (!d) return Result::NoDevice;
        if (!(d->queryFormats & formatFlagOf(f))) return Result::Unsupported;
        // A negative device here can only be kWaveMapper, because find rejects other negatives. It
        // is stored as device 0, the same output find maps it to.
        out = std::make_unique<VirtualWaveOut>(device < 0 ? 0 : device);
        return Result::Ok;
    }
    int inputDeviceCount() override {
        std::lock_guard<std::mutex> g(state().m);
        return state().cfg.inputDevices;
    }
    // The checks run under m, but the input is built after the lock is released, because
    // VirtualWaveIn's constructor takes the same non-recursive mutex.
    Result openWaveIn(int device, const WaveFormat& f, std::unique_ptr<WaveInCore>& out) override {
        {
            std::lock_guard<std::mutex> g(state().m);
            const VirtualState& s = state();
            // Accepts kWaveMapper through inputDevices-1. Any value below kWaveMapper is rejected.
            if (s.cfg.inputDevices <= 0 || device >= s.cfg.inputDevices || device < kWaveMapper)
                return Result::NoDevice;
            // With inputBusyWhileOutput set, any open Device on the shared output makes capture
            // report Busy.
            if (s.cfg.inputBusyWhileOutput && s.output->devices() > 0) return Result::Busy;
        }
        out = std::make_unique<VirtualWaveIn>(f);
        return Result::Ok;
    }
    int mixerCount() override {
        std::lock_guard<std::mutex> g(state().m);
        return state().cfg.hasMixer ? 1 : 0;
    }
    Result openMixer(int index, std::unique_ptr<MixerDevice>& out) override {
        std::lock_guard<std::mutex> g(state().m);
        if (!state().cfg.hasMixer || index != 0) return Result::NoDevice;
        // Every opened mixer wraps the same line table, so a change made through one is seen by
        // all of them and by the gain callback.
        out = openLineTable(state().lines);
        return Result::Ok;
    }

private:
    // Callers hold m. kWaveMapper picks the first configured output.
    static const VirtualOutputDevice* find(int device) {
        const VirtualState& s = state();
        if (!s.cfg.outputAvailable || s.cfg.outputs.empty()) return nullptr;
        if (device == kWaveMapper) return &s.cfg.outputs.front();
        if (device < 0 || static_cast<size_t>(device) >= s.cfg.outputs.size()) return nullptr;
        return &s.cfg.outputs[static_cast<size_t>(device)];
    }
};

}  // namespace

Backend& virtualBackendInstance() {
    static VirtualBackendImpl b;
    return b;
}

}  // namespace detail

// ---- the test-facing control ----

using detail::state;

// Locks advanceLock before m, in the same order as advanceFrames, so the two cannot deadlock.
// Reset is refused while any Device, buffer or wave input is open, since those still hold the
// current output.
bool VirtualBackend::reset(const VirtualConfig& cfg) {
    auto& s = state();
    std::lock_guard<std::mutex> a(s.advanceLock);
    std::lock_guard<std::mutex> g(s.m);
    if (s.output->devices() > 0 || s.output->mixer().attached() > 0 || !s.waveIns.empty()) return false;
    s.cfg = cfg;
    s.output = std::make_shared<detail::VirtualOutput>(cfg.initialPrimary);
    s.failNext = 0;
    s.recorded.clear();
    s.recordedSamples = 0;
    s.script.clear();
    s.waveOutVolumes.assign(cfg.outputs.size(), 0xFFFFFFFFu);
    s.lines = detail::VirtualState::buildLines(cfg);
    // The master gains go back to LineLevels' default values.
    s.setGain({});
    return true;
}

VirtualConfig VirtualBackend::config() const {
    std::lock_guard<std::mutex> g(state().m);
    return state().cfg;
}

// A negative count is treated as zero.
void VirtualBackend::failNextCreations(int n) {
    std::lock_guard<std::mutex> g(state().m);
    state().failNext = std::max(0, n);
}

// advanceLock serializes advances and guards mixScratch. m is held only to snapshot the output and
// the record flag, and again to append, so other API calls are not blocked during the mix.
// Example: n=512 with recording mixes 1024 interleaved samples.
void VirtualBackend::advanceFrames(uint32_t n) {
    auto& s = state();
    std::lock_guard<std::mutex> a(s.advanceLock);
    std::shared_ptr<detail::Output> out;
    bool record;
    {
        std::lock_guard<std::mutex> g(s.m);
        out = s.output;
        record = s.cfg.recordOutput;
    }
    s.mixScratch.resize(record ? static_cast<size_t>(n) * 2 : 0);
    // The gains are read once per advance, so a change made during a mix applies from the next
    // advance.
    out->mixer().setMasterGain(s.gainL.load(std::memory_order_relaxed), s.gainR.load(std::memory_order_relaxed));
    // Without recording the mixer gets nullptr but still mixes n frames, so the clock advances
    // either way.
    out->mixer().mix(record ? s.mixScratch.data() : nullptr, n);
    if (record) {
        std::lock_guard<std::mutex> g(s.m);
        detail::record(s, s.mixScratch.data(), s.mixScratch.size());
    }
}

// Idle means at least rate frames of silence, e.g. 44100 silent frames at 44100 Hz, which is one
// second.
bool VirtualBackend::idle() const {
    std::lock_guard<std::mutex> g(state().m);
    const detail::MixerCore& mixer = state().output->mixer();
    return mixer.silentFrames() >= static_cast<int64_t>(mixer.rate());
}

int64_t VirtualBackend::frameClock() const {
    std::lock_guard<std::mutex> g(state().m);
    return state().output->nowFrame();
}

WaveFormat VirtualBackend::primaryFormat() const {
    std::lock_guard<std::mutex> g(state().m);
    return state().output->format();
}

// Joins the chunks in order into one vector and empties the recording, so the limit counts from
// zero again.
std::vector<int16_t> VirtualBackend::takeRecorded() {
    auto& s = state();
    std::lock_guard<std::mutex> g(s.m);
    std::vector<int16_t> r;
    r.reserve(s.recordedSamples);
    for (const std::vector<int16_t>& chunk : s.recorded) r.insert(r.end(), chunk.begin(), chunk.end());
    s.recorded.clear();
    s.recordedSamples = 0;
    return r;
}

int VirtualBackend::devicesOpen() const {
    std::lock_guard<std::mutex> g(state().m);
    return state().output->devices();
}

int VirtualBackend::buffersAlive() const {
    std::lock_guard<std::mutex> g(state().m);
    return state().output->mixer().attached();
}

void VirtualBackend::scriptCapture(std::span<const uint8_t> bytes) {
    std::lock_guard<std::mutex> g(state().m);
    state().script.insert(state().script.end(), bytes.begin(), bytes.end());
}

// Scripted bytes come first and zeros fill the rest. Example: 3 scripted bytes with n=8 gives
// those 3 bytes then 5 zeros. Every registered input receives the same chunk.
void VirtualBackend::captureBytes(uint32_t n) {
    std::vector<uint8_t> chunk(n, 0);
    auto& s = state();
    std::lock_guard<std::mutex> g(s.m);
    const size_t fromScript = std::min<size_t>(n, s.script.size());
    std::copy_n(s.script.begin(), fromScript, chunk.begin());
    s.script.erase(s.script.begin(), s.script.begin() + static_cast<std::ptrdiff_t>(fromScript));
    // Wave inputs unregister under the same lock, so none can go away during delivery.
    for (auto* w : s.waveIns) w->deliver(chunk.data(), n);
}

// Unlike openWaveOut, a negative device is not mapped to 0 here, so kWaveMapper reads back the
// default value.
uint32_t VirtualBackend::waveOutVolume(int device) const {
    std::lock_guard<std::mutex> g(state().m);
    const auto& v = state().waveOutVolumes;
    return device >= 0 && static_cast<size_t>(device) < v.size() ? v[static_cast<size_t>(device)] : 0xFFFFFFFFu;
}

VirtualBackend& virtualBackend() {
    static VirtualBackend b;
    return b;
}

}  // namespace yx::snd
