// The direct voices: device set-up and release, the voice primitives, streamed files, the
// per-kind refill, pitch, fader, pause and resume.
#include "engine/voices/voices.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/sample_reads.h"
#include "platform/sound/device.h"
#include "platform/sys/files.h"

namespace yx::engine {
namespace {

using snd::Result;

// Kinds of failed calls, logged once per voice each.
enum Failure : uint32_t {
    // Each kind is its own bit so one voice's loggedFailures word can hold several kinds at once
    // and each is logged only the first time.
    kFailFrequency = 1,
    kFailPan = 2,
    kFailVolume = 4,
    kFailLock = 8,
    kFailPlay = 16,
    kFailStop = 32,
    kFailPosition = 64,
    kFailCreate = 128,
    kFailPause = 256,
    kFailResume = 512,
};

// Silence written in pieces from one block of zeros (the voices are 16-bit).
Result writeSilence(snd::Buffer& buffer, uint32_t offset, uint32_t bytes) {
    // One shared 4096-byte block of zeros serves any length: 10000 bytes of silence are written as
    // 4096, 4096 and 1808.
    static constexpr uint8_t kZeros[4096] = {};
    const uint32_t size = buffer.size();
    while (bytes > 0) {
        const uint32_t n = std::min<uint32_t>(bytes, sizeof kZeros);
        const Result r = buffer.write(offset, kZeros, n);
        if (r != Result::Ok) return r;
        // The offset wraps modulo the buffer size, so a piece that reaches the end carries on at
        // the start of the circular buffer; the first failed write returns its result and the rest
        // is skipped.
        offset = (offset + n) % size;
        bytes -= n;
    }
    return Result::Ok;
}

int16_t sampleAt(const uint8_t* p) {
    int16_t s;
    // memcpy reads the two bytes without assuming p is aligned for int16_t.
    std::memcpy(&s, p, 2);
    return s;
}

// Negating in 32 bits turns -32768 into 32768 instead of overflowing int16_t.
int32_t absSample(int16_t s) { return s < 0 ? -int32_t(s) : int32_t(s); }

int32_t clampToInt32(int64_t v) {
    // Negative values become 0 and anything above INT32_MAX saturates there.
    return int32_t(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

namespace {

// Owns one mapping and unmaps it when destroyed, so the data stays valid exactly as long as the
// object that holds it.
class SystemMappedFile final : public MappedFile {
public:
    explicit SystemMappedFile(sys::Mapping m) : m_(m) {}
    ~SystemMappedFile() override { sys::unmap(m_); }
    const uint8_t* data() const override { return m_.data; }
    size_t size() const override { return m_.size; }

private:
    sys::Mapping m_;
};

}  // namespace

// The mapping itself keeps the file open; the system layer refuses to cut a mapped file
// below its mapped length, and the engine's writers replace files by rename.
std::unique_ptr<MappedFile> mapSystemFile(std::string_view path) {
    sys::Mapping m = mapSampleFile(path);
    // A mapping without an id, data or length counts as failed; one that did get an id is unmapped
    // before returning null so it is not leaked.
    if (m.id == 0 || !m.data || m.size == 0) {
        if (m.id != 0) sys::unmap(m);
        return nullptr;
    }
    return std::make_unique<SystemMappedFile>(m);
}

Voices::Voices(Engine& engine, VoiceSeams seams) : engine_(engine), seams_(std::move(seams)) {}

Voices::~Voices() = default;

// ---------------------------------------------------------------- small helpers

void Voices::failed(int voice, int what, const char* word) {
    VoiceRecord& r = voices_[size_t(voice)];
    const uint32_t bit = uint32_t(what);
    // fetch_or returns the bits set before, so only the first failure of each kind on a voice is
    // logged; deviceUp clears the create bit of voice 0 again.
    if (r.loggedFailures.fetch_or(bit, std::memory_order_acq_rel) & bit) return;
    engine_.platform().debugLog(std::string("voice ") + std::to_string(voice) + ": " + word + " failed");
}

// Host refills, buffer plays and file starts are refused while recording only or while exporting.
bool Voices::externalBlocked() const { return recordOnly() || seams_.exportMode(); }

// Maps a 0..255 pan to -10000..10000: 120..136 is centre, below 10 full left, 246 and up full
// right, otherwise 49 per step from 127. E.g. 100 gives (127-100)*-49 = -1323 and 200 gives 73*49
// = 3577.
int32_t Voices::panToDirectSound(int32_t p) {
    if (p >= 120 && p <= 136) return 0;
    if (p < 10) return -10000;
    if (p < 246) return p < 128 ? (127 - p) * -49 : (p - 127) * 49;
    return 10000;
}

// Below 10 means no attenuation, 30000 and above a fixed -4000; in between the level scales
// linearly, e.g. 16384 gives 16384*-10000/6/32768 = -833.
int32_t Voices::faderOfLevel(int32_t level) {
    if (level < 10) return 0;
    if (level < 30000) return level * -10000 / 6 / 32768;
    return -4000;
}

// ---------------------------------------------------------------- table and device

void Voices::fillTable() {
    // The filled check runs under VoiceStream so two callers cannot both fill; Position is also
    // held so position readers never see a half-written record.
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    if (tableFilled()) return;
    EngineLockGuard pos(engine_.lock(LockId::Position));
    const int32_t bar = engine_.sizes().barFrames();
    const int32_t frequency = pitch_.load(std::memory_order_acquire);
    for (int v = 0; v < kVoiceCount; ++v) {
        VoiceRecord& r = voices_[size_t(v)];
        // Voices 0..3 are stereo, the rest mono; voices 1, 3 and 6 get four times barFrames of
        // buffer, the others twice, and voice 0 gets 0 because start never creates a buffer for
        // it.
        r.channels = v <= 3 ? 2 : 1;
        r.bufferSize = v == 0 ? 0 : (v == 1 || v == 3 || v == 6 ? 4 : 2) * bar;
        r.frequency = frequency;
        // The click voice starts 600 below full volume; every other voice at full volume and
        // centred.
        r.volume = v == kClickVoice ? -600 : 0;
        r.pan = 0;
    }
    // The release store publishes the filled records to any tableFilled() reader.
    tableFilled_.store(true, std::memory_order_release);
}

bool Voices::deviceUp() {
    // Once a device is up this returns at once, so every caller may invoke it freely.
    if (running()) return true;
    if (!tableFilled()) fillTable();
    EngineLockGuard sound(engine_.lock(LockId::Sound));
    std::unique_ptr<snd::Device> dev;
    Result r = Result::NoDevice;
    // Creation is tried up to three times; if all fail, or the primary format cannot be read,
    // kStatusNoSound is set, the failure is logged once and no device is kept.
    for (int attempt = 0; attempt < 3 && r != Result::Ok; ++attempt) r = snd::createDevice(dev);
    snd::WaveFormat primary;
    if (r == Result::Ok) r = dev->getPrimaryFormat(primary);
    if (r != Result::Ok) {
        engine_.setStatusBits(kStatusNoSound);
        failed(0, kFailCreate, "sound device creation");
        return false;
    }
    const intptr_t window = engine_.windowHandle();
    dev->setCooperativeLevel(window, snd::CooperativeLevel::Normal);
    // When the primary format is not 44100 Hz 16-bit, priority level is taken just long enough to
    // set 44100 Hz 16-bit stereo; a failure there is only logged and the device is still used.
    if (primary.samplesPerSec != 44100 || primary.bitsPerSample != 16) {
        dev->setCooperativeLevel(window, snd::CooperativeLevel::Priority);
        if (dev->setPrimaryFormat(snd::pcmFormat(44100, 2, 16)) != Result::Ok) {
            engine_.platform().debugLog("voices: the primary format could not be set to 44100 Hz 16-bit stereo");
        }
        engine_.platform().sleepMs(6);
        dev->setCooperativeLevel(window, snd::CooperativeLevel::Normal);
    }
    device_ = std::move(dev);
    // Clearing the create bit lets a later creation failure be logged again.
    voices_[0].loggedFailures.fetch_and(~uint32_t(kFailCreate), std::memory_order_acq_rel);
    // running_ is set only after device_ is stored, so anyone who sees running() true also sees
    // the device.
    running_.store(true, std::memory_order_release);
    return true;
}

int32_t Voices::start(int32_t voice) {
    // Every path returns the engine status, not success; callers look at the record's active flag
    // to know whether a buffer exists.
    if (recordOnly()) return engine_.status();
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    if (!deviceUp()) return engine_.status();
    if (voice < 1 || voice > kLastVoice) return engine_.status();
    VoiceRecord& r = voices_[size_t(voice)];
    // An already active voice keeps its buffer and stream untouched.
    if (r.active) return engine_.status();
    snd::BufferDesc desc;
    desc.flags = kVoiceBufferFlags;
    desc.bytes = uint32_t(r.bufferSize);
    desc.format = snd::pcmFormat(44100, r.channels, 16);
    std::shared_ptr<snd::Buffer> buffer;
    Result created;
    {
        // The buffer and the active flag are set together under Position, so voicePosition never
        // finds an active voice without a buffer.
        EngineLockGuard pos(engine_.lock(LockId::Position));
        EngineLockGuard sound(engine_.lock(LockId::Sound));
        created = device_->createBuffer(desc, buffer);
        if (created == Result::Ok) {
            r.buffer = std::move(buffer);
            r.active = true;
        }
    }
    // A resting engine thread takes up the new voice's refills now.
    if (created == Result::Ok) engine_.platform().wakeSleeper();
    if (created != Result::Ok) {
        failed(voice, kFailCreate, "buffer creation");
        return engine_.status();
    }
    // A successful buffer clears the no-sound bit left by an earlier failed device start.
    engine_.clearStatusBits(kStatusNoSound);
    return engine_.status();
}

bool Voices::anyActive() {
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    for (int v = 1; v <= kLastVoice; ++v)
        if (voices_[size_t(v)].active) return true;
    return false;
}

int32_t Voices::closeAll() {
    // Returns 0 without engine locks, 1 when no device was up, and 0 after closing; the device is
    // released only after every voice's file and buffer.
    if (!engine_.locksExist()) return 0;
    if (!running()) return 1;
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    for (int v = 1; v <= kLastVoice; ++v) {
        closeFile(v);
        VoiceRecord& r = voices_[size_t(v)];
        // Loop length and kind are reset here as well because stopVoice returns early for an
        // inactive voice without resetting them.
        r.loopLength = 0;
        r.kind = kKindPlain;
        stopVoice(v);
    }
    EngineLockGuard sound(engine_.lock(LockId::Sound));
    // The device is dropped under Sound so no buffer call runs alongside; running_ is cleared only
    // afterwards.
    device_.reset();
    running_.store(false, std::memory_order_release);
    return 0;
}

// ---------------------------------------------------------------- primitives

void Voices::stopVoice(int voice) {
    if (voice < 1 || voice > kLastVoice) return;
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    // A stopped ring voice has played nothing: the next start (a new preview after AInit
    // among them) must not read the last run's position.
    if (voice == kRingVoice) ringMeasured_.store(0, std::memory_order_release);
    VoiceRecord& r = voices_[size_t(voice)];
    // An inactive voice or a missing device leaves nothing to release; the ring's measured
    // position has been reset all the same.
    if (!running() || !r.active) return;
    EngineLockGuard pos(engine_.lock(LockId::Position));
    // active is cleared under Position before the buffer goes, so a concurrent voicePosition skips
    // the voice instead of using a released buffer.
    r.active = false;
    {
        EngineLockGuard sound(engine_.lock(LockId::Sound));
        // Volume drops to the minimum before the stop; failures are only logged and the buffer is
        // released regardless.
        if (r.buffer->setVolume(snd::kVolumeMin) != Result::Ok) failed(voice, kFailVolume, "volume");
        if (r.buffer->stop() != Result::Ok) failed(voice, kFailStop, "stop");
        r.buffer.reset();
    }
    r.loopLength = 0;
    r.kind = kKindPlain;
    // All position bookkeeping returns to zero so the next start measures from scratch instead of
    // keeping the old maximum.
    r.time.store(0, std::memory_order_release);
    r.ended = false;
    r.lastCursor = 0;
    r.wraps = 0;
}

// Starts the voice if needed, rewinds its stream to position 0 on the given source and mode,
// applies frequency, pan and volume, then writes the first firstCount bytes; the buffer stays
// stopped until startVoice.
void Voices::prepareVoice(const uint8_t* source, int32_t firstCount, int32_t mode, int voice, bool muted) {
    if (voice < 1 || voice > kLastVoice || !running()) return;
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    start(voice);
    VoiceRecord& r = voices_[size_t(voice)];
    if (!r.active) return;
    r.srcPtr = source;
    r.mode = mode;
    r.writePos = 0;
    r.ended = false;
    {
        EngineLockGuard sound(engine_.lock(LockId::Sound));
        snd::Buffer& b = *r.buffer;
        if (b.setFrequency(uint32_t(std::max(r.frequency, 0))) != Result::Ok) failed(voice, kFailFrequency, "frequency");
        if (b.setCurrentPosition(0) != Result::Ok) failed(voice, kFailPosition, "position");
        // A muted start, or the kMutedPan pan, only sets minimum volume and skips pan and volume.
        if (muted || r.pan == kMutedPan) {
            if (b.setVolume(snd::kVolumeMin) != Result::Ok) failed(voice, kFailVolume, "volume");
        } else {
            if (b.setPan(r.pan) != Result::Ok) failed(voice, kFailPan, "pan");
            if (b.setVolume(r.volume) != Result::Ok) failed(voice, kFailVolume, "volume");
        }
        const int32_t fader = fader_.load(std::memory_order_acquire);
        // For the ring voice a nonzero fader replaces the volume just set.
        if (voice == kRingVoice && fader != 0 && b.setVolume(fader) != Result::Ok) failed(voice, kFailVolume, "volume");
    }
    // The first bytes are written before any play call, so playback begins on data rather than
    // stale buffer contents.
    voiceWrite(firstCount, voice);
}

void Voices::startVoice(int voice) {
    if (voice < 1 || voice > kLastVoice || !running()) return;
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    VoiceRecord& r = voices_[size_t(voice)];
    if (!r.active) return;
    EngineLockGuard sound(engine_.lock(LockId::Sound));
    const int32_t fader = fader_.load(std::memory_order_acquire);
    if (voice == kRingVoice && fader != 0 && r.buffer->setVolume(fader) != Result::Ok) failed(voice, kFailVolume, "volume");
    // play(true) plays looping, so the circular buffer keeps cycling while refills stay ahead of
    // the cursor.
    if (r.buffer->play(true) != Result::Ok) failed(voice, kFailPlay, "play");
}

void Voices::voiceWrite(int32_t count, int voice) {
    if (voice < 1 || voice > kLastVoice || !running()) return;
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    VoiceRecord& r = voices_[size_t(voice)];
    // count is clamped to one buffer; data comes from srcPtr, or is zeros when srcPtr is null.
    if (!r.active || r.bufferSize <= 0) return;
    const int32_t size = r.bufferSize;
    count = std::min(count, size);
    if (count <= 0) return;

    // Only mode 0 on a plain voice is one-shot: data stops at srcLength and the rest of count is
    // silence, e.g. srcLength 1000, writePos 800, count 500 gives 200 data and 300 silence.
    const bool oneShot = r.mode == 0 && r.kind == kKindPlain;
    int32_t data = count;
    if (oneShot) data = r.writePos < r.srcLength ? int32_t(std::min<int64_t>(count, r.srcLength - r.writePos)) : 0;
    const int32_t silence = count - data;

    if (data > 0) {
        const uint32_t offset = uint32_t(r.writePos % size);
        EngineLockGuard sound(engine_.lock(LockId::Sound));
        const Result written = r.srcPtr ? r.buffer->write(offset, r.srcPtr, uint32_t(data))
                                        : writeSilence(*r.buffer, offset, uint32_t(data));
        if (written != Result::Ok) failed(voice, kFailLock, "write");
    }
    // When this voice is the recorded one, the same source bytes also go to recordSink, the ring
    // voice's as encoded 16-bit frames; recordedBytes_ counts source bytes, not encoded ones.
    if (data > 0 && r.srcPtr && seams_.recordedVoice() == voice) {
        const std::span<const uint8_t> written(r.srcPtr, size_t(data));
        if (voice == kRingVoice) {
            std::vector<int16_t> frames(size_t(data) / 2);
            std::memcpy(frames.data(), written.data(), frames.size() * 2);
            std::vector<uint8_t> encoded;
            engine_.voiceStream().encode(frames, encoded);
            seams_.recordSink(encoded);
        } else {
            seams_.recordSink(written);
        }
        recordedBytes_.fetch_add(data, std::memory_order_acq_rel);
    }
    if (data > 0) {
        // srcPtr advances only over data while writePos advances over data and silence, so
        // writePos counts every byte written to the buffer.
        if (r.srcPtr) r.srcPtr += data;
        r.writePos += data;
    }
    if (silence > 0) {
        const uint32_t offset = uint32_t(r.writePos % size);
        EngineLockGuard sound(engine_.lock(LockId::Sound));
        if (writeSilence(*r.buffer, offset, uint32_t(silence)) != Result::Ok) failed(voice, kFailLock, "write");
        r.writePos += silence;
    }
    // A one-shot is marked ended once two buffer sizes of silence have followed its data, e.g.
    // srcLength 30000 and buffer 88200 end at writePos 206400; update() then closes it. The
    // announcement voice is never marked.
    if (oneShot && voice != kAnnouncementVoice && r.writePos >= int64_t(r.srcLength) + 2 * int64_t(size)) {
        r.ended = true;
    }
}

// Turns the device play cursor into a played byte count that grows across buffer wraps: each fall
// of more than kWrapDrop adds one more buffer length.
int32_t Voices::voicePosition(int voice) {
    if (voice < 1 || voice > kLastVoice) return 0;
    EngineLockGuard pos(engine_.lock(LockId::Position));
    VoiceRecord& r = voices_[size_t(voice)];
    if (!r.active) return 0;
    uint32_t play = 0;
    Result got;
    {
        EngineLockGuard sound(engine_.lock(LockId::Sound));
        got = r.buffer->getCurrentPosition(&play, nullptr);
    }
    int32_t time = r.time.load(std::memory_order_relaxed);
    if (got != Result::Ok) {
        failed(voice, kFailPosition, "GetPos");
    } else if (int32_t(play) > 0) {
        const int32_t cursor = int32_t(play);
        // E.g. buffer 88200, lastCursor 80000, cursor 1000, wraps 2: wraps becomes 3 and measured
        // is 3*88200+1000 = 265600.
        if (cursor < r.lastCursor && cursor + kWrapDrop < r.lastCursor) ++r.wraps;
        r.lastCursor = cursor;
        const int64_t measured = int64_t(r.wraps) * r.bufferSize + cursor;
        // Taking the maximum keeps the time from going back, and masking keeps it a multiple of 4.
        time = std::max(clampToInt32(measured), time) & ~3;
        r.time.store(time, std::memory_order_release);
    }
    // The ring voice's time is also kept in ringMeasured_ and, when the self-render parameter is
    // 1, handed to takeMeasuredPosition.
    if (voice == kRingVoice) {
        ringMeasured_.store(time, std::memory_order_release);
        if (engine_.param(kParamSelfRender) == 1) seams_.takeMeasuredPosition(time);
    }
    return time;
}

// Writes count bytes from a source of `length` bytes taken as a loop: each piece ends at
// the source's end at the latest and the next starts again at its base. (For a one-shot
// source, VoiceWrite turns everything past its end into silence.)
void Voices::writeLooped(int voice, int32_t count, int32_t length) {
    VoiceRecord& r = voices_[size_t(voice)];
    if (length <= 0 || !r.srcBase) return;
    while (count > 0 && r.active) {
        const int32_t offset = int32_t(r.writePos % length);
        const int32_t piece = std::min(count, length - offset);
        r.srcPtr = r.srcBase + offset;
        const int64_t before = r.writePos;
        voiceWrite(piece, voice);
        // A write that moves nothing, such as on a voice that stopped meanwhile, ends the loop so
        // it cannot spin.
        if (r.writePos == before) return;
        count -= int32_t(r.writePos - before);
    }
}

void Voices::refillVoice(int voice) {
    VoiceRecord& r = voices_[size_t(voice)];
    const int64_t time = voicePosition(voice);
    // room is how far writing may run ahead: the buffer length past the played time, less
    // kVoiceGap, minus what is already written.
    int64_t room = time + r.bufferSize - kVoiceGap - r.writePos;
    if (r.loopLength != 0) {
        // The ring is read without MixLock: only what the renderer has released.
        const int32_t limit = voice == kRingVoice ? ringPlayLimit() : r.playLimit;
        // A looped source is further bounded by its play limit and by one loop length; steps no
        // larger than kRingMinStep are put off to a later refill.
        room = std::min({room, int64_t(limit) - r.writePos, int64_t(r.loopLength)});
        if (room > kRingMinStep) writeLooped(voice, int32_t(room), r.loopLength);
    } else if (r.file) {
        // A step is bounded by the room; a short looping file wraps as often as it needs.
        if (room > kFileMinStep) writeLooped(voice, int32_t(room), r.srcLength);
    } else if (r.kind == kKindPlayer) {
        const std::span<uint8_t> ring = seams_.playerRing();
        const int32_t size = int32_t(ring.size()) & ~1;
        room = std::min(room, int64_t(size));
        if (room <= kPlayerMinStep) return;
        seams_.effectMapping();
        // The feed is asked for room bytes at writePos modulo the even-rounded ring size before
        // those bytes are copied from the ring.
        seams_.playerFeed(int32_t(room), int32_t(r.writePos % size));
        r.srcBase = ring.data();
        writeLooped(voice, int32_t(room), size);
        // Playback peak: 16 samples 32 bytes apart from the played position.
        const int64_t played = int64_t(r.time.load(std::memory_order_acquire)) & ~int64_t(1);
        int32_t peak = 0;
        // Reads 16 samples 32 bytes apart from the played position, wrapping on the ring, e.g.
        // played 1000 reads offsets 1000, 1032, up to 1480.
        for (int i = 0; i < 16; ++i) peak = std::max(peak, absSample(sampleAt(ring.data() + (played + 32 * i) % size)));
        playerPeak_.store(peak, std::memory_order_release);
    } else if (r.kind == kKindDrum) {
        if (seams_.exportMode()) return;
        const std::span<uint8_t> drum = seams_.drumBuffer();
        const int32_t block = seams_.drumBlock();
        const int32_t size = int32_t(drum.size());
        room = std::min(room, int64_t(size));
        // The drum voice takes exactly one rendered block per refill, and only when more than a
        // block fits in the room.
        if (block <= 0 || room <= block) return;
        seams_.renderDrum(block, int32_t(r.writePos));
        r.srcBase = drum.data();
        writeLooped(voice, block, size);
    }
}

// One pass over every active voice under VoiceStream; blocked modes skip the pass entirely.
void Voices::refill() {
    if (externalBlocked()) return;
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    for (int v = 1; v <= kLastVoice; ++v) {
        if (voices_[size_t(v)].active) refillVoice(v);
    }
}

// Restarts a voice on a memory source: the voice is stopped and started again, and the source
// counts both as its loop and as its length.
void Voices::playBufferOnVoice(const uint8_t* source, int32_t length, int32_t window, int32_t mode, int voice) {
    if (voice < 1 || voice > kLastVoice || externalBlocked()) return;
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    stopVoice(voice);
    start(voice);
    VoiceRecord& r = voices_[size_t(voice)];
    if (!running() || !r.active) return;
    r.srcBase = source;
    // Length first, so that a one-shot source's first write is data, not silence.
    r.loopLength = r.srcLength = std::max(length, 0);
    if (voice == kRingVoice) setRingPlayLimit(window);
    else r.playLimit = window;
    // The first write is the smallest of buffer minus gap, window and length, never below 0.
    const int32_t first = std::max(0, std::min({r.bufferSize - kVoiceGap, window, length}));
    prepareVoice(source, first, mode, voice);
    // With duplex armed, this voice's start also starts the metronome and moves duplex to started,
    // so only the first such start does both.
    if (seams_.duplexState() == kDuplexArmed) {
        startVoice(voice);
        seams_.startMetronome();
        seams_.setDuplexState(kDuplexStarted);
    } else if (seams_.drumPreload()) {
        // Both voices start in the same device frame: nothing is mixed while SoundLock is held.
        EngineLockGuard pos(engine_.lock(LockId::Position));
        EngineLockGuard sound(engine_.lock(LockId::Sound));
        // Under Position and Sound this voice plays, the fader goes onto the ring, the drum voice
        // plays, and only then is this voice's frequency applied.
        if (r.buffer->play(true) != Result::Ok) failed(voice, kFailPlay, "play");
        VoiceRecord& ring = voices_[kRingVoice];
        const int32_t fader = fader_.load(std::memory_order_acquire);
        if (ring.active && fader != 0 && ring.buffer->setVolume(fader) != Result::Ok) {
            failed(kRingVoice, kFailVolume, "volume");
        }
        VoiceRecord& drum = voices_[kDrumVoice];
        if (drum.active && drum.buffer->play(true) != Result::Ok) failed(kDrumVoice, kFailPlay, "play");
        if (r.buffer->setFrequency(uint32_t(std::max(r.frequency, 0))) != Result::Ok) {
            failed(voice, kFailFrequency, "frequency");
        }
    } else {
        startVoice(voice);
    }
}

// ---------------------------------------------------------------- streamed files

int32_t Voices::playFile(std::string_view fileName, int32_t mode, int32_t voice) {
    // Returns 0 without locks, for a bad voice or an unmappable file, and 1 when refused, without
    // a device, or once started.
    if (!engine_.locksExist()) return 0;
    if (externalBlocked()) return 1;
    if (voice < 1 || voice > kLastVoice) return 0;
    const bool pad = voice >= kFirstPadVoice;
    // Passed cells of the pad level ring are cleared before this file's peaks are entered.
    if (pad) padLevelNow();
    // The old file is closed first so its mapping is released before the new one takes the voice.
    closeFile(voice);
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    start(voice);
    if (!running()) return 1;  // no device: nothing plays (status bit 1 says why)
    std::unique_ptr<MappedFile> file = seams_.mapFile(fileName);
    if (!file || file->size() == 0) {
        stopVoice(voice);
        return 0;
    }
    VoiceRecord& r = voices_[size_t(voice)];
    // The length is capped at INT32_MAX rounded down to a multiple of 4, so it fits the int32
    // stream arithmetic.
    r.srcLength = int32_t(std::min<size_t>(file->size(), size_t(std::numeric_limits<int32_t>::max()) & ~size_t(3)));
    r.srcBase = file->data();
    r.loopLength = 0;
    r.kind = kKindPlain;
    // The record owns the mapping; srcBase points into it and stays valid until closeFile resets
    // the file.
    r.file = std::move(file);
    const int32_t first = std::min(r.bufferSize - kVoiceGap, r.srcLength);
    if (pad) {
        const int padIndex = voice - kFirstPadVoice;
        // Pads 0..15 take their pan from padPlacement through panToDirectSound.
        r.pan = panToDirectSound(padIndex < 16 ? seams_.padPlacement(padIndex) : 0);
        enterPadPeaks(r.srcBase, first);
    }
    prepareVoice(r.srcBase, first, mode, voice);
    startVoice(voice);
    return 1;
}

// Returns 1 while the voice has a file and its played time is within the file's length, otherwise
// 0.
int32_t Voices::checkFile(int32_t voice) {
    if (voice < 1 || voice > kLastVoice) return 0;
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    VoiceRecord& r = voices_[size_t(voice)];
    if (!r.file) return 0;
    return voicePosition(voice) <= r.srcLength ? 1 : 0;
}

// Returns 0 without locks or once a file is closed, and 1 when there is nothing to close; the
// buffer is stopped before the mapping it reads from is freed.
int32_t Voices::closeFile(int32_t voice) {
    if (!engine_.locksExist()) return 0;
    if (!running() || voice < 1 || voice > kLastVoice) return 1;
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    VoiceRecord& r = voices_[size_t(voice)];
    if (!r.file) return 1;
    stopVoice(voice);
    r.srcPtr = nullptr;
    r.srcBase = nullptr;
    r.file.reset();
    r.srcLength = 0;
    r.loopLength = 0;
    return 0;
}

// Ended one-shots are closed before the refill pass, so the pass never streams past their end; 0
// is returned only without locks.
int32_t Voices::update() {
    if (!engine_.locksExist()) return 0;
    if (externalBlocked() || !running()) return 1;
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    for (int v = 1; v <= kLastVoice; ++v) {
        if (voices_[size_t(v)].ended) closeFile(v);
    }
    if (tableFilled()) refill();
    return 1;
}

// Without self rendering the ring voice answers with hostPlayTime; a voice below 1 refreshes
// voices 2 onward and returns playPosition; kRingCursorQuery always measures the ring's device
// cursor.
int32_t Voices::playedBytes(int32_t voice) {
    if (!engine_.locksExist() || !running()) return 0;
    const bool selfPlaying = engine_.param(kParamSelfRender) == 1;
    if (voice == kRingVoice && !selfPlaying) return hostPlayTime();
    EngineLockGuard pos(engine_.lock(LockId::Position));
    if (voice < 1) {
        for (int v = 2; v <= kLastVoice; ++v) voicePosition(v);
        return seams_.playPosition();
    }
    if (voice == kRingCursorQuery) return voicePosition(kRingVoice);
    return voicePosition(voice);
}

// ---------------------------------------------------------------- pitch, fader, pause

int32_t Voices::setPitch(int32_t offset) {
    // The new frequency is stored for later starts and applied to each record and active buffer;
    // the player voice is skipped in stretch mode.
    const int32_t frequency = kBaseFrequency + offset;
    pitch_.store(frequency, std::memory_order_release);
    const bool stretch = seams_.stretchMode();
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    for (int v = 1; v <= kLastVoice; ++v) {
        if (v == kPlayerVoice && stretch) continue;
        VoiceRecord& r = voices_[size_t(v)];
        r.frequency = frequency;
        if (!r.active) continue;
        EngineLockGuard sound(engine_.lock(LockId::Sound));
        if (r.buffer->setFrequency(uint32_t(std::max(frequency, 0))) != Result::Ok) {
            failed(v, kFailFrequency, "frequency");
        }
    }
    return 1;
}

// Only the ring voice takes the fader now; the stored value is applied again whenever the ring
// voice is prepared or started.
int32_t Voices::setFader(int32_t level) {
    const int32_t fader = faderOfLevel(level);
    fader_.store(fader, std::memory_order_release);
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    VoiceRecord& r = voices_[kRingVoice];
    if (r.active) {
        EngineLockGuard sound(engine_.lock(LockId::Sound));
        if (r.buffer->setVolume(fader) != Result::Ok) failed(kRingVoice, kFailVolume, "volume");
    }
    return 1;
}

int32_t Voices::pauseAll() { return stopOrResumeAll(false); }
int32_t Voices::resumeAll() { return stopOrResumeAll(true); }

// Stops every active voice keeping its cursor, or plays each on looping from it.
int32_t Voices::stopOrResumeAll(bool resume) {
    // A stop keeps each buffer's cursor, so play(true) later resumes looping from there; failures
    // are logged per kind.
    if (!running()) return 1;
    EngineLockGuard vs(engine_.lock(LockId::VoiceStream));
    EngineLockGuard sound(engine_.lock(LockId::Sound));
    for (int v = 1; v <= kLastVoice; ++v) {
        VoiceRecord& r = voices_[size_t(v)];
        if (!r.active) continue;
        if (resume && r.buffer->play(true) != Result::Ok) failed(v, kFailResume, "Play1");
        if (!resume && r.buffer->stop() != Result::Ok) failed(v, kFailPause, "Play0");
    }
    return 1;
}

// ---------------------------------------------------------------- pad level ring

int Voices::padLevelPresentCell() {
    // The first caller fixes the origin and compare_exchange keeps it if two race; the cell is
    // elapsed*7/4*63/200 modulo kPadLevelCells, e.g. 1000 ms gives 1750*63/200 = 551.
    const int64_t now = engine_.platform().nowMs();
    int64_t origin = padOrigin_.load(std::memory_order_acquire);
    if (origin < 0) {
        padOrigin_.compare_exchange_strong(origin, now, std::memory_order_acq_rel);
        origin = padOrigin_.load(std::memory_order_acquire);
    }
    const int64_t elapsed = std::max<int64_t>(now - origin, 0);
    return int(((elapsed * 7 / 4) * 63 / 200) % kPadLevelCells);
}

int32_t Voices::padLevelNow() {
    const int64_t now = engine_.platform().nowMs();
    const int present = padLevelPresentCell();
    const int64_t elapsed = std::max<int64_t>(now - padOrigin_.load(std::memory_order_acquire), 0);
    // Absolute cell numbers tell a whole bar passed from none.
    const int64_t presentAbs = (elapsed * 7 / 4) * 63 / 200;
    // exchange marks cells up to the present as cleared and returns where clearing stopped last
    // time; e.g. previous 540, present 551 zeroes cells 540 through 550, and a long gap clears the
    // whole ring once at most.
    const int64_t previous = padCleared_.exchange(presentAbs, std::memory_order_acq_rel);
    const int64_t n = std::clamp<int64_t>(presentAbs - previous, 0, kPadLevelCells);
    for (int64_t i = 0; i < n; ++i) padLevels_[size_t((previous + i) % kPadLevelCells)].store(0, std::memory_order_relaxed);
    return padLevels_[size_t(present)].load(std::memory_order_relaxed);
}

void Voices::enterPadPeaks(const uint8_t* data, int32_t count) {
    int cell = padLevelPresentCell();
    // Each 160-byte stretch yields one peak from 16 samples 10 bytes apart, entered in successive
    // cells from the present one; a cell keeps the larger of its old and new peaks.
    for (int32_t at = 0; at < count - 10; at += 160) {
        int32_t peak = 0;
        for (int k = 0; k < 16; ++k) {
            const int32_t byte = at + 10 * k;  // every fifth sample
            if (byte + 2 > count) break;
            peak = std::max(peak, absSample(sampleAt(data + byte)));
        }
        std::atomic<int32_t>& c = padLevels_[size_t(cell)];
        if (peak > c.load(std::memory_order_relaxed)) c.store(peak, std::memory_order_relaxed);
        cell = (cell + 1) % kPadLevelCells;
    }
}

}  // namespace yx::engine
