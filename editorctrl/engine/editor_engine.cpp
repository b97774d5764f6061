/*
 * Holds the editor document: tracks of clips that refer to samples cached by name, a selection in
 * bars, a cursor, and a ring of undo snapshots of the track list. Mixer renders track 0 into
 * stereo frames, loading each clip's sample and walking the volume and pan envelopes with
 * EnvelopeCursor. save streams that mix in blocks, downmixed to mono unless the first clip's
 * sample is stereo. Edit commands follow one order: guard the resulting length, let markRange
 * split tracks at the selection edges and flag clips, snapshot, then delete, copy, shift or regain
 * the flagged clips, recompute totals and render. undo restores the newest snapshot with the saved
 * selection, cursor and view, once per snapshot.
 */
#include "editorctrl/engine/editor_engine.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/wav/wav_header.h"

namespace yx::editor {

namespace {

// Walks one envelope's segments forward in frames; point frames are the point times in
// frames. Before the first point and after the last the value is that point's.
class EnvelopeCursor {
public:
    // Point times are turned into frames once and values are clamped to 0..1; the forward walk in
    // seek relies on the points being ordered by time.
    explicit EnvelopeCursor(const Envelope& env) {
        frames_.reserve(env.points.size());
        for (const EnvelopePoint& p : env.points) {
            frames_.push_back(barsToFrames(p.time));
            values_.push_back(std::clamp(double(p.value), 0.0, 1.0));
        }
    }
    // Positions the cursor at frame f (f never decreases between calls).
    void seek(int64_t f) {
        // This is the fast path while f stays in the cached segment. The initial segEnd_ of
        // INT64_MIN forces the first call through the full search.
        if (f < segEnd_ && f >= segStart_) return;
        while (next_ < frames_.size() && frames_[next_] <= f) ++next_;
        if (frames_.empty()) {
            // next_ ends as the index of the first point after f, so the four cases are: no
            // points, before the first, after the last, or between two points.
            startValue_ = 0, slope_ = 0, segStart_ = INT64_MIN, segEnd_ = INT64_MAX;
        } else if (next_ == 0) {
            startValue_ = values_[0], slope_ = 0, segStart_ = INT64_MIN, segEnd_ = frames_[0];
        } else if (next_ == frames_.size()) {
            startValue_ = values_.back(), slope_ = 0, segStart_ = frames_.back(), segEnd_ = INT64_MAX;
        } else {
            segStart_ = frames_[next_ - 1];
            segEnd_ = frames_[next_];
            startValue_ = values_[next_ - 1];
            // The slope is per frame. For example, points at frames 0 and 1000 with values 0.2 and
            // 0.7 give a slope of 0.0005, and value(400) returns 0.4.
            slope_ = (values_[next_] - startValue_) / double(segEnd_ - segStart_);
            startFrame_ = segStart_;
        }
        // On flat segments value() then returns startValue_ whatever f is.
        if (slope_ == 0) startFrame_ = 0;
    }
    double value(int64_t f) const { return std::clamp(startValue_ + double(f - startFrame_) * slope_, 0.0, 1.0); }
    bool flat() const { return slope_ == 0; }
    int64_t segmentEnd() const { return segEnd_; }

private:
    std::vector<int64_t> frames_;
    std::vector<double> values_;
    size_t next_ = 0;
    int64_t segStart_ = 0, segEnd_ = INT64_MIN, startFrame_ = 0;
    double startValue_ = 0, slope_ = 0;
};

struct Factors {
    double left, right;
};
// h = gain x volume / default volume, so the default envelope plays at unity; pan below
// one half lowers the left side, above one half the right side.
inline Factors factorsFor(double gain, double vol, double pan) {
    // Example: gain 1 at the default volume gives h = 1. Pan 0.25 then gives left 0.5 and right 1,
    // pan 0.75 gives left 1 and right 0.5, and pan 0.5 gives both 1.
    const double h = gain * vol / double(kDefaultVolume);
    return {pan >= 0.5 ? h : 2 * pan * h, pan > 0.5 ? (2 - 2 * pan) * h : h};
}

}  // namespace

// Renders track 0 through its volume and pan envelopes into stereo frames, block by block.
class Mixer {
public:
    // The mixer keeps its frame position across mix calls, so consecutive calls continue one
    // render; the envelope cursors need those frames to never go back.
    Mixer(EditorEngine& engine, int64_t start)
        : engine_(engine), track_(engine.tracks().at(0)), vol_(track_.envelopes.at(kVolume)),
          pan_(track_.envelopes.at(kPan)), frame_(start) {}

    void mix(int64_t count, int16_t* out) {
        const int64_t end = frame_ + count;
        while (frame_ < end) {
            // The clip holding the frame (the last one starting at or before it), or the
            // silence up to the next clip.
            const auto& clips = track_.clips;
            // This needs the clips sorted by start; next is the first clip starting after frame_,
            // and the run never crosses it.
            const auto next = std::upper_bound(clips.begin(), clips.end(), frame_,
                                               [](int64_t f, const Clip& c) { return f < c.start; });
            // The preceding clip covers frame_ only if frame_ is before its end; otherwise frame_
            // lies in a gap and the run is silence.
            const Clip* c = next != clips.begin() && frame_ < std::prev(next)->end() ? &*std::prev(next) : nullptr;
            int64_t runEnd = next != clips.end() ? std::min(end, next->start) : end;
            const SampleRecord* s = nullptr;
            if (c != nullptr) {
                runEnd = std::min(runEnd, c->end());
                // The sample pointer is cached by clip name, so consecutive runs of the same clip
                // skip the lookup.
                if (sampleFor_ != c->name) {
                    sample_ = engine_.findOrLoadSample(c->name);
                    sampleFor_ = c->name;
                }
                s = sample_;
                if (s != nullptr) {
                    // Example: a clip starting at 1000 with offset 200 over a 5000-frame sample
                    // runs out of data at frame 5800, and anything later in the clip is silent.
                    const int64_t readable = s->frames - c->offset + c->start;  // first frame past the data
                    if (frame_ >= readable || c->offset < 0) s = nullptr;
                    else runEnd = std::min(runEnd, readable);
                }
            }
            // The frames already written equal count - (end - frame_); each stereo frame takes two
            // int16 values.
            int16_t* o = out + 2 * (count - (end - frame_));
            const int64_t n = runEnd - frame_;
            if (s == nullptr) {
                std::memset(o, 0, size_t(n) * 4);
            } else {
                mixRun(*c, *s, n, o);
            }
            frame_ = runEnd;
        }
    }

private:
    void mixRun(const Clip& c, const SampleRecord& s, int64_t n, int16_t* o) {
        const int ch = s.channels;
        // The source index is the frame's position inside the clip plus the clip offset, times the
        // channel count.
        const int16_t* src = s.data.data() + (frame_ - c.start + c.offset) * ch;
        const int64_t runEnd = frame_ + n;
        int64_t f = frame_;
        while (f < runEnd) {
            vol_.seek(f);
            pan_.seek(f);
            // Each sub-run stops at the nearer envelope segment end, so the flat test holds for
            // the whole sub-run.
            const int64_t m = std::min({runEnd, vol_.segmentEnd(), pan_.segmentEnd()}) - f;
            if (vol_.flat() && pan_.flat()) {
                const Factors k = factorsFor(c.gain, vol_.value(f), pan_.value(f));
                // At unity, stereo data is copied as is and mono samples are duplicated to both
                // sides.
                if (k.left == 1.0 && k.right == 1.0) {
                    if (ch == 2) {
                        std::memcpy(o, src, size_t(m) * 4);
                    } else {
                        for (int64_t i = 0; i < m; ++i) o[2 * i] = o[2 * i + 1] = src[i];
                    }
                } else {
                    // r picks the right-channel source: the second interleaved sample for stereo,
                    // the same sample for mono.
                    const int r = ch == 2 ? 1 : 0;
                    for (int64_t i = 0; i < m; ++i) {
                        o[2 * i] = toSample16(src[i * ch] * k.left);
                        o[2 * i + 1] = toSample16(src[i * ch + r] * k.right);
                    }
                }
            } else {
                const int r = ch == 2 ? 1 : 0;
                for (int64_t i = 0; i < m; ++i) {
                    // On a sloped segment the factors are recomputed for every frame.
                    const Factors k = factorsFor(c.gain, vol_.value(f + i), pan_.value(f + i));
                    o[2 * i] = toSample16(src[i * ch] * k.left);
                    o[2 * i + 1] = toSample16(src[i * ch + r] * k.right);
                }
            }
            src += m * ch;
            o += 2 * m;
            f += m;
        }
    }

    EditorEngine& engine_;
    const Track& track_;
    EnvelopeCursor vol_;
    EnvelopeCursor pan_;
    int64_t frame_;
    std::string sampleFor_;
    const SampleRecord* sample_ = nullptr;
};

// After this runs there is one empty track and a one-track envelope clipboard. The default writer
// reports success only when every byte was written.
EditorEngine::EditorEngine() {
    reset();
    envelopeClipboard_ = {Track{}};
    writer_ = [](sys::FileHandle h, const void* data, size_t n) { return sys::fileWrite(h, data, n) == int64_t(n); };
}

void EditorEngine::reset() {
    peaks_.clear();
    samples_.reset();
    tracks_ = {Track{}};
}

// On a cache miss the name is read as a file path and cached under that name. Failed reads are not
// cached, so they are retried on each call.
const SampleRecord* EditorEngine::findOrLoadSample(std::string_view name) {
    if (const SampleRecord* s = samples_.find(name)) return s;
    ClipReadResult r = readClipFile(name);
    if (!r.ok()) return nullptr;
    r.sample.name = std::string(name);
    return samples_.add(std::move(r.sample));
}

const PeakLevels* EditorEngine::peakLevels(std::string_view name) {
    const SampleRecord* s = findOrLoadSample(name);
    return s ? &peaks_.levelsFor(*s) : nullptr;
}

MinMax EditorEngine::sampleMinMax(const SampleRecord& sample, int channel, int64_t first, int64_t last) {
    MinMax m;
    peakMinMax(sample, peaks_.levelsFor(sample), channel, first, last, rawScanning_, m);
    return m;
}

// --- loading and saving ---

bool EditorEngine::load(std::string_view path) {
    // The new file is read first, so a failing read leaves the current document, clipboard and
    // undo history as they were.
    ClipReadResult r = readClipFile(path);
    if (!r.ok()) return false;
    // The clip clipboard outlives the document: its samples stay cached under names of
    // their own, so that neither a reset nor a new file of the same name changes them.
    std::vector<std::unique_ptr<SampleRecord>> kept;
    std::set<std::string> names;
    for (const Track& t : clipboard_)
        for (const Clip& c : t.clips)
            if (c.name != kSilenceMono && c.name != kSilenceStereo) names.insert(c.name);
    // Each clipboard sample is taken out of the cache and renamed with a running serial between
    // \x01 markers, and the clipboard clips are repointed to the new name. The sample then
    // survives the reset under a name no path can match.
    for (const std::string& n : names) {
        auto s = samples_.take(n);
        if (!s) continue;
        s->name = "\x01clipboard " + std::to_string(++clipboardSerial_) + "\x01" + n;
        for (Track& t : clipboard_)
            for (Clip& c : t.clips)
                if (c.name == n) c.name = s->name;
        kept.push_back(std::move(s));
    }
    // reset drops peaks, samples and tracks; only the renamed clipboard samples are put back.
    reset();
    for (auto& s : kept) samples_.add(std::move(*s));
    // The undo history is emptied, so undo never reaches into a previous document.
    ringCount_ = 0;
    ringHead_ = 0;
    lastWasUndo_ = false;
    undoAvailable_ = false;
    for (TrackList& slot : ring_) slot.clear();

    r.sample.name = std::string(path);
    const SampleRecord* s = samples_.add(std::move(r.sample));
    // An empty sample gives a document without clips and with zero totals.
    if (s->frames > 0) {
        Clip c;
        c.name = s->name;
        c.length = s->frames;
        c.recompute();
        tracks_[0].clips.push_back(std::move(c));
    }
    loaded_ = true;
    recomputeTotals();
    clearSelection();
    setCursor(0, true);
    if (view_) {
        view_->setRange({0, totals_.frames, totals_.frames, 0});
        view_->forceRender();
    }
    return true;
}

void EditorEngine::mixStereo(int64_t start, int64_t count, int16_t* out) {
    Mixer m(*this, start);
    m.mix(count, out);
}

bool EditorEngine::save(std::string_view path, bool whole) {
    // A partial save writes only the selected span and needs a track range; nothing is saved
    // before a load.
    if (!loaded_ || (!whole && !sel_.hasTrackRange())) return false;
    int64_t start = 0, length = totals_.frames;
    if (!whole) {
        start = barsToFrames(sel_.selStart);
        length = std::max<int64_t>(barsToFrames(sel_.selEnd) - start, 0);
    }
    const bool stereo = totals_.stereo;
    const uint64_t dataBytes = uint64_t(length) * (stereo ? 4 : 2);
    // Only stereo output carries a header, so only it is limited to the canonical header's data
    // size.
    if (stereo && dataBytes > wav::kMaxCanonicalData) return false;
    Mixer mixer(*this, start);
    return sys::atomicReplace(path, [&](sys::FileHandle h) {
        if (stereo) {
            const wav::CanonicalHeader head = wav::canonicalHeader(wav::pcmFormat(kRate, 2, 16), uint32_t(dataBytes));
            if (!writer_(h, head.data(), head.size())) return false;
        }
        std::array<int16_t, 2 * kMixBlockFrames> block;
        for (int64_t left = length; left > 0;) {
            const int64_t n = std::min(left, kMixBlockFrames);
            mixer.mix(n, block.data());
            if (!stereo)
                for (int64_t i = 0; i < n; ++i) block[size_t(i)] = int16_t((int(block[size_t(2 * i)]) + block[size_t(2 * i + 1)]) >> 1);
            if (!writer_(h, block.data(), size_t(n) * (stereo ? 4 : 2))) return false;
            left -= n;
        }
        return true;
    });
}

// --- model operations ---

void EditorEngine::recomputeTotals() {
    // The total spans from the earliest clip start to the latest end, not from zero: clips
    // covering 100..500 give 400 frames.
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (const Track& t : tracks_)
        for (const Clip& c : t.clips) {
            lo = std::min(lo, c.start);
            hi = std::max(hi, c.end());
        }
    totals_.frames = lo == INT64_MAX ? 0 : hi - lo;
    totals_.bars = framesToBars(totals_.frames);
    totals_.stereo = false;
    // The stereo flag follows only the sample of track 0's first clip.
    if (!tracks_.empty() && !tracks_[0].clips.empty())
        if (const SampleRecord* s = findOrLoadSample(tracks_[0].clips[0].name)) totals_.stereo = s->channels > 1;
}

void EditorEngine::clearSelection() {
    // lastTrack -1 below firstTrack 0 leaves selectedTracks with no track to visit.
    cursor_.position = sel_.selStart;
    sel_.firstTrack = 0;
    sel_.lastTrack = -1;
    sel_.rowFirst = -1;
}

void EditorEngine::setCursor(double position, bool visible) {
    cursor_.position = position;
    cursor_.visible = visible;
}

void EditorEngine::selectedTracks(const std::function<void(Track&)>& f) {
    const int first = std::max(sel_.firstTrack, 0);
    // The range is clamped to existing tracks, so a stale selection cannot index past the list.
    const int last = std::min(sel_.lastTrack, int(tracks_.size()) - 1);
    for (int t = first; t <= last; ++t) f(tracks_[size_t(t)]);
}

bool EditorEngine::markRange() {
    // Marks belong to the running operation: none from an earlier one (a copy) may be
    // deleted by this one.
    unmarkAll();
    const int64_t a = barsToFrames(sel_.selStart);
    const int64_t b = barsToFrames(sel_.selEnd);
    bool found = false;
    selectedTracks([&](Track& t) {
        // Splitting at both edges makes every flagged clip lie wholly inside [a, b).
        t.splitAt(a);
        t.splitAt(b);
        size_t i = 0;
        while (i < t.clips.size() && t.clips[i].start < a) ++i;
        // found means some clip starts at or after a, even one starting past b that receives no
        // mark.
        if (i < t.clips.size()) found = true;
        for (; i < t.clips.size() && t.clips[i].start < b; ++i) t.clips[i].flags |= kClipMarked;
    });
    return found;
}

void EditorEngine::deleteMarked() {
    for (Track& t : tracks_) std::erase_if(t.clips, [](const Clip& c) { return c.marked(); });
}

void EditorEngine::unmarkAll() {
    for (Track& t : tracks_)
        for (Clip& c : t.clips) c.flags &= ~kClipMarked;
}

void EditorEngine::copyMarkedToClipboard() {
    // Only track 0 is copied, and the clipboard track carries no envelopes. clipboardMinStart_ is
    // the earliest copied start, or 0 when nothing was marked.
    clipboard_ = {Track{}};
    clipboard_[0].envelopes.clear();
    clipboardMinStart_ = INT64_MAX;
    for (const Clip& c : tracks_[0].clips) {
        if (!c.marked()) continue;
        clipboard_[0].clips.push_back(c);
        clipboardMinStart_ = std::min(clipboardMinStart_, c.start);
    }
    if (clipboard_[0].clips.empty()) clipboardMinStart_ = 0;
}

int64_t EditorEngine::clipboardLength() const {
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (const Track& t : clipboard_)
        for (const Clip& c : t.clips) {
            lo = std::min(lo, c.start);
            hi = std::max(hi, c.end());
        }
    return lo == INT64_MAX ? 0 : hi - lo;
}

void EditorEngine::pasteClipboard(int64_t at, int firstTrack) {
    for (size_t i = 0; i < clipboard_.size(); ++i) {
        const size_t target = size_t(firstTrack) + i;
        if (firstTrack < 0 || target >= tracks_.size()) break;
        for (const Clip& src : clipboard_[i].clips) {
            Clip c = src;
            // Clips keep their spacing relative to the earliest copied start: a clip at 3000 with
            // a minimum of 2000, pasted at 10000, lands at 11000.
            c.start = src.start + at - clipboardMinStart_;
            c.flags = kClipMarked;
            c.recompute();
            tracks_[target].insertClip(std::move(c));
        }
    }
}

void EditorEngine::copyPoints() {
    envelopeClipboard_ = {Track{}};
    const Track& t = tracks_[0];
    for (size_t e = 0; e < t.envelopes.size() && e < envelopeClipboard_[0].envelopes.size(); ++e) {
        const auto& pts = t.envelopes[e].points;
        // Points from selStart to selEnd inclusive are stored relative to selStart; each
        // envelope's last point is never taken.
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            if (sel_.selStart <= pts[i].time && pts[i].time <= sel_.selEnd)
                envelopeClipboard_[0].envelopes[e].insert(float(pts[i].time - sel_.selStart), pts[i].value);
    }
}

void EditorEngine::pastePoints(double at) {
    Track& t = tracks_[0];
    for (size_t e = 0; e < t.envelopes.size() && e < envelopeClipboard_[0].envelopes.size(); ++e) {
        // Existing points inside the selection are removed first; pasting then skips the first and
        // last stored points.
        t.envelopes[e].removeAround(sel_.selStart, sel_.selEnd);
        const auto& pts = envelopeClipboard_[0].envelopes[e].points;
        for (size_t i = 1; i + 1 < pts.size(); ++i) t.envelopes[e].insert(float(at + pts[i].time), pts[i].value);
    }
}

// --- commands ---

Refusal EditorEngine::lengthGuard(std::string_view name) const {
    if (!sel_.hasTrackRange()) return Refusal::None;
    // All lengths are in frames. With a total of 60000 and a 15000-frame selection, a cut leaves
    // 45000, a trim keeps 15000, and a paste gives clipboard + 45000.
    const int64_t s = barsToFrames(sel_.selEnd - sel_.selStart);
    const int64_t total = totals_.frames;
    int64_t remaining = 0;
    if (name == "cut") remaining = total - s;
    else if (name == "trim") remaining = s;
    else remaining = clipboardLength() + total - s;
    if (name == "cut" && remaining == 0) return Refusal::NothingLeft;
    if (remaining < kMinEditFrames) return Refusal::TooShort;
    return Refusal::None;
}

void EditorEngine::pushRing() {
    // When the ring is full, the oldest slot at ringHead_ is overwritten and the head advances;
    // otherwise the state is appended after the newest. Clearing lastWasUndo_ makes the next undo
    // store the current tracks first.
    if (ringCount_ == kUndoSlots) {
        ring_[size_t(ringHead_)] = tracks_;
        ringHead_ = (ringHead_ + 1) % kUndoSlots;
    } else {
        ring_[size_t((ringHead_ + ringCount_) % kUndoSlots)] = tracks_;
        ++ringCount_;
    }
    lastWasUndo_ = false;
}

void EditorEngine::snapshot() {
    pushRing();
    // Only the newest selection, cursor and view are kept; the ring holds tracks alone.
    savedView_ = view_ ? view_->range() : ViewRange{};
    savedSel_ = sel_;
    savedCursor_ = cursor_.position;
    undoAvailable_ = true;
}

void EditorEngine::render() {
    if (view_) view_->forceRender();
}

Refusal EditorEngine::cut() {
    if (!hasDocument()) return Refusal::None;
    if (const Refusal r = lengthGuard("cut"); r != Refusal::None) return r;
    if (!markRange()) return Refusal::None;
    // The snapshot comes after marking but before any change, and the clipboard copy must precede
    // deleteMarked while the marks still exist.
    snapshot();
    copyMarkedToClipboard();
    copyPoints();
    deleteMarked();
    for (Envelope& e : tracks_[0].envelopes) e.removeAround(sel_.selStart, sel_.selEnd);
    const int64_t a = barsToFrames(sel_.selStart), b = barsToFrames(sel_.selEnd);
    // Later clips close the gap: with a 60000-frame file and a selection of 15000..30000, clips
    // from 30000 on move back to 15000.
    selectedTracks([&](Track& t) { t.shiftClips(b, a - b); });
    for (Envelope& e : tracks_[0].envelopes) e.shift(sel_.selEnd, -(sel_.selEnd - sel_.selStart));
    clearSelection();
    recomputeTotals();
    cursor_.visible = true;
    render();
    return Refusal::None;
}

void EditorEngine::copy() {
    if (!hasDocument()) return;
    if (!markRange()) return;
    copyMarkedToClipboard();
    copyPoints();
}

Refusal EditorEngine::paste() {
    if (!hasDocument()) return Refusal::None;
    const int64_t a = clipboardLength();
    if (a <= 0) return Refusal::None;
    // A selection that marks clips is replaced by the clipboard; otherwise the clipboard is
    // inserted at the cursor.
    if (markRange()) {
        if (const Refusal r = lengthGuard("paste"); r != Refusal::None) {
            // Marks are cleared on refusal, so no flagged clip outlives the command.
            unmarkAll();
            return r;
        }
        snapshot();
        deleteMarked();
        const int64_t f = barsToFrames(sel_.selStart), g = barsToFrames(sel_.selEnd);
        // h is the growth: a 15000-frame clipboard replacing 5000 frames moves later clips forward
        // by 10000.
        const int64_t h = a - (g - f);
        selectedTracks([&](Track& t) { t.shiftClips(g, h); });
        for (Envelope& e : tracks_[0].envelopes) e.shift(sel_.selEnd, framesToBars(h));
        pasteClipboard(f, sel_.firstTrack);
        pastePoints(sel_.selStart);
        recomputeTotals();
        sel_.selEnd = sel_.selStart + framesToBars(a);
        render();
    } else if (cursor_.position >= 0) {
        snapshot();
        const double at = cursor_.position;
        // The selection is set from the cursor to the end only so that markRange splits the track
        // at the cursor. Its marks are cleared at once, and nothing is pasted when no clip starts
        // at or after the cursor.
        sel_.selStart = at;
        sel_.selEnd = totals_.bars;
        sel_.firstTrack = sel_.lastTrack = 0;
        const int64_t e = barsToFrames(at);
        if (markRange()) {
            unmarkAll();
            tracks_[0].shiftClips(e, a);
            for (Envelope& env : tracks_[0].envelopes) env.shift(at, framesToBars(a));
            pasteClipboard(e, 0);
            recomputeTotals();
            sel_.selEnd = at + framesToBars(a);
            sel_.rowFirst = 0;
            pastePoints(at);
            cursor_.visible = false;
            render();
        }
    }
    unmarkAll();
    cursor_.lastDrawn = -1;
    return Refusal::None;
}

Refusal EditorEngine::trim() {
    // Trimming keeps only the selection: points outside it go and the rest shift left by s0 bars.
    if (!hasDocument()) return Refusal::None;
    if (const Refusal r = lengthGuard("trim"); r != Refusal::None) return r;
    if (!sel_.hasTrackRange()) return Refusal::None;
    snapshot();
    const double s0 = sel_.selStart, s1 = sel_.selEnd, oldTotal = totals_.bars;
    for (Envelope& e : tracks_[0].envelopes) {
        e.removeAround(0, s0);
        e.removeAround(s1, oldTotal + 1);
        e.shift(s0, -s0);
    }
    // The selection is restored after the two mark-and-delete passes, so the shift uses the
    // original track range.
    const Selection saved = sel_;
    sel_.selStart = 0;
    sel_.selEnd = s0;
    markRange();
    deleteMarked();
    sel_.selStart = s1;
    sel_.selEnd = oldTotal;
    markRange();
    deleteMarked();
    sel_ = saved;
    const int64_t shift = -barsToFrames(s0);
    // A from-frame of INT64_MIN shifts every remaining clip left by the trimmed head.
    selectedTracks([&](Track& t) { t.shiftClips(INT64_MIN, shift); });
    clearSelection();
    cursor_.position = 0;
    recomputeTotals();
    if (view_) view_->setRange({0, totals_.frames, totals_.frames, 0});
    render();
    return Refusal::None;
}

void EditorEngine::insertSilence() {
    if (!hasDocument()) return;
    // markRange serves here only to split the track at both edges; its marks are cleared after the
    // silence is placed.
    if (!markRange()) return;
    snapshot();
    const int64_t a = barsToFrames(sel_.selStart), b = barsToFrames(sel_.selEnd);
    selectedTracks([&](Track& t) { t.shiftClips(a, b - a); });
    for (Envelope& e : tracks_[0].envelopes) e.shift(sel_.selStart, sel_.selEnd - sel_.selStart);
    const std::string name(totals_.stereo ? kSilenceStereo : kSilenceMono);
    selectedTracks([&](Track& t) {
        // The gap is filled with silence clips of at most kSilenceFrames each, so a gap of 2.5
        // times that gets three clips, the last one half long.
        for (int64_t at = a; at < b; at += kSilenceFrames) {
            Clip c;
            c.name = name;
            c.start = at;
            c.length = std::min(kSilenceFrames, b - at);
            c.recompute();
            t.insertClip(std::move(c));
        }
    });
    unmarkAll();
    recomputeTotals();
    render();
}

void EditorEngine::normalize() {
    if (!hasDocument()) return;
    if (!markRange()) return;
    snapshot();
    // 100000 is a sentinel: if no marked clip has a nonzero level, the gains stay untouched.
    double common = 100000;
    selectedTracks([&](Track& t) {
        for (const Clip& c : t.clips) {
            if (!c.marked()) continue;
            const SampleRecord* s = findOrLoadSample(c.name);
            if (s == nullptr) continue;
            // This is the span of sample frames the clip plays, from its offset to the frames left
            // before rest.
            const int64_t first = c.offset, last = s->frames - c.rest - 1;
            if (first > last) continue;
            int m = 0;
            for (int ch = 0; ch < s->channels; ++ch) {
                const MinMax mm = sampleMinMax(*s, ch, first, last);
                if (mm.min > mm.max) continue;
                m = std::max({m, std::abs(int(mm.min)), std::abs(int(mm.max))});
            }
            // The smallest full-scale factor wins, so the loudest clip reaches 32767 and the
            // others keep their relative levels. Peaks of 16000 at gain 1 and 8000 at gain 2 both
            // give 16000, and both gains are multiplied by about 2.048.
            const double level = double(m) * c.gain;
            if (level > 0) common = std::min(common, 32767.0 / level);
        }
    });
    if (common < 100000)
        selectedTracks([&](Track& t) {
            for (Clip& c : t.clips)
                if (c.marked()) c.gain = float(c.gain * common);
        });
    unmarkAll();
    render();
}

std::optional<EditorEngine::Levels> EditorEngine::beginLevelEdit(int64_t minFrames) {
    if (!hasDocument()) return std::nullopt;
    // This needs a selection of at least minFrames. The volume just outside each edge is read
    // before the points inside are removed.
    const int64_t b = barsToFrames(sel_.selEnd - sel_.selStart);
    if (!sel_.exists() || b < minFrames) return std::nullopt;
    snapshot();
    const double e = edgeBars();
    Envelope& vol = tracks_[0].envelopes[kVolume];
    const Levels l{vol.valueAt(sel_.selStart - e), vol.valueAt(sel_.selEnd + e)};
    tracks_[0].activeEnvelope = kVolume;
    vol.removeAround(sel_.selStart, sel_.selEnd);
    return l;
}

void EditorEngine::fade(int32_t curveType, bool in) {
    const auto l = beginLevelEdit(kMinFadeFrames);
    if (!l) return;
    const double e = edgeBars();
    Envelope& vol = tracks_[0].envelopes[kVolume];
    // Linear fades use two points and the curves use ten; curve 1 is quadratic, curve 2 is the
    // inverted quadratic, and any other type leaves every point at 0.
    const int n = curveType == 0 ? 2 : 10;
    const double level = in ? l->after : l->before;
    for (int i = 0; i < n; ++i) {
        double g = double(i) / (n - 1);
        const double time = sel_.selStart + g * (sel_.selEnd - sel_.selStart);
        if (!in) g = 1 - g;
        double v = 0;
        if (curveType == 0) v = g * level;
        else if (curveType == 1) v = g * g * level;
        else if (curveType == 2) v = (1 - (1 - g) * (1 - g)) * level;
        vol.insert(float(time), float(v));
    }
    // The extra point half an edge outside the selection holds the outside level up to the fade.
    if (in) vol.insert(float(sel_.selStart - e / 2), l->before);
    else vol.insert(float(sel_.selEnd + e / 2), l->after);
    render();
}

void EditorEngine::fadeIn(int32_t curveType) { fade(curveType, true); }
void EditorEngine::fadeOut(int32_t curveType) { fade(curveType, false); }

void EditorEngine::setSilencePerFX() {
    const auto l = beginLevelEdit(kMinSilenceFrames);
    if (!l) return;
    const double e = edgeBars();
    Envelope& vol = tracks_[0].envelopes[kVolume];
    // Zero at both edges silences the span; the outer points restore the surrounding levels.
    vol.insert(float(sel_.selStart), 0);
    vol.insert(float(sel_.selEnd), 0);
    vol.insert(float(sel_.selStart - e / 2), l->before);
    vol.insert(float(sel_.selEnd + e / 2), l->after);
    render();
}

void EditorEngine::undo() {
    if (!undoAvailable_) return;
    // The first undo after an edit stores the current tracks past the count. The count then drops
    // to the last snapshot. With one snapshot, the post-edit state goes to slot 1, the count
    // returns to 1, and slot 0 is restored with the count at 0.
    if (!lastWasUndo_) {
        pushRing();
        --ringCount_;
    }
    if (ringCount_ > 0) {
        --ringCount_;
        tracks_ = ring_[size_t((ringHead_ + ringCount_) % kUndoSlots)];
    }
    lastWasUndo_ = true;
    unmarkAll();
    recomputeTotals();
    sel_ = savedSel_;
    cursor_.position = savedCursor_;
    // The cursor shows only when the restored selection is empty; undoAvailable_ then blocks a
    // second undo until the next snapshot.
    cursor_.visible = !sel_.exists();
    if (view_) view_->setRange(savedView_);
    render();
    undoAvailable_ = false;
}

}  // namespace yx::editor
