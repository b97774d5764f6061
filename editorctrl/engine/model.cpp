/*
 * Implements the document primitives: lookup and ownership of cached samples by name, envelope
 * interpolation and point edits, and splitting, shifting and ordered insertion of clips on a
 * track. Clips stay sorted by start and envelope points by time. clipAt, insertClip and
 * removeAround rely on that order, and the edits that can break it re-sort afterwards.
 */
#include "editorctrl/engine/model.h"

#include <algorithm>

namespace yx::editor {

const SampleRecord* SampleCache::find(std::string_view name) const {
    for (const auto& r : records_)
        if (r->name == name) return r.get();
    return nullptr;
}

const SampleRecord* SampleCache::add(SampleRecord record) {
    // Each record sits behind its own unique_ptr, so when the vector grows it moves pointers, not
    // records, and returned addresses stay put.
    records_.push_back(std::make_unique<SampleRecord>(std::move(record)));
    return records_.back().get();
}

std::unique_ptr<SampleRecord> SampleCache::take(std::string_view name) {
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        if ((*it)->name == name) {
            auto r = std::move(*it);
            records_.erase(it);
            return r;
        }
    }
    return nullptr;
}

void SampleCache::reset() {
    records_.clear();
    // Mono silence holds 44100 zero samples and stereo 88200 (44100 frames x 2).
    for (int channels : {1, 2}) {
        SampleRecord s;
        s.name = std::string(channels == 1 ? kSilenceMono : kSilenceStereo);
        s.channels = channels;
        s.frames = kSilenceFrames;
        s.seconds = framesToSeconds(kSilenceFrames);
        s.data.assign(size_t(kSilenceFrames * channels), 0);
        add(std::move(s));
    }
}

void Clip::recompute() {
    position = framesToBars(start);
    lengthSeconds = framesToSeconds(length);
    offsetSeconds = framesToSeconds(offset);
    restSeconds = framesToSeconds(rest);
}

Envelope Envelope::withDefault(float value) {
    Envelope e;
    e.points = {{kSentinelBefore, value}, {kSentinelAfter, value}};
    return e;
}

float Envelope::valueAt(double t) const {
    if (points.empty()) return 0;
    auto clamp01 = [](double v) { return float(std::clamp(v, 0.0, 1.0)); };
    if (t < double(points.front().time)) return clamp01(points.front().value);
    for (size_t j = 1; j < points.size(); ++j) {
        // The first point later than t closes the segment, and a point exactly at t opens it.
        // Example: (0, 0.2) and (2, 0.6) at t = 1 give 0.2 + 1 x 0.4 / 2 = 0.4.
        if (double(points[j].time) > t) {
            const EnvelopePoint& a = points[j - 1];
            const EnvelopePoint& b = points[j];
            const double span = double(b.time) - double(a.time);
            const double v = span > 0 ? a.value + (t - a.time) * (double(b.value) - a.value) / span : b.value;
            return clamp01(v);
        }
    }
    return clamp01(points.back().value);
}

namespace {
void sortPoints(std::vector<EnvelopePoint>& p) {
    std::stable_sort(p.begin(), p.end(), [](const EnvelopePoint& a, const EnvelopePoint& b) { return a.time < b.time; });
}
}  // namespace

void Envelope::insert(float time, float value) {
    points.push_back({time, value});
    sortPoints(points);
}

void Envelope::removeAround(double from, double to) {
    const double margin = 1.5 * edgeBars();
    const double lo = from - margin, hi = to + margin;
    // Point 0 is never examined, so it always survives; an empty list stays empty.
    size_t out = std::min<size_t>(1, points.size());
    size_t i = out;
    for (; i < points.size(); ++i) {
        const double t = points[i].time;
        // Points are sorted, so once one reaches hi all later ones do, and they are copied
        // unchanged below. Points in [lo, hi) are dropped by not being copied.
        if (t >= hi) break;
        if (t < lo) points[out++] = points[i];
    }
    for (; i < points.size(); ++i) points[out++] = points[i];
    points.resize(out);
}

void Envelope::shift(double from, double delta) {
    // The last point stays put. A negative delta can carry points past earlier ones, hence the
    // re-sort.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (double(points[i].time) >= from) points[i].time = float(double(points[i].time) + delta);
    sortPoints(points);
}

std::optional<size_t> Track::clipAt(int64_t f) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].start <= f && f < clips[i].end()) return i;
    return std::nullopt;
}

void Track::splitAt(int64_t f) {
    const auto i = clipAt(f);
    if (!i || clips[*i].start == f) return;
    Clip& left = clips[*i];
    Clip right = left;
    const int64_t cut = f - left.start;
    right.start = f;
    // Example: start 100, offset 0, length 50, rest 10, split at 120. Left keeps length 20 with
    // rest 40; right starts at 120 with offset 20, length 30 and rest 10. Both halves still span
    // 60 sample frames.
    right.offset = left.offset + cut;
    right.length = left.length - cut;
    right.rest = left.rest;
    left.rest += left.length - cut;
    left.length = cut;
    // Both are recomputed before insertClip, because its insertion can reallocate clips and leave
    // left dangling.
    left.recompute();
    right.recompute();
    insertClip(std::move(right));
}

void Track::shiftClips(int64_t from, int64_t delta) {
    for (Clip& c : clips) {
        if (c.start >= from) {
            c.start += delta;
            c.recompute();
        }
    }
    sortClips();
}

void Track::insertClip(Clip clip) {
    // upper_bound needs clips already sorted, and it puts the new clip after any clip of equal
    // start.
    auto at = std::upper_bound(clips.begin(), clips.end(), clip.start,
                               [](int64_t s, const Clip& c) { return s < c.start; });
    clips.insert(at, std::move(clip));
}

void Track::sortClips() {
    if (std::is_sorted(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; })) return;
    std::stable_sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
}

}  // namespace yx::editor
