// Play events, the event scheduler, the stream refill and the track reset.
#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/codec/zul_codec.h"
#include "engine/engine.h"
#include "engine/render/render.h"

namespace yx::engine {

namespace {

int32_t roundDown4(int32_t v) { return v & ~3; }

bool beginsLikeZul(const uint8_t* p) { return p[0] == kZulMagic[0] && p[1] == kZulMagic[1]; }
bool beginsLikeRiff(const uint8_t* p) { return p[0] == 'R' && p[1] == 'I'; }

int32_t le32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
int16_t le16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// Output bytes per file byte of a WAV format.
int32_t wavRatio(uint32_t format) {
    int32_t r = 1;
    if (!(format & kFormatStereo)) r *= 2;
    if (format & kFormat8Bit) r *= 2;
    if (format & kFormat22) r *= 2;
    if (format & kFormat11) r *= 4;
    return r;
}

// Bytes of WAV data a skip leaves out: skip / ratio rounded down to 16, within the data.
int32_t wavSkipDistance(const TrackRecord& r) {
    const int32_t dataBytes = std::max(0, r.total - r.headerLength);
    return std::min((r.skipPending / wavRatio(r.format)) & ~15, dataBytes);
}

}  // namespace

Renderer::Renderer(Engine& engine, RenderSeams seams)
    : e_(engine), seams_(std::move(seams)), extra_(kMaxTracks) {
    const ZulDeltaTable& d = zulDeltaTable();
    for (size_t i = 0; i < d.size(); ++i) deltas_[i] = int16_t(d[i] * 2);
    for (int t = 0; t < kMaxTracks; ++t) resetDictionary(t);
    static const char* const kWords[] = {
        "GetPlayStatus", "GetPlayFertig", "DrumMute", "PlayStart", "PlaySimmulation", "GetPlayTime", "SetPlayTime",
        "GetPlayBuffer", "GetPlayBufferBreite", "Taste", "CutOff", "Resonance", "OverDrive", "FilterVolume",
        "EchoTime", "FeedBack", "EchoVolume", "RobotColor", "RobotVolume", "Distortion1", "Distortion2",
        "SampleVolume", "FilterLed", "EchoLed", "DistortionLed", "VolLed", "RoboLed", "LoopMode", "PlayMatrix",
        "MatrixMode", "MetroStart", "MetroStop", "StretchMode", "KonvertMode", "RecordAn", "RecordAus",
        "StretchRegler", "RecMode", "GetVersatz"};
    for (const char* w : kWords) words_.emplace_back(w, nullptr);
}

void Renderer::resetDictionary(int track) {
    auto& d = extra_[size_t(track)].dictionary;
    // Every entry empty; entry 0 plays five zero deltas.
    d.fill(0);
    for (size_t w = 0; w < d.size(); w += 8) d[w] = kDictionaryEnd;
    for (size_t w = 0; w < 5; ++w) d[w] = 0;
    d[5] = kDictionaryEnd;
}

int Renderer::pendingEvents(int track) const {
    const QueueIndices& q = queues_[size_t(track)];
    const int w = q.writeIndex.load(std::memory_order_acquire);
    const int r = q.readIndex.load(std::memory_order_acquire);
    return (w - r + kEventSlots) % kEventSlots;
}

const PlayEvent* Renderer::queuedEvent(int track) const {
    const QueueIndices& q = queues_[size_t(track)];
    const int r = q.readIndex.load(std::memory_order_relaxed);
    if (q.writeIndex.load(std::memory_order_acquire) == r) return nullptr;
    return &extra_[size_t(track)].events[size_t(r)];
}

// ---------------------------------------------------------------- APlay

int32_t Renderer::play(uint16_t sampleId, int32_t handle, int32_t alternateHandle, int32_t dataLength,
                       int32_t dataOffset, const int16_t* stateWord, std::string_view fileName, int32_t track,
                       int32_t start, int32_t length, int32_t skip, int32_t volume) {
    start = roundDown4(start);
    length = roundDown4(length);
    skip = roundDown4(skip);
    if (!e_.initialised()) return 0;
    auto refuse = [&](const char* why) {
        counters_.refusedEvents.fetch_add(1, std::memory_order_relaxed);
        e_.platform().debugLog(std::string("engine: play event refused: ") + why);
        return 1;
    };
    if (track < 0 || track >= e_.trackCount()) return refuse("track out of range");
    if (!stateWord) return refuse("no state cell");
    TrackExtra& x = extra_[size_t(track)];
    QueueIndices& q = queues_[size_t(track)];
    const int w = q.writeIndex.load(std::memory_order_relaxed);
    const int next = (w + 1) % kEventSlots;
    if (next == q.readIndex.load(std::memory_order_acquire)) return refuse("29 events pending on the track");
    PlayEvent& ev = x.events[size_t(w)];
    ev.sampleId = sampleId;
    ev.handle = handle != 0 ? handle : alternateHandle;
    ev.volume = volume;
    ev.dataLength = dataLength;
    ev.dataOffset = dataOffset;
    ev.state = *stateWord;
    const size_t n = std::min(fileName.size(), size_t(kFileNameChars - 1));
    if (n > 0) std::memcpy(ev.fileName, fileName.data(), n);
    ev.fileName[n] = 0;
    ev.start = start;
    ev.end = length >= 1 ? start + length : kEndOfSample;
    ev.skip = skip;
    q.writeIndex.store(int16_t(next), std::memory_order_release);
    return 0;
}

// ---------------------------------------------------------------- lateness

bool Renderer::late(int32_t position) const {
    if (!e_.playing_.load(std::memory_order_acquire) || e_.exportMode_.load(std::memory_order_acquire)) return false;
    return int64_t(position) - e_.playPosition_.load(std::memory_order_acquire) < kLateWindow;
}

void Renderer::countLate() {
    if (e_.latenessCount_.fetch_add(1, std::memory_order_acq_rel) + 1 > kLateLimit) e_.setStatusBits(kStatusLate);
}

// ---------------------------------------------------------------- file reads

int64_t Renderer::readFile(int track, int32_t fileOffset, uint8_t* dst, int32_t n) {
    const TrackRecord& r = e_.tracks_[size_t(track)];
    if (r.file == 0 || n <= 0 || fileOffset < 0) return n <= 0 ? 0 : -1;
    counters_.fileReads.fetch_add(1, std::memory_order_relaxed);
    return e_.platform().readAt(r.file, uint64_t(fileOffset), dst, size_t(n));
}

// What readFile would read, without copying: the bytes stay in the view. Their pages are
// touched here, on the engine thread, so that the mixer does not fault them in.
int64_t Renderer::readFromView(int track, int32_t fileOffset, int32_t n) {
    const TrackRecord& r = e_.tracks_[size_t(track)];
    if (r.file == 0 || n <= 0 || fileOffset < 0) return n <= 0 ? 0 : -1;
    counters_.fileReads.fetch_add(1, std::memory_order_relaxed);
    const std::span<const uint8_t> bytes = extra_[size_t(track)].view.bytes;
    if (uint64_t(fileOffset) >= bytes.size()) return 0;
    const size_t got = std::min(size_t(n), bytes.size() - size_t(fileOffset));
    const volatile uint8_t* first = bytes.data() + fileOffset;
    for (size_t o = 0; o < got; o += 4096) (void)first[o];
    return int64_t(got);
}

// The window holds the file's bytes from fileBase + consumed - fill on; a direct window
// serves them from the view.
const uint8_t* Renderer::windowBytes(int track) const {
    const TrackRecord& r = e_.tracks_[size_t(track)];
    const TrackExtra& x = extra_[size_t(track)];
    if (!x.direct) return e_.buffers_.streamBuffer.get() + r.windowStart;
    return x.view.bytes.data() + (size_t(x.fileBase) + size_t(r.consumed) - size_t(r.fill));
}

void Renderer::endStream(int track) {
    TrackRecord& r = e_.tracks_[size_t(track)];
    TrackExtra& x = extra_[size_t(track)];
    x.view = {};
    x.direct = false;
    if (r.ownFile && r.file) e_.platform().closeRead(r.file);
    r.streamState = kIdle;
    r.file = 0;
    r.ownFile = 0;
    r.fill = 0;
}

// ---------------------------------------------------------------- scheduler

bool Renderer::eventScheduler() {
    const int tracks = e_.trackCount();
    int winner = -1;
    int32_t best = 0;
    {
        EngineLockGuard mix(e_.lock(LockId::Mix));
        for (int t = 0; t < tracks; ++t) {
            TrackRecord& r = e_.tracks_[size_t(t)];
            int32_t key;
            if (r.streamState < 0) {
                if (r.windowStart + r.fill - r.readOffset > kHungryBytes) continue;
                key = r.position;
            } else if (r.streamState == kAllRead) {
                continue;
            } else {
                const PlayEvent* ev = nullptr;
                while ((ev = queuedEvent(t)) != nullptr && late(ev->start)) {
                    countLate();
                    QueueIndices& q = queues_[size_t(t)];
                    q.readIndex.store(int16_t((q.readIndex.load(std::memory_order_relaxed) + 1) % kEventSlots),
                                      std::memory_order_release);
                }
                if (!ev) continue;
                key = ev->start;
            }
            if (winner < 0 || key < best) {
                winner = t;
                best = key;
            }
        }
        if (winner < 0 || e_.tracks_[size_t(winner)].streamState != kIdle) return false;
    }
    startEvent(winner);
    return true;
}

namespace {

bool sameSample(const PlayEvent& a, const PlayEvent& b) {
    if (a.sampleId != 0 && a.sampleId == b.sampleId) return true;
    const bool own = a.state == kStandaloneState;
    if (own != (b.state == kStandaloneState)) return false;
    if (own) return std::strncmp(a.fileName, b.fileName, kFileNameChars) == 0;
    return a.handle == b.handle && a.dataOffset == b.dataOffset && a.dataLength == b.dataLength;
}

}  // namespace

// Engine thread, under the mix lock: the only reader of every track's queue, so the slots
// between a queue's read and write index are stable here, and the mixer's track states with it.
bool Renderer::sampleShared(int t, const PlayEvent& ev) const {
    const int tracks = e_.trackCount();
    for (int u = 0; u < tracks; ++u) {
        const TrackExtra& o = extra_[size_t(u)];
        if (u != t && e_.tracks_[size_t(u)].streamState != kIdle && sameSample(o.started, ev)) return true;
        const int write = queues_[size_t(u)].writeIndex.load(std::memory_order_acquire);
        int i = queues_[size_t(u)].readIndex.load(std::memory_order_relaxed);
        if (u == t) i = (i + 1) % kEventSlots;  // past the event that starts
        for (; i != write; i = (i + 1) % kEventSlots)
            if (sameSample(o.events[size_t(i)], ev)) return true;
    }
    return false;
}

void Renderer::startEvent(int t) {
    TrackRecord& r = e_.tracks_[size_t(t)];
    TrackExtra& x = extra_[size_t(t)];
    QueueIndices& q = queues_[size_t(t)];
    const int ri = q.readIndex.load(std::memory_order_relaxed);
    const PlayEvent ev = x.events[size_t(ri)];
    auto advance = [&] { q.readIndex.store(int16_t((ri + 1) % kEventSlots), std::memory_order_release); };
    uint8_t* window = e_.buffers_.streamBuffer.get() + r.windowStart;
    // The state is read under the mix lock only: once the block below lets go of it, the mixer
    // may finish a cached sample and set the track idle.
    bool opened = false;
    {
        EngineLockGuard mix(e_.lock(LockId::Mix));
        // The other tracks' states and started samples are the mixer's, read under its lock.
        const bool shared = sampleShared(t, ev);
        r.consumed = 0;
        r.fill = 0;
        r.readOffset = r.windowStart;
        r.position = ev.start;
        r.endPosition = ev.end;
        r.skipPending = ev.skip;
        r.volume = ev.volume;
        x.zulCut = false;
        x.direct = false;
        x.view = {};
        x.stream = {};
        x.started = ev;
        x.shared = shared;
        if (r.cachedId == ev.sampleId && ev.sampleId != 0 && r.total >= 2) {
            if (beginsLikeZul(window)) {
                ZulHeader h;
                if (zulParseHeader({window, size_t(r.total)}, h)) {
                    r.format = kFormatZul;
                    r.zulStart = 1;
                    if (r.zul) r.zul->value = uint16_t(h.first * 2);
                    r.readOffset = r.windowStart + int32_t(h.codeOffset);
                    r.consumed = r.fill = r.total;
                    r.file = 0;
                    r.streamState = kAllRead;
                    advance();
                }
            } else if (beginsLikeRiff(window)) {
                r.zulStart = 0;
                // The skip of a WAV sample is carried out in the window, as a reread would.
                const int32_t distance = wavSkipDistance(r);
                r.skipPending = 0;
                r.readOffset = r.windowStart + r.headerLength + distance;
                r.consumed = r.fill = r.total;
                r.file = 0;
                r.streamState = kAllRead;
                advance();
            } else {
                r.cachedId = 0;
            }
            if (r.streamState == kAllRead) {
                r.ownFile = 0;
            } else {
                return;  // opened from its file on the next call
            }
        } else {
            const int32_t cacheLimit = r.windowEnd - r.windowStart - 4000;
            if (ev.state == kStandaloneState) {
                uint64_t size = 0;
                const int32_t h = e_.platform().openRead(ev.fileName, &size);
                if (h == 0) {
                    r.file = 0;
                    r.skipPending = 0;
                    r.cachedId = 0;
                    advance();
                    return;
                }
                r.file = h;
                r.ownFile = 1;
                // A file that fits the window is read whole at once and needs no view.
                if (size > uint64_t(r.windowEnd - r.windowStart)) x.view = e_.platform().viewFile(ev.fileName);
                if (x.view.bytes.size() != size) x.view = {};  // not the file just opened
                x.fileBase = 0;
                r.containerOffset = 0;
                r.total = int32_t(std::min<uint64_t>(size, uint64_t(INT32_MAX)));
            } else {
                r.file = ev.handle;
                r.ownFile = 0;
                x.fileBase = ev.dataOffset;
                r.containerOffset = ev.dataOffset;
                r.total = std::max(ev.dataLength, 0);
            }
            r.streamState = kOpened;
            r.cachedId = r.total < cacheLimit ? ev.sampleId : 0;
            advance();
        }
        opened = r.streamState == kOpened;
    }
    if (opened) streamRefill(1);

    // Skip fast-forward of a .zul sample: decode without writing the ring.
    EngineLockGuard mix(e_.lock(LockId::Mix));
    if (r.skipPending > 0) {
        const int32_t savedPosition = r.position;
        r.position = 0;
        while (r.streamState != kIdle && r.position < r.skipPending) {
            const int32_t before = r.position;
            const int32_t consumedBefore = r.consumed;
            mixSilent(t, r.skipPending - r.position);
            if (r.streamState == kAllRead && r.windowStart + r.fill - r.readOffset < 4) break;
            if (x.zulCut) break;
            // Feed this track's own window (a refill of the hungriest track could serve
            // another one and end the fast-forward early).
            if (r.streamState < 0 && r.windowStart + r.fill - r.readOffset <= kHungryBytes) fillTrack(t, 2);
            if (r.position == before && r.consumed == consumedBefore) break;  // nothing more to decode
        }
        r.position = savedPosition;
        r.skipPending = 0;
    }
}

// ---------------------------------------------------------------- refill

void Renderer::streamRefill(int mode) {
    if (!refillHungriest(mode) && mode == 0 && !e_.exportMode_.load(std::memory_order_acquire)) {
        e_.idleWait(e_.refillWaitMs());  // no track needs data, until the mix waits for one
    }
}

bool Renderer::refillHungriest(int mode) {
    const int tracks = e_.trackCount();
    int chosen = -1;
    {
        EngineLockGuard mix(e_.lock(LockId::Mix));
        for (int t = 0; t < tracks; ++t) {
            TrackRecord& r = e_.tracks_[size_t(t)];
            const int32_t unread = r.windowStart + r.fill - r.readOffset;
            if (r.position >= r.endPosition && r.skipPending <= 0 && r.streamState != kIdle) {
                endStream(t);
                continue;
            }
            if (r.streamState == kAllRead && unread <= 0) {
                endStream(t);
                continue;
            }
            if (r.streamState >= 0) continue;
            if (r.skipPending <= 0 && late(r.position)) {
                countLate();
                endStream(t);
                continue;
            }
            if (unread > kHungryBytes) continue;
            if (r.streamState == kOpened) {
                r.streamState = kStreaming;
                chosen = t;
                break;
            }
            if (chosen < 0 || r.position < e_.tracks_[size_t(chosen)].position) chosen = t;
        }
    }
    if (chosen < 0) return false;
    fillTrack(chosen, mode);
    return true;
}

// Compacts the track's window, reads what fits behind the bytes it holds and, on a first
// fill, reads the sample's format. The read runs outside MixLock (unless the caller holds
// it): the mixer passes over a window with at most 16 unread bytes.
void Renderer::fillTrack(int chosen, int mode) {
    uint8_t* base = e_.buffers_.streamBuffer.get();
    int32_t readAt = 0, space = 0, writeOffset = 0;
    bool direct = false;
    {
        EngineLockGuard mix(e_.lock(LockId::Mix));
        {
            TrackRecord& r = e_.tracks_[size_t(chosen)];
            TrackExtra& x = extra_[size_t(chosen)];
            if (r.streamState == kOpened) r.streamState = kStreaming;
            const int32_t unread = std::max(0, r.windowStart + r.fill - r.readOffset);
            if (!x.direct) std::memmove(base + r.windowStart, base + r.readOffset, size_t(unread));
            r.fill = unread;
            r.readOffset = r.windowStart;
            space = std::min(r.windowEnd - r.windowStart - r.fill, r.total - r.consumed);
            readAt = x.fileBase + r.consumed;
            writeOffset = r.windowStart + r.fill;
            // Once the header is read, the sample's data is served from the file's view where
            // there is one: the window then stands for the same file bytes without holding them.
            direct = x.direct ||
                     (mode != 1 && !x.view.bytes.empty() && readAt >= 0 && uint64_t(readAt) <= x.view.bytes.size());
            x.direct = direct;
        }
    }
    // The mixer passes this window over (at most 16 unread bytes), so it is read unlocked.
    const int64_t got =
        direct ? readFromView(chosen, readAt, space) : readFile(chosen, readAt, base + writeOffset, space);
    EngineLockGuard mix(e_.lock(LockId::Mix));
    TrackRecord& r = e_.tracks_[size_t(chosen)];
    TrackExtra& x = extra_[size_t(chosen)];
    int32_t gotBytes = int32_t(std::max<int64_t>(got, 0));
    if (gotBytes < space) {
        // A short read or a read error ends the stream at what was read.
        counters_.shortReads.fetch_add(1, std::memory_order_relaxed);
        e_.platform().debugLog("engine: short read on track " + std::to_string(chosen) + ": " +
                               std::to_string(gotBytes) + " of " + std::to_string(space) + " bytes");
        r.total = r.consumed + gotBytes;
    }
    r.consumed += gotBytes;
    r.containerOffset = x.fileBase + r.consumed;
    if (mode == 1) {
        // The format is read from the bytes just placed at the window's start.
        int32_t readCount = gotBytes;
        uint8_t* w = base + r.windowStart;
        if (readCount >= 2 && beginsLikeZul(w)) {
            ZulHeader h;
            if (zulParseHeader({w, size_t(readCount)}, h)) {
                r.format = kFormatZul;
                if (r.zul) r.zul->value = uint16_t(h.first * 2);
                r.zulStart = 1;
                r.readOffset = r.windowStart + int32_t(h.codeOffset);
            } else {
                readCount = -1;
            }
        } else if (readCount >= 2 && beginsLikeRiff(w) && readCount >= 36) {
            r.format = 0;
            const int32_t R = le32(w + 4);
            if (int64_t(R) + R / 9 > r.total && R > r.total / 4 && R - R / 9 < r.total) r.total = R;
            int32_t F = le32(w + 16);
            if (F < 16 || F > 64) F = 16;
            int32_t dataOffset = F + 28;
            for (int32_t o = F + 20; o < F + 100 && o + 4 <= readCount; o += 2) {
                if (std::memcmp(w + o, "data", 4) == 0) {
                    dataOffset = o + 8;
                    const int32_t D = le32(w + o + 4);
                    if (int64_t(3) * D > r.total && D >= 1001 && int64_t(D) + 9000 > r.total && D < r.total) {
                        r.total = D + dataOffset;
                    }
                    break;
                }
            }
            if (r.consumed > r.total) {
                readCount -= r.consumed - r.total;
                r.consumed = r.total;
            }
            const int32_t rate = le32(w + 24);
            r.format = rate == 11025 ? kFormat11 : rate == 22050 ? kFormat22 : kFormat44;
            if (le16(w + 22) == 2) r.format |= kFormatStereo;
            if (le16(w + 34) == 8) r.format |= kFormat8Bit;
            r.readOffset = r.windowStart + dataOffset;
            r.headerLength = uint16_t(dataOffset);
            if (r.zul) r.zul->value = 0;
            r.zulStart = 0;
        } else {
            readCount = -1;
        }
        if (readCount < 0) {
            // Not a sample: the track goes idle and the event is over.
            endStream(chosen);
            r.total = 0;
            r.cachedId = 0;
            r.skipPending = 0;
            r.format = 0;
            return;
        }
        gotBytes = std::max(readCount, 0);
        if (r.skipPending > 0 && r.format != kFormatZul) {
            r.consumed -= gotBytes;  // the window is read again from the skip point
            wavSkip(chosen);
            return;
        }
    }
    r.fill += gotBytes;
    if (r.consumed >= r.total) {
        if (r.ownFile && r.file) e_.platform().closeRead(r.file);
        r.file = 0;
        r.ownFile = 0;
        r.streamState = kAllRead;
    }
}

// A WAV skip: the window is read again from data start + skip / ratio, rounded down to 16
// bytes; the seek base is the sample's own data start (its header length from byte 0).
void Renderer::wavSkip(int t) {
    TrackRecord& r = e_.tracks_[size_t(t)];
    TrackExtra& x = extra_[size_t(t)];
    const int32_t distance = wavSkipDistance(r);
    r.skipPending = 0;
    r.cachedId = 0;  // the window no longer holds the sample from its start
    r.consumed = r.headerLength + distance;
    r.fill = 0;
    r.readOffset = r.windowStart;
    const int32_t space = std::min(r.windowEnd - r.windowStart, r.total - r.consumed);
    uint8_t* dst = e_.buffers_.streamBuffer.get() + r.windowStart;
    const int64_t got = readFile(t, x.fileBase + r.consumed, dst, space);
    int32_t gotBytes = int32_t(std::max<int64_t>(got, 0));
    if (gotBytes < space) {
        counters_.shortReads.fetch_add(1, std::memory_order_relaxed);
        e_.platform().debugLog("engine: short read after a skip on track " + std::to_string(t));
        r.total = r.consumed + gotBytes;
    }
    r.consumed += gotBytes;
    r.containerOffset = x.fileBase + r.consumed;
    r.fill = gotBytes;
    if (r.consumed >= r.total) {
        if (r.ownFile && r.file) e_.platform().closeRead(r.file);
        r.file = 0;
        r.ownFile = 0;
        r.streamState = kAllRead;
    }
}

// ---------------------------------------------------------------- stop

void Renderer::closeTrackFiles() {
    EngineLockGuard mix(e_.lock(LockId::Mix));
    for (int t = 0; t < kMaxTracks; ++t) {
        TrackRecord& r = e_.tracks_[size_t(t)];
        if (r.ownFile && r.file) e_.platform().closeRead(r.file);
        r.file = 0;
        r.ownFile = 0;
        TrackExtra& x = extra_[size_t(t)];
        x.view = {};
        x.direct = false;
        queues_[size_t(t)].readIndex.store(0, std::memory_order_release);
        queues_[size_t(t)].writeIndex.store(0, std::memory_order_release);
        for (PlayEvent& ev : x.events) ev = PlayEvent{};
        resetDictionary(t);
        x.stream = {};
        x.pending.clear();
        x.zulCut = false;
    }
    playMs_.store(0, std::memory_order_release);
    exportedTo_ = 0;
}

}  // namespace yx::engine
