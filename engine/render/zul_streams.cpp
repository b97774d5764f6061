#include "engine/render/zul_streams.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/codec/zul_codec.h"
#include "engine/render/render.h"

namespace yx::engine {

namespace {

// A dictionary snapshot at the end of a leader's pass once this many codes passed since the
// last: pending definitions are applied from the nearest one.
constexpr int64_t kSnapshotCodes = 2048;
constexpr uint8_t kPairDefinition = kZulFirstDefineCode + 1;
// Values of a play of entry 0 (the preset: five zero deltas).
constexpr int kEntryZeroValues = 5;

// The length of a code known to be plain (only its first byte is read).
inline int plainLength(uint8_t c) { return c < kZulFirstDefineCode ? 1 : c == kZulSingleDeltaCode ? 2 : 4; }
inline int plainValues(uint8_t c) { return c == 0 ? kEntryZeroValues : c == kZulSingleDeltaCode ? 1 : 2; }

}  // namespace

namespace {

// The memory of streams no longer kept (evicted, or their renderer gone), made resident once
// and reused by the next streams instead of being returned to the system and faulted in again.
// Shared by every engine of the process; at most kRecycledBytes of it waits.
class RecycledMemory {
public:
    static constexpr size_t kRecycledBytes = size_t(64) << 20;

    sys::ReservedMemory take(size_t bytes) {
        std::lock_guard<std::mutex> g(lock_);
        // The smallest that is large enough.
        auto best = free_.end();
        for (auto it = free_.begin(); it != free_.end(); ++it)
            if (it->size() >= bytes && (best == free_.end() || it->size() < best->size())) best = it;
        if (best == free_.end()) return sys::ReservedMemory(bytes);
        sys::ReservedMemory m = std::move(*best);
        held_ -= m.committed();
        free_.erase(best);
        return m;
    }
    void give(sys::ReservedMemory m) {
        if (!m || m.committed() == 0) return;  // nothing resident to save
        std::lock_guard<std::mutex> g(lock_);
        held_ += m.committed();
        free_.push_back(std::move(m));
        while (held_ > kRecycledBytes && !free_.empty()) {
            held_ -= free_.front().committed();
            free_.erase(free_.begin());
        }
    }

private:
    std::mutex lock_;
    std::vector<sys::ReservedMemory> free_;
    size_t held_ = 0;
};

// Never destroyed: an engine that is itself a static may release its streams at exit.
RecycledMemory& recycled() {
    static RecycledMemory* const r = new RecycledMemory;
    return *r;
}

}  // namespace

ZulStreams::Stream::~Stream() {
    recycled().give(std::move(codeMemory));
    recycled().give(std::move(valueMemory));
}

size_t ZulStreams::Stream::bytes() const {
    size_t n = sizeof(Stream) + size_t(codeCount) + size_t(valueCount) * sizeof(int16_t) +
               marks.capacity() * sizeof(Mark);
    for (const Snapshot& s : snapshots) n += sizeof(Snapshot) + s.words.capacity() * sizeof(uint16_t);
    return n;
}

std::shared_ptr<ZulStreams::Stream> ZulStreams::attach(uint16_t first, int32_t total, const uint8_t* start,
                                                       size_t available, size_t codeBytes, bool lead) {
    const size_t key = std::min(kKeyBytes, codeBytes);
    if (key == 0 || available < key) return nullptr;
    for (const auto& s : streams_) {
        if (s->first != first || s->total != total) continue;
        // A stream whose leader has kept less than the key so far matches on what it kept:
        // every read is checked against the track's own bytes anyway.
        const size_t same = std::min(key, size_t(s->codeCount));
        if (std::memcmp(codes(*s), start, same) != 0) continue;
        s->lastUse = ++clock_;
        return s;
    }
    if (!lead) return nullptr;
    evictFor(sizeof(Stream));
    if (bytes_ + sizeof(Stream) > kBudgetBytes) return nullptr;
    auto s = std::make_shared<Stream>();
    s->first = first;
    s->total = total;
    // A code byte makes at most five values (a play of entry 0).
    s->codeMemory = recycled().take(codeBytes);
    s->valueMemory = recycled().take((1 + 5 * codeBytes + kLongestDefinition + 2) * sizeof(int16_t));
    if (!s->codeMemory || !s->valueMemory) return nullptr;
    s->lastUse = ++clock_;
    bytes_ += s->bytes();
    streams_.push_back(s);
    return s;
}

ZulStreams::Cursor ZulStreams::readTo(const Cursor& c, int64_t want, int32_t codeLimit, int32_t hardLimit) {
    const Stream& s = *c.stream;
    Cursor r = c;
    if (r.value == 0) {
        if (s.valueCount == 0) return r;
        r.value = 1;  // the start value comes before any code
    }
    const int32_t kept = s.codeCount;
    auto goesOn = [&](int32_t at, int64_t value) { return value - c.value < want && at < codeLimit && at < kept; };
    if (!goesOn(r.at, r.value)) return r;
    // The last mark the pass certainly passes, then code by code.
    auto it = std::upper_bound(s.marks.begin(), s.marks.end(), r,
                               [&](const Cursor&, const Mark& m) { return !goesOn(m.at, m.value); });
    if (it != s.marks.begin()) {
        const Mark& m = *(it - 1);
        if (m.at > r.at) {
            r.at = m.at;
            r.value = m.value;
        }
    }
    const uint8_t* bytes = codes(s);
    while (goesOn(r.at, r.value)) {
        const int length = plainLength(bytes[r.at]);
        if (r.at + length > hardLimit) break;  // cut by the window: decoding says so
        r.value += plainValues(bytes[r.at]);
        r.at += length;
    }
    return r;
}

ZulKeep* ZulStreams::keep(Stream& s, int64_t want) {
    if (!s.open) return nullptr;
    const size_t room = s.valueMemory.size() / sizeof(int16_t);
    const size_t more = size_t(want + kLongestDefinition + 2);
    // A pass keeps at most its values and, for each, at most four code bytes.
    evictFor(more * (sizeof(int16_t) + 4));
    if (size_t(s.valueCount) + more > room || bytes_ + more * (sizeof(int16_t) + 4) > kBudgetBytes) {
        s.open = false;
        return nullptr;
    }
    s.valueMemory.commit((size_t(s.valueCount) + more) * sizeof(int16_t));
    s.codeMemory.commit(size_t(s.codeCount) + more * 4);
    const size_t marks = more / kZulMarkCodes + 2;
    if (markAt_.size() < marks) {
        markAt_.resize(marks);
        markValue_.resize(marks);
    }
    keep_ = ZulKeep{};
    keep_.values = reinterpret_cast<int16_t*>(s.valueMemory.data()) + s.valueCount;
    keep_.defined = s.defined.data();
    keep_.codes = s.codes;
    keep_.markAt = markAt_.data();
    keep_.markValue = markValue_.data();
    return &keep_;
}

void ZulStreams::kept(Stream& s, const ZulKeep& k, const uint8_t* codeBytes, int32_t codeCount, int64_t valueCount,
                      const uint16_t* dictionary) {
    const size_t before = s.bytes();
    if (size_t(s.codeCount) + size_t(codeCount) > s.codeMemory.size()) {
        // More codes than the sample holds: not the sample this stream was made for.
        s.open = false;
        return;
    }
    for (int64_t m = 0; m < k.marks; ++m) s.marks.push_back({s.codeCount + k.markAt[m], s.valueCount + k.markValue[m]});
    std::memcpy(s.codeMemory.data() + s.codeCount, codeBytes, size_t(codeCount));
    s.codeCount += codeCount;
    s.valueCount += valueCount;
    s.codes = k.codes;
    if (!k.plain) s.open = false;
    if (s.open && s.codes - s.lastSnapshotCode >= kSnapshotCodes) {
        Snapshot snap;
        snap.at = s.codeCount;
        for (size_t e = 1; e < 256; ++e) {  // entry 0 keeps its preset
            if (!s.defined[e]) continue;
            snap.defined.set(e);
            for (size_t w = 0; w < 3; ++w) snap.words.push_back(dictionary[8 * e + w]);
        }
        s.snapshots.push_back(std::move(snap));
        s.lastSnapshotCode = s.codes;
    }
    bytes_ = bytes_ + s.bytes() - before;
}

void ZulStreams::applyPending(const Pending& p, uint16_t* dictionary, const int16_t* deltas) {
    const Stream& s = *p.stream;
    int32_t from = 0;
    auto snap = std::upper_bound(s.snapshots.begin(), s.snapshots.end(), p.at,
                                 [](int32_t at, const Snapshot& x) { return at < x.at; });
    if (snap != s.snapshots.begin()) {
        const Snapshot& x = *(snap - 1);
        size_t k = 0;
        for (size_t e = 0; e < 256; ++e) {
            if (!x.defined.test(e)) continue;
            for (size_t w = 0; w < 3; ++w) dictionary[8 * e + w] = x.words[k++];
        }
        from = x.at;
    }
    const uint8_t* bytes = codes(s);
    for (int32_t at = from; at < p.at;) {
        const uint8_t c = bytes[at];
        if (c == kPairDefinition) {
            uint16_t* w = dictionary + size_t(bytes[at + 1]) * 8;
            w[0] = uint16_t(deltas[bytes[at + 2]]);
            w[1] = uint16_t(deltas[bytes[at + 3]]);
            w[2] = kDictionaryEnd;
        }
        at += plainLength(c);
    }
}

void ZulStreams::evictFor(size_t more) {
    while (bytes_ + more > kBudgetBytes) {
        // The stream no track holds that was used longest ago.
        auto oldest = streams_.end();
        for (auto it = streams_.begin(); it != streams_.end(); ++it) {
            if (it->use_count() != 1) continue;
            if (oldest == streams_.end() || (*it)->lastUse < (*oldest)->lastUse) oldest = it;
        }
        if (oldest == streams_.end()) return;
        bytes_ -= std::min(bytes_, (*oldest)->bytes());
        streams_.erase(oldest);
    }
}

}  // namespace yx::engine
