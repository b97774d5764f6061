// The mix renderer: one step mixes one slice of one track into the play ring and moves the
// clear, stereo, ring-player and drum positions on.
#include <array>
#include <atomic>
#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/codec/sample_file.h"
#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/voices/voices.h"
#include "platform/sys/shared_frames.h"

namespace yx::engine {

namespace {

inline int32_t clampGain(int64_t g) { return int32_t(std::clamp<int64_t>(g, INT32_MIN, INT32_MAX)); }
// The host sets track pans while the engine mixes; each decision reads the pan once.
inline int16_t panOf(const TrackRecord& r) {
    return std::atomic_ref<int16_t>(const_cast<int16_t&>(r.pan)).load(std::memory_order_relaxed);
}

}  // namespace

int32_t Renderer::clearedTo() const { return e_.clearedTo_.load(std::memory_order_acquire); }
int32_t Renderer::stereoPos() const { return e_.stereoComplete_.load(std::memory_order_acquire); }
int32_t Renderer::mixComplete() const { return e_.mixComplete_.load(std::memory_order_acquire); }
int32_t Renderer::playPos() const { return e_.playPosition_.load(std::memory_order_acquire); }
int32_t Renderer::drumPos() const {
    EngineLockGuard mix(e_.lock(LockId::Mix));
    return e_.drumPosition_;
}
bool Renderer::playing() const { return e_.playing_.load(std::memory_order_acquire); }
bool Renderer::exporting() const { return e_.exportMode_.load(std::memory_order_acquire); }
int32_t Renderer::lateCount() const { return e_.latenessCount_.load(std::memory_order_acquire); }

void Renderer::fixRing(uint8_t* ring, int32_t size) {
    ringAddress_.store(reinterpret_cast<intptr_t>(ring), std::memory_order_release);
    ringBytes_.store(ring ? size : 0, std::memory_order_release);
}

// ---------------------------------------------------------------- voices

int32_t Renderer::mixZul(int t, int32_t count, int32_t dataEnd, int32_t hardEnd, int32_t gain, int channel,
                         bool silent, int32_t gainRight) {
    TrackRecord& r = e_.tracks_[size_t(t)];
    TrackExtra& x = extra_[size_t(t)];
    const int32_t R = e_.sizes_.ringSize();
    uint8_t* ringBytes = e_.buffers_.ring();
    // Offsets from the window's start: its bytes are in the stream buffer or the file's view.
    ZulPass z;
    z.buf = windowBytes(t);
    z.src = r.readOffset - r.windowStart;
    z.dataEnd = dataEnd - r.windowStart;
    z.hardEnd = hardEnd - r.windowStart;
    z.dict = x.dictionary.data();
    z.deltas = deltas_.data();
    z.value = r.zul ? r.zul->value : uint16_t(0);
    z.start = r.zulStart != 0;
    z.want = (int64_t(count) + 3) / 4;
    int16_t* dst = nullptr;
    bool mirrored = false;
    if (!silent) {
        const int32_t off = r.position % R;
        dst = reinterpret_cast<int16_t*>(ringBytes + off) + (channel == kBothChannels ? 0 : channel);
        // One code may run up to 10 frames past the end: mirror the ring's start behind it.
        if (int64_t(off) + count > int64_t(R) - 44) {
            std::memcpy(ringBytes + R, ringBytes, kRingMirrorBytes);
            mirrored = true;
            z.want = std::min<int64_t>(z.want, (R - off) / 4);
        }
    }
    if (z.src < z.dataEnd && z.want > 0) {
        zulPass(t, z, dst, gain, channel == kBothChannels, gainRight);
        if (!z.start) r.zulStart = 0;
    }
    if (z.cut) x.zulCut = true;
    if (r.zul) r.zul->value = z.value;
    r.readOffset = r.windowStart + z.src;
    if (mirrored) std::memcpy(ringBytes, ringBytes + R, kRingMirrorBytes);
    return int32_t(z.emitted * 4);
}

void Renderer::applyPending(int t) {
    TrackExtra& x = extra_[size_t(t)];
    for (const ZulStreams::Pending& p : x.pending) ZulStreams::applyPending(p, x.dictionary.data(), deltas_.data());
    x.pending.clear();
}

// Entry 0 as the stop leaves it: five zero deltas. Kept streams hold for tracks that have it.
bool Renderer::presetEntryZero(int t) const {
    const auto& d = extra_[size_t(t)].dictionary;
    for (size_t w = 0; w < 5; ++w)
        if (d[w] != 0) return false;
    return d[5] == kDictionaryEnd;
}

void Renderer::zulPass(int t, ZulPass& z, int16_t* dst, int32_t gain, bool both, int32_t gainRight) {
    TrackRecord& r = e_.tracks_[size_t(t)];
    TrackExtra& x = extra_[size_t(t)];
    auto decode = [&] {
        if (both && dst) mixZulPassBoth(z, dst, gain, gainRight, mixPath_);
        else mixZulPass(z, dst, gain, mixPath_);
    };
    // The reference loops decode every value themselves: they are what the rest is held to.
    if (mixPath_ == MixPath::Reference) {
        decode();
        return;
    }
    ZulStreams::Cursor& c = x.stream;
    if (z.start && !c.stream && presetEntryZero(t)) {
        // A sample starts: its codes from here to the sample's end.
        const int32_t codeFileOffset = r.consumed - r.fill + z.src;
        const int32_t codeBytes = std::max(r.total - codeFileOffset, 0);
        const size_t before = streams_.streamCount();
        c.stream = streams_.attach(z.value, r.total, z.buf + z.src, size_t(std::max(z.hardEnd - z.src, 0)),
                                   size_t(codeBytes), x.shared);
        if (streams_.streamCount() > before) counters_.streamsKept.fetch_add(1, std::memory_order_relaxed);
        c.at = 0;
        c.value = 0;
    }
    while (c.stream && z.emitted < z.want && z.src < z.dataEnd) {
        ZulStreams::Stream& s = *c.stream;
        // The window offset of the stream's first code byte.
        const int32_t zero = z.src - c.at;
        if (c.at < ZulStreams::keptCodes(s) || (c.value == 0 && ZulStreams::keptValues(s) > 0)) {
            // Kept: the values are read, once the codes they came from are the track's own.
            const ZulStreams::Cursor to =
                ZulStreams::readTo(c, z.want - z.emitted, z.dataEnd - zero, z.hardEnd - zero);
            const int32_t bytes = to.at - c.at;
            const int64_t n = to.value - c.value;
            if (n == 0 || std::memcmp(z.buf + z.src, ZulStreams::codes(s) + c.at, size_t(bytes)) != 0) {
                c = {};
                break;
            }
            counters_.keptValues.fetch_add(n, std::memory_order_relaxed);
            const int16_t* v = ZulStreams::values(s) + c.value;
            if (dst && both) mixZulValuesBoth(v, n, dst + 2 * z.emitted, gain, gainRight, mixPath_);
            else if (dst) mixZulValues(v, n, dst + 2 * z.emitted, gain, mixPath_);
            z.emitted += n;
            z.src += bytes;
            z.value = uint16_t(v[n - 1]);
            z.start = false;
            if (!x.pending.empty() && x.pending.back().stream == c.stream && x.pending.back().at <= to.at) {
                x.pending.back().at = to.at;
            } else {
                x.pending.push_back({c.stream, to.at});
                if (x.pending.size() > kMostPending) {
                    ZulStreams::applyPending(x.pending.front(), x.dictionary.data(), deltas_.data());
                    x.pending.erase(x.pending.begin());
                }
            }
            c.at = to.at;
            c.value = to.value;
            continue;
        }
        // At the end of what is kept: this track decodes the next codes and keeps them.
        applyPending(t);
        ZulKeep* k = ZulStreams::growing(s) ? streams_.keep(s, z.want - z.emitted) : nullptr;
        if (!k) {
            c = {};
            break;
        }
        const int32_t src = z.src;
        const int64_t emitted = z.emitted;
        mixZulKept(z, *k, dst, gain, both && dst ? dst + 1 : nullptr, gainRight, mixPath_);
        const int32_t decoded = z.src - src;
        streams_.kept(s, *k, z.buf + src, decoded, z.emitted - emitted, x.dictionary.data());
        c.at += decoded;
        c.value += z.emitted - emitted;
        if (!k->plain) c = {};  // the rest is decoded without keeping
        if (z.cut || decoded == 0) break;
    }
    if (!z.cut && z.emitted < z.want && z.src < z.dataEnd) {
        applyPending(t);
        decode();
    }
}

int32_t Renderer::mixWav(int t, int32_t count, int32_t dataEnd, int32_t gain, int channel, int32_t gainRight) {
    TrackRecord& r = e_.tracks_[size_t(t)];
    const int32_t R = e_.sizes_.ringSize();
    uint8_t* ringBytes = e_.buffers_.ring();
    const uint8_t* window = windowBytes(t);
    const int32_t off = (r.position % R) & ~3;
    const int64_t want = std::min<int64_t>((int64_t(count) + 3) / 4, (R - off) / 4);
    const bool both = channel == kBothChannels;
    int16_t* start = reinterpret_cast<int16_t*>(ringBytes + off) + (both ? 0 : channel);
    const int16_t* dstEnd = start + want * 2;
    const int rep = (r.format & kFormat11) ? 4 : (r.format & kFormat22) ? 2 : 1;
    // The repeats of the last source frame may run past the ring's end: carry them over.
    const bool mirrored = rep > 1 && int64_t(off) + want * 4 + 12 > R;
    if (mirrored) std::memcpy(ringBytes + R, ringBytes, kRingMirrorBytes);
    WavPass w;
    w.src = window + (r.readOffset - r.windowStart);
    w.srcEnd = window + (std::max(dataEnd, r.readOffset) - r.windowStart);
    w.dst = start;
    w.dstEnd = dstEnd;
    w.repeat = rep;
    w.eightBit = (r.format & kFormat8Bit) != 0;
    w.stereo = (r.format & kFormatStereo) != 0;
    if (w.src < w.srcEnd && w.dst < w.dstEnd) {
        if (both) mixWavPassBoth(w, gain, gainRight, mixPath_);
        else mixWavPass(w, gain, mixPath_);
    }
    if (mirrored) std::memcpy(ringBytes, ringBytes + R, kRingMirrorBytes);
    r.readOffset = r.windowStart + int32_t(w.src - window);
    return int32_t((w.dst - start) / 2 * 4);
}

int32_t Renderer::mixVoice(int t, int32_t count, int32_t dataEnd, int16_t pan) {
    TrackRecord& r = e_.tracks_[size_t(t)];
    const int32_t hardEnd = r.windowStart + r.fill;
    // The host sets track gains while the engine mixes.
    const int32_t gain = std::atomic_ref<int32_t>(r.gain).load(std::memory_order_relaxed);
    const int32_t g = clampGain(int64_t(gain) * r.volume / 256);
    const bool zul = r.format == kFormatZul;
    auto pass = [&](int channel, int32_t gain) {
        return zul ? mixZul(t, count, dataEnd, hardEnd, gain, channel, false) : mixWav(t, count, dataEnd, gain, channel);
    };
    if (pan == 0 || pan == 1) return pass(0, g);
    if (pan == 2) return pass(1, g);
    const int32_t L = pan < 128 ? 256 : 2 * (256 - pan);
    const int32_t Rt = pan < 128 ? 2 * pan : 256;
    const int32_t gainLeft = clampGain(int64_t(g) * L / 256), gainRight = clampGain(int64_t(g) * Rt / 256);
    // Both channels in one pass: the two passes of the mixing formulas start from the same
    // state, so a .zul track's values are decoded once for both.
    if (!zul) return mixWav(t, count, dataEnd, gainLeft, kBothChannels, gainRight);
    return mixZul(t, count, dataEnd, hardEnd, gainLeft, kBothChannels, false, gainRight);
}

void Renderer::mixSilent(int t, int32_t count) {
    TrackRecord& r = e_.tracks_[size_t(t)];
    if (r.format != kFormatZul || count <= 0) return;
    const int32_t hardEnd = r.windowStart + r.fill;
    const int32_t dataEnd = hardEnd - (r.streamState < 0 ? kOpenStreamReserve : 0);
    r.position += mixZul(t, count, dataEnd, hardEnd, 0, 0, true);
}

// ---------------------------------------------------------------- positions

namespace {

// The smallest position a track still has to mix at: its own while it plays, its next
// queued event's start.
inline int64_t trackFloor(const TrackRecord& r, const PlayEvent* queued) {
    int64_t m = kEndOfSample;
    if (r.streamState != kIdle) m = r.position;
    if (queued) m = std::min<int64_t>(m, queued->start);
    return m;
}

}  // namespace

Renderer::PendingFloors Renderer::boundedFloors(int64_t all, int64_t centred) const {
    const int64_t bound = std::min<int64_t>(e_.clearedTo_.load(std::memory_order_acquire),
                                            e_.renderLimit_.load(std::memory_order_acquire));
    return {int32_t(std::min(all, bound)), int32_t(std::min(centred, bound))};
}

Renderer::PendingFloors Renderer::pendingFloors() const {
    int64_t all = kEndOfSample, centred = kEndOfSample;
    for (int t = 0; t < e_.trackCount(); ++t) {
        const TrackRecord& r = e_.tracks_[size_t(t)];
        const int64_t m = trackFloor(r, queuedEvent(t));
        all = std::min(all, m);
        if (panOf(r) == 0) centred = std::min(centred, m);
    }
    return boundedFloors(all, centred);
}

void Renderer::clearAhead() {
    const int32_t R = e_.sizes_.ringSize();
    const bool playing = e_.playing_.load(std::memory_order_acquire);
    const int64_t cleared = e_.clearedTo_.load(std::memory_order_acquire);
    const int64_t stereo = e_.stereoComplete_.load(std::memory_order_acquire);
    int64_t target = playing ? int64_t(e_.playPosition_.load(std::memory_order_acquire)) + kClearAhead : R - 2;
    if (target - kClearAhead > stereo) target = stereo + kClearAhead;
    if (target - 8192 < cleared) return;
    if (playing) target = std::min(target, cleared + kClearStepPlaying);
    uint8_t* ring = e_.buffers_.ring();
    const int64_t a = cleared % R, b = target % R;
    // The host copies only parts below the published mix position and tells the play
    // position only of sound it has copied and played, so these bytes are read by no one.
    if (target - cleared >= R) {
        sys::clearSharedFrames(ring, size_t(R));
    } else if (a < b) {
        sys::clearSharedFrames(ring + a, size_t(b - a));
    } else if (target > cleared) {
        sys::clearSharedFrames(ring + a, size_t(R - a));
        sys::clearSharedFrames(ring, size_t(b));
    }
    e_.clearedTo_.store(int32_t(target), std::memory_order_release);
}

Renderer::TrackWalk Renderer::walkTracks(int32_t cleared, int32_t stereo) const {
    TrackWalk w;
    // The floors (see pendingFloors) of every track but the winner as the walk finds them; a
    // track that stops being the winner joins the others with the floor it had.
    int64_t winnerFloor = kEndOfSample;
    const int trackCount = e_.trackCount();
    for (int t = 0; t < trackCount; ++t) {
        const TrackRecord& r = e_.tracks_[size_t(t)];
        const PlayEvent* queued = queuedEvent(t);
        const int16_t pan = panOf(r);
        const int64_t floor = trackFloor(r, queued);
        auto countFloor = [&] {
            w.all = std::min(w.all, floor);
            if (pan == 0) w.centred = std::min(w.centred, floor);
        };
        if (r.streamState == kIdle) {
            if (queued) w.waitsForRefill |= queued->start < cleared;
            countFloor();
            continue;
        }
        const int32_t limit = pan == 0 ? cleared : stereo;
        const int32_t unread = r.windowStart + r.fill - r.readOffset;
        // A track whose skip is still being carried out belongs to the scheduler.
        if (r.skipPending > 0 || int64_t(r.position) > int64_t(limit) - kMixMarginBytes ||
            r.position >= r.endPosition) {
            countFloor();
            continue;
        }
        if (unread <= (r.streamState < 0 ? kHungryBytes : 0)) {
            w.waitsForRefill = true;
            countFloor();
            continue;
        }
        if (w.winner < 0 || r.position < e_.tracks_[size_t(w.winner)].position) {
            if (w.winner >= 0) {
                w.all = std::min(w.all, winnerFloor);
                if (w.winnerPan == 0) w.centred = std::min(w.centred, winnerFloor);
            }
            winnerFloor = floor;
            w.winner = t;
            w.winnerPan = pan;
        } else {
            countFloor();
        }
    }
    return w;
}

Renderer::PendingFloors Renderer::mixTrack() {
    const int32_t cleared = e_.clearedTo_.load(std::memory_order_acquire);
    const int32_t stereo = e_.stereoComplete_.load(std::memory_order_acquire);
    // A track the mix waits for because the engine thread has yet to open its next sample or
    // refill its window wakes that thread from its idle wait.
    bool woken = false;
    int64_t all = kEndOfSample, centred = kEndOfSample;
    // Up to kSlicesPerStep slices, each of the track furthest behind at that moment, as that
    // many steps in a row would choose them, within the limits the step began with; the
    // clear, the stereo copy and the drums between them would pass over the same ring bytes
    // once a slice instead of once a step.
    for (int slice = 0; slice < kSlicesPerStep; ++slice) {
        const TrackWalk w = walkTracks(cleared, stereo);
        if (w.waitsForRefill && !woken) {
            e_.platform().wakeSleeper();
            woken = true;
        }
        all = w.all;
        centred = w.centred;
        if (w.winner < 0) break;
        mixSlice(w.winner, w.winnerPan, cleared, stereo);
        const int64_t floor = trackFloor(e_.tracks_[size_t(w.winner)], queuedEvent(w.winner));
        all = std::min(all, floor);
        if (w.winnerPan == 0) centred = std::min(centred, floor);
    }
    return boundedFloors(all, centred);
}

void Renderer::mixSlice(int winner, int16_t winnerPan, int32_t cleared, int32_t stereo) {
    TrackRecord& r = e_.tracks_[size_t(winner)];
    // The slice is mixed with the pan it was chosen by; a change applies from the next slice.
    const int32_t limit = winnerPan == 0 ? cleared : stereo;
    const int32_t count = std::min({limit - r.position - 120, kLargestSlice, r.endPosition - r.position});
    const int32_t dataEnd = r.windowStart + r.fill - (r.streamState < 0 ? kOpenStreamReserve : 0);
    r.count = count;
    r.dataEnd = dataEnd;
    extra_[size_t(winner)].zulCut = false;
    r.produced = mixVoice(winner, count, dataEnd, winnerPan);
    r.position += r.produced;
    if (winnerPan == 0) e_.centredMixedTo_ = std::max(e_.centredMixedTo_, r.position);
    // All read: idle once less than one source frame (one code byte) is left. Cutting at
    // 4 bytes would drop the last frames of 8-bit and mono material.
    const int32_t unread = r.windowStart + r.fill - r.readOffset;
    const int32_t frameBytes = r.format == kFormatZul ? 1
                               : ((r.format & kFormat8Bit) ? 1 : 2) * ((r.format & kFormatStereo) ? 2 : 1);
    if (r.streamState == kAllRead && (unread < frameBytes || extra_[size_t(winner)].zulCut)) {
        r.streamState = kIdle;
        r.fill = 0;
    }
}

void Renderer::completeStereo() { completeStereo(pendingFloors().centred); }

void Renderer::completeStereo(int32_t centredFloor) {
    const int32_t R = e_.sizes_.ringSize();
    const int64_t stereo = e_.stereoComplete_.load(std::memory_order_acquire);
    int64_t target = (int64_t(centredFloor) - 64) & ~int64_t(3);
    if (target - stereo < kStereoStepMin) return;
    target = std::min(target, stereo + kStereoStepMax);
    // Above the stereo position only centred tracks have mixed (into the left channel) and
    // both channels are clear elsewhere: beyond what they reached the copy would copy
    // silence onto silence.
    const int64_t end = std::min(target, (int64_t(e_.centredMixedTo_) + 3) & ~int64_t(3));
    if (end > stereo) {
        int16_t* ring = reinterpret_cast<int16_t*>(e_.buffers_.ring());
        auto copy = [&](int64_t from, int64_t to) {  // byte offsets, from frame aligned
            if (to > from) copyLeftToRight(ring + from / 2, size_t((to / 2 - from / 2 + 1) / 2));
        };
        const int64_t a = (stereo % R) & ~int64_t(3), b = end % R;
        if (a < b) {
            copy(a, b);
        } else {
            copy(a, R);
            copy(0, b);
        }
    }
    e_.stereoComplete_.store(int32_t(target), std::memory_order_release);
}

void Renderer::setRingPlayLimit() { setRingPlayLimit(pendingFloors().all); }

void Renderer::setRingPlayLimit(int32_t floor) {
    if (!e_.voices().running() || e_.exportMode_.load(std::memory_order_acquire) ||
        !e_.playing_.load(std::memory_order_acquire)) {
        return;
    }
    e_.voices().setRingPlayLimit(std::min(floor, e_.stereoComplete_.load(std::memory_order_acquire)));
}

void Renderer::mixDrums() { mixDrums(pendingFloors().all); }

void Renderer::mixDrums(int32_t floor) {
    const int32_t R = e_.sizes_.ringSize();
    const int32_t block = e_.sizes_.sixteenthStereoBytes();
    // The host copies ring parts behind the published position while this runs, so the
    // position is published once the drums below it are in (the drums lag the tracks by up
    // to one block), and drums that lagged behind it (while muted) are rendered, to keep
    // the pattern's time, but not added where the sound may already be taken.
    const int32_t published = e_.mixComplete_.load(std::memory_order_acquire);
    const int32_t m = std::min(floor, e_.stereoComplete_.load(std::memory_order_acquire));
    for (int i = 0; i < kMaxDrumBlocks && int64_t(m) >= int64_t(e_.drumPosition_) + block && seams_.drumsPresent() &&
                    drumMute_.load(std::memory_order_acquire) != 1;
         ++i) {
        drumBlock_.resize(size_t(block / 2));
        seams_.renderDrumBlock(drumBlock_.data(), block);
        const int32_t volume = seams_.drumVolume() >> 2;
        if (e_.drumPosition_ >= published) {
            int16_t* dst = reinterpret_cast<int16_t*>(e_.buffers_.ring() + e_.drumPosition_ % R);
            addDrumBlock(dst, drumBlock_.data(), drumBlock_.size(), volume);
        }
        e_.drumPosition_ += block;
    }
    const bool drumsFollow = seams_.drumsPresent() && drumMute_.load(std::memory_order_acquire) != 1;
    e_.mixComplete_.store(drumsFollow ? std::min(m, e_.drumPosition_) : m, std::memory_order_release);
}

void Renderer::mixDrumsExport() {
    EngineLockGuard mix(e_.lock(LockId::Mix));
    mixDrums();
}

// ---------------------------------------------------------------- the worker

void Renderer::startRingPlayer() {
    ringStarted_.store(true, std::memory_order_release);
    uint8_t* ring = e_.buffers_.ring();
    if (!ring) return;
    e_.voices().playBufferOnVoice(ring, e_.sizes_.ringSize(), kRingWindow, 1, kRingVoice);
}

void Renderer::simulateRingStart() {
    ringStarted_.store(true, std::memory_order_release);
    if (!e_.locksExist()) return;
    EngineLockGuard vs(e_.lock(LockId::VoiceStream));
    EngineLockGuard pos(e_.lock(LockId::Position));
    VoiceRecord& v = e_.voices().voice(kRingVoice);
    v.time.store(0, std::memory_order_release);
    v.wraps = 0;
    v.lastCursor = 0;
}

int32_t Renderer::timer() {
    if (!e_.locksExist()) return e_.status();
    renderWorker();
    return e_.status();
}

void Renderer::renderWorker() {
    if (!e_.initialised()) return;
    if (!e_.streaming_.load(std::memory_order_acquire)) {
        e_.playPosition_.store(0, std::memory_order_release);
        playMs_.store(0, std::memory_order_release);
        return;
    }
    const bool exporting = e_.exportMode_.load(std::memory_order_acquire);
    bool playing = e_.playing_.load(std::memory_order_acquire);
    int32_t pos = 0;
    if (exporting) {
        EngineLockGuard mix(e_.lock(LockId::Mix));
        pos = e_.drumPosition_;
    } else if (playing) {
        pos = e_.param(kParamSelfRender) == 1 ? e_.voices().playedBytes(kRingVoice) : e_.voices().hostPlayTime();
    }
    e_.playPosition_.store(pos, std::memory_order_release);
    playMs_.store(pos / 882 * 5, std::memory_order_release);
    {
        EngineLockGuard mix(e_.lock(LockId::Mix));
        if (exporting) appendExport();
        clearAhead();
        // Nothing below changes what the tracks and their queued events still have to mix.
        const PendingFloors floors = mixTrack();
        completeStereo(floors.centred);
        setRingPlayLimit(floors.all);
        mixDrums(floors.all);
        if (exporting) appendExport();
    }
    if (!playing) {
        bool primed = e_.clearedTo_.load(std::memory_order_acquire) >= kStartThreshold &&
                      e_.stereoComplete_.load(std::memory_order_acquire) >= kStartThreshold;
        if (primed) {
            EngineLockGuard mix(e_.lock(LockId::Mix));
            for (int t = 0; t < e_.trackCount() && primed; ++t) {
                const TrackRecord& r = e_.tracks_[size_t(t)];
                if (r.streamState != kIdle) {
                    primed = r.position >= kStartThreshold;
                } else if (const PlayEvent* ev = queuedEvent(t)) {
                    primed = ev->start >= kStartThreshold;
                }
            }
        }
        if (primed) {
            e_.playing_.store(true, std::memory_order_release);
            playing = true;
            if (!exporting) {
                playStatus_.store(1, std::memory_order_release);
                if (e_.param(kParamSelfRender) == 1) startRingPlayer();
            }
        }
    }
    if (!playing && seams_.duplexMeasuring()) {
        playStatus_.store(1, std::memory_order_release);
        if (e_.param(kParamSelfRender) == 1) startRingPlayer();
    }
    const int32_t armed = seams_.recordingArmed();
    if (armed == kDuplexArmed || armed == kDuplexStarted) seams_.startRecorder();
}

// ---------------------------------------------------------------- AGetTime

int32_t Renderer::getTime(int32_t voice) {
    if (e_.exportMode_.load(std::memory_order_acquire)) return playMs();
    const int32_t rec = seams_.recordPosition();
    if (seams_.duplexRunning()) {
        const int32_t play = e_.voices().playedBytes(voice) / 2;
        if (rec > 0 && play > 0 && lastRecordReading_ > 0 && lastPlayReading_ > 0) {
            // The song plays at the voices' frequency, the input records at 44100 Hz: the
            // offset is taken in recorded bytes, so it does not grow with the time of the
            // reading at any tempo but the base.
            const int64_t f = e_.voices().pitchFrequency();
            const int64_t playedAsRecorded = f > 0 ? int64_t{play} * 44100 / f : play;
            if (++duplexReadings_ == 2)
                duplexOffset_.store(static_cast<int32_t>(playedAsRecorded - rec), std::memory_order_release);
        }
        lastRecordReading_ = rec;
        lastPlayReading_ = play;
        return play / 441 * 5;
    }
    if (rec >= 0) return rec / 441 * 5;
    return e_.voices().playedBytes(voice) / 882 * 5;
}

// ---------------------------------------------------------------- AExport

int32_t Renderer::exportFile(const char* fileName, int32_t length) {
    if (!e_.initialised()) return e_.status();
    if (fileName && fileName[0] != 0 && length != 0) {
        {
            EngineLockGuard mix(e_.lock(LockId::Mix));
            exportName_ = fileName;
            exportLength_ = length;
            exportWritten_ = 0;
            exportedTo_ = 0;
            e_.drumPosition_ = 0;
            e_.centredMixedTo_ = 0;
            e_.stereoComplete_.store(0, std::memory_order_release);
            e_.clearedTo_.store(0, std::memory_order_release);
            e_.exportMode_.store(true, std::memory_order_release);
        }
        const WavHeader44 h = makeWavHeader44(uint32_t(length), kOutputNone);
        if (!e_.platform().writeFile(exportName_, h)) e_.platform().debugLog("engine: export file not created");
        return e_.status();
    }
    if (e_.exportMode_.load(std::memory_order_acquire)) {
        const WavHeader44 h = makeWavHeader44(uint32_t(exportWritten_), kOutputNone);
        if (!e_.platform().writeFileAt(exportName_, 0, h)) e_.platform().debugLog("engine: export header not written");
        e_.stop();
    }
    e_.exportMode_.store(false, std::memory_order_release);
    return e_.status();
}

void Renderer::appendExport() {
    const int64_t complete = e_.mixComplete_.load(std::memory_order_acquire);
    int64_t n = std::min<int64_t>(complete - exportedTo_, int64_t(exportLength_) - exportWritten_);
    if (n <= 0 || exportName_.empty()) return;
    const int32_t R = e_.sizes_.ringSize();
    const uint8_t* ring = e_.buffers_.ring();
    while (n > 0) {
        const int64_t off = exportedTo_ % R;
        const int64_t piece = std::min<int64_t>(n, R - off);
        if (!e_.platform().writeFileAt(exportName_, 44 + uint64_t(exportWritten_), {ring + off, size_t(piece)})) {
            e_.platform().debugLog("engine: export write failed");
            exportName_.clear();
            return;
        }
        exportWritten_ += int32_t(piece);
        exportedTo_ += piece;
        n -= piece;
    }
}

}  // namespace yx::engine
