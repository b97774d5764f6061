// The edit commands and the undo ring, on documents loaded from ramp files.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "editorctrl/engine/tests/editor_test_support.h"

namespace yx::editor::testing {
namespace {

// One run of consecutive sample frames (adjacent clips that continue each other merged).
struct Piece {
    // start is the timeline frame, offset the frame within the source sample, length the frame
    // count; silence is set for clips whose name begins "silence_".
    int64_t start, offset, length;
    bool silence;
    friend bool operator==(const Piece&, const Piece&) = default;
};
std::ostream& operator<<(std::ostream& o, const Piece& p) {
    return o << "{" << p.start << ", " << p.offset << ", " << p.length << (p.silence ? ", silence}" : "}");
}

// Walks the track's clips in order and folds a clip into the previous piece only when it continues
// it: same name, starts where the previous ends, its source offset follows on and its gain
// matches. A silence clip is never folded, so each inserted silence clip stays its own piece.
std::vector<Piece> piecesOf(const Track& t) {
    std::vector<Piece> out;
    const Clip* prev = nullptr;
    for (const Clip& c : t.clips) {
        const bool silence = c.name.starts_with("silence_");
        if (prev && !silence && prev->name == c.name && prev->end() == c.start && prev->offset + prev->length == c.offset &&
            prev->gain == c.gain) {
            out.back().length += c.length;
        } else {
            out.push_back({c.start, c.offset, c.length, silence});
        }
        // prev moves on even after a fold, so a chain of three continuing clips collapses into one
        // piece.
        prev = &c;
    }
    return out;
}

// The document's frames as mono samples (left of the mixdown).
std::vector<int16_t> mixed(EditorEngine& e) {
    // mixStereo writes interleaved left/right pairs, two samples per frame; the loop below keeps
    // the even (left) entries.
    std::vector<int16_t> st(size_t(e.totals().frames) * 2);
    e.mixStereo(0, e.totals().frames, st.data());
    std::vector<int16_t> mono(st.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = st[2 * i];
    return mono;
}

using EditorCommands = EditorFixture;

// Each case starts from a fresh engine holding a 1000-frame ramp and runs one command. It then
// checks the refusal, the resulting pieces, the total and that no clip stays marked. A cut that
// would leave 0 frames answers NothingLeft, one leaving 10 answers TooShort, and one leaving 20 is
// accepted. A trim needs at least 20 selected frames (19 is refused). A refused command leaves the
// document whole.
TEST_F(EditorCommands, ClipEditsGiveTheirPiecesTotalsAndRefusals) {
    // Bar position of frame 1000, the end of the loaded ramp.
    const double endBars = framesToBars(1000);
    struct Case {
        const char* what;
        std::function<Refusal()> run;
        std::vector<Piece> pieces;
        int64_t total;
        Refusal refusal;
    };
    // Fills the clipboard with frames [a, b), so the paste or trim that follows has known content.
    auto copyThen = [this](int64_t a, int64_t b) {
        select(a, b);
        engine.copy();
    };
    // Drops the selection and shows the cursor, so paste inserts at the cursor instead of
    // replacing a selection.
    auto atCursor = [this](double bars) {
        engine.clearSelection();
        engine.setCursor(bars, true);
        return engine.paste();
    };
    // The untouched document: one piece of 1000 frames from source offset 0, expected whenever a
    // command is refused or changes nothing.
    const std::vector<Piece> whole{{0, 0, 1000, false}};
    // Worked cases: cutting [100, 300) leaves source 0..99 at 0 and source 300..999 at timeline
    // 100 (700 frames), 800 in all. 100000 frames of silence arrive as clips of 44100, 44100 and
    // 11800, and the ramp resumes at 100500 with offset 500. Pasting 100 frames over 150 gives
    // 950. A paste at or beyond the end, or with an empty clipboard, changes nothing.
    const Case cases[] = {
        {"cut of everything", [&] { select(0, 1000); return engine.cut(); }, whole, 1000, Refusal::NothingLeft},
        {"cut of all but 10", [&] { select(0, 990); return engine.cut(); }, whole, 1000, Refusal::TooShort},
        {"cut of all but 20", [&] { select(0, 980); return engine.cut(); }, {{0, 980, 20, false}}, 20, Refusal::None},
        {"cut in the middle", [&] { select(100, 300); return engine.cut(); },
         {{0, 0, 100, false}, {100, 300, 700, false}}, 800, Refusal::None},
        {"cut without a track", [&] { select(100, 300); engine.clearSelection(); return engine.cut(); }, whole, 1000,
         Refusal::None},
        {"trim of 19", [&] { select(100, 119); return engine.trim(); }, whole, 1000, Refusal::TooShort},
        {"trim of 20", [&] { select(100, 120); return engine.trim(); }, {{0, 100, 20, false}}, 20, Refusal::None},
        {"trim after a copy", [&] { copyThen(100, 300); return engine.trim(); }, {{0, 100, 200, false}}, 200,
         Refusal::None},
        {"insert 100000 frames of silence",
         [&] { select(500, 100500); engine.insertSilence(); return Refusal::None; },
         {{0, 0, 500, false}, {500, 0, 44100, true}, {44600, 0, 44100, true}, {88700, 0, 11800, true},
          {100500, 500, 500, false}},
         101000, Refusal::None},
        {"paste over a selection", [&] { copyThen(100, 200); select(500, 650); return engine.paste(); },
         {{0, 0, 500, false}, {500, 100, 100, false}, {600, 650, 350, false}}, 950, Refusal::None},
        {"paste that leaves too little", [&] { copyThen(0, 10); select(0, 1000); return engine.paste(); }, whole, 1000,
         Refusal::TooShort},
        {"paste at the cursor", [&] { copyThen(100, 200); return atCursor(framesToBars(400)); },
         {{0, 0, 400, false}, {400, 100, 100, false}, {500, 400, 600, false}}, 1100, Refusal::None},
        {"paste at the end", [&] { copyThen(100, 200); return atCursor(endBars); }, whole, 1000, Refusal::None},
        {"paste beyond the end", [&] { copyThen(100, 200); return atCursor(endBars + 1); }, whole, 1000, Refusal::None},
        {"paste with an empty clipboard", [&] { return atCursor(0); }, whole, 1000, Refusal::None},
    };
    // A fresh engine per case keeps the clipboard, undo ring and selection from leaking between
    // cases.
    for (const Case& c : cases) {
        freshEngine();
        loadMono(ramp(1000));
        EXPECT_EQ(c.run(), c.refusal) << c.what;
        EXPECT_EQ(piecesOf(engine.tracks()[0]), c.pieces) << c.what;
        EXPECT_EQ(engine.totals().frames, c.total) << c.what;
        // Clips marked while a command runs must be unmarked afterwards, whether it succeeded or
        // was refused.
        for (const Clip& k : engine.tracks()[0].clips) EXPECT_FALSE(k.marked()) << c.what;
    }
}

// A cut clears the selection and leaves a visible cursor at the cut start. A paste, over a
// selection or at the cursor, selects exactly the pasted frames and hides the cursor.
TEST_F(EditorCommands, PasteSelectsWhatItPastedAndCutClearsTheSelection) {
    loadMono(ramp(1000));
    select(100, 200);
    ASSERT_EQ(engine.cut(), Refusal::None);
    EXPECT_FALSE(engine.selection().exists());
    // The cursor lands where the removed range began, frame 100.
    EXPECT_DOUBLE_EQ(engine.cursor().position, framesToBars(100));
    EXPECT_TRUE(engine.cursor().visible);
    select(300, 310);
    ASSERT_EQ(engine.paste(), Refusal::None);
    EXPECT_DOUBLE_EQ(engine.selection().selStart, framesToBars(300));
    // The 100-frame clipboard replaced a 10-frame selection, so the selection now ends at 300 +
    // 100 = 400.
    EXPECT_EQ(barsToFrames(engine.selection().selEnd), 400);

    engine.clearSelection();
    engine.setCursor(framesToBars(50), true);
    ASSERT_EQ(engine.paste(), Refusal::None);
    EXPECT_EQ(barsToFrames(engine.selection().selStart), 50);
    EXPECT_EQ(barsToFrames(engine.selection().selEnd), 150);
    EXPECT_EQ(engine.selection().rowFirst, 0);
    EXPECT_FALSE(engine.cursor().visible);
}

// Builds the envelope the test expects: the sentinel before, n curve points spread evenly over [s,
// e], one anchor outside the fade, and the sentinel after, all sorted by time.
std::vector<EnvelopePoint> expectedFade(bool in, int type, double s, double e, float before, float after) {
    const double edge = edgeBars();
    std::vector<EnvelopePoint> p{{kSentinelBefore, kDefaultVolume}};
    // A linear fade needs only its two end points; every other type is sampled at 10.
    const int n = type == 0 ? 2 : 10;
    for (int i = 0; i < n; ++i) {
        const double x = double(i) / (n - 1);
        const double g = in ? x : 1 - x;
        const double level = in ? after : before;
        // Type 0 is g, type 1 is g², type 2 is 1 - (1 - g)²; any other type (7 below) is expected
        // to write zeros. Example: type 1 fade in, i = 3 of 10, x = 1/3, value = level / 9.
        const double v = type == 0 ? g * level : type == 1 ? g * g * level : type == 2 ? (1 - (1 - g) * (1 - g)) * level : 0;
        p.push_back({float(s + x * (e - s)), float(v)});
    }
    // The anchor holds the level before a fade in (or after a fade out) up to half an edge from
    // the ramp.
    p.push_back(in ? EnvelopePoint{float(s - edge / 2), before} : EnvelopePoint{float(e + edge / 2), after});
    p.push_back({kSentinelAfter, kDefaultVolume});
    // Sorting by time puts the anchor beside the end of the ramp it belongs to.
    std::stable_sort(p.begin(), p.end(), [](auto& a, auto& b) { return a.time < b.time; });
    return p;
}

// The selection 75600..151200 is expected at bars 1.0 to 2.0, so one bar is 75600 frames here.
TEST_F(EditorCommands, FadesWriteTheirCurveIntoTheVolumeEnvelope) {
    loadMono(ramp(3 * 75600));
    for (bool in : {true, false}) {
        for (int type : {0, 1, 2, 7}) {
            // Resetting the volume envelope keeps one case's points from adding to the next.
            engine.tracks()[0].envelopes[kVolume] = Envelope::withDefault(kDefaultVolume);
            // Pan is made active so the test can show a fade switches to volume and leaves pan at
            // its default.
            engine.tracks()[0].activeEnvelope = kPan;
            select(75600, 151200);
            in ? engine.fadeIn(type) : engine.fadeOut(type);
            const auto want = expectedFade(in, type, 1.0, 2.0, kDefaultVolume, kDefaultVolume);
            const auto& got = engine.tracks()[0].envelopes[kVolume].points;
            ASSERT_EQ(got.size(), want.size()) << in << type;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_FLOAT_EQ(got[i].time, want[i].time) << in << type << " point " << i;
                EXPECT_NEAR(got[i].value, want[i].value, 1e-6) << in << type << " point " << i;
            }
            EXPECT_EQ(engine.tracks()[0].activeEnvelope, kVolume);
            EXPECT_EQ(engine.tracks()[0].envelopes[kPan], Envelope::withDefault(kDefaultPan));
        }
    }
    // The spelled-out case: a linear fade in is 0.66 from 2.5 frames before the start, 0 at
    // the start and 0.66 again at the end.
    engine.tracks()[0].envelopes[kVolume] = Envelope::withDefault(kDefaultVolume);
    select(75600, 151200);
    engine.fadeIn(0);
    const Envelope& v = engine.tracks()[0].envelopes[kVolume];
    // The time goes through float because envelope points store float times, so valueAt lands
    // exactly on the stored anchor.
    EXPECT_FLOAT_EQ(v.valueAt(double(float(1.0 - framesToBars(5) / 2))), kDefaultVolume);
    EXPECT_FLOAT_EQ(v.valueAt(1.0), 0.0f);
    EXPECT_FLOAT_EQ(v.valueAt(2.0), kDefaultVolume);
    // Bar 0.5 lies before the anchor, where the default level still holds.
    EXPECT_FLOAT_EQ(v.valueAt(0.5), kDefaultVolume);
}

// A fade over 19 frames and silence over 4 are ignored and record no undo. Silence over 5 frames
// is accepted, and a fade over 20 frames is accepted.
TEST_F(EditorCommands, FadesAndSilenceNeedTheirMinimumLength) {
    loadMono(ramp(5000));
    const double e = edgeBars();
    select(1000, 1019);
    engine.fadeIn(1);
    engine.fadeOut(1);
    select(1000, 1004);
    engine.setSilencePerFX();
    EXPECT_FALSE(engine.undoAvailable());
    // Only the two sentinels remain, so none of the short commands wrote a point.
    EXPECT_EQ(engine.tracks()[0].envelopes[kVolume].points.size(), 2u);

    select(1000, 1005);
    engine.setSilencePerFX();
    EXPECT_TRUE(engine.undoAvailable());
    const double s = framesToBars(1000), t = framesToBars(1005);
    const std::vector<EnvelopePoint> want{{kSentinelBefore, kDefaultVolume}, {float(s - e / 2), kDefaultVolume},
                                          {float(s), 0.0f},                 {float(t), 0.0f},
                                          {float(t + e / 2), kDefaultVolume}, {kSentinelAfter, kDefaultVolume}};
    // Silence is a flat 0 from start to end, with full-level anchors half an edge outside it.
    EXPECT_EQ(engine.tracks()[0].envelopes[kVolume].points, want);
    select(2000, 2020);
    engine.fadeOut(1);
    // The type-1 fade out adds 10 curve points plus its one anchor.
    EXPECT_EQ(engine.tracks()[0].envelopes[kVolume].points.size(), want.size() + 11);
}

// The expected gain is gain × 32767 / (peak × gain). With gain 0.5 and peak 16384 that is 0.5 ×
// 32767 / 8192, about 2, which lifts the raw peak to 32767. An all-zero document and a gain of 0
// are left as they are. A selection ending mid-clip scales only the part inside it.
TEST_F(EditorCommands, NormalizeScalesMarkedClipsToTheLoudestPeak) {
    struct Case {
        const char* what;
        std::vector<int16_t> samples;
        int64_t a, b;
        float gain;
        float wantFirst, wantSecond;  // gain of the clip at frame a and of the clip after b
    };
    // Level 100 everywhere except 8192 at frame 300 and 16384 at 700, so the first half's peak
    // differs from the whole's.
    std::vector<int16_t> peaks(1000, 100);
    peaks[300] = 8192;
    peaks[700] = 16384;
    std::vector<int16_t> low(1000, 100);
    // The most negative sample, whose magnitude 32768 is one above the largest positive int16.
    low[10] = -32768;
    const Case cases[] = {
        {"peak 16384", peaks, 0, 1000, 1.0f, float(32767.0 / 16384), float(32767.0 / 16384)},
        {"only the first half", peaks, 0, 500, 1.0f, float(32767.0 / 8192), 1.0f},
        {"gain counts", peaks, 0, 1000, 0.5f, float(0.5 * (32767.0 / 8192)), float(0.5 * (32767.0 / 8192))},
        {"silence", std::vector<int16_t>(1000, 0), 0, 1000, 1.0f, 1.0f, 1.0f},
        {"-32768 has magnitude 32768", low, 0, 1000, 1.0f, float(32767.0 / 32768), float(32767.0 / 32768)},
        {"gain 0 is skipped", peaks, 0, 1000, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        freshEngine();
        loadMono(c.samples);
        engine.tracks()[0].clips[0].gain = c.gain;
        select(c.a, c.b);
        engine.normalize();
        const auto& clips = engine.tracks()[0].clips;
        // clipAt yields, through *, the index of the clip covering the given frame.
        EXPECT_FLOAT_EQ(clips[*engine.tracks()[0].clipAt(c.a)].gain, c.wantFirst) << c.what;
        // With b at 1000 there is no clip after the selection to check.
        if (c.b < 1000) {
            EXPECT_FLOAT_EQ(clips[*engine.tracks()[0].clipAt(c.b)].gain, c.wantSecond) << c.what;
        }
        for (const Clip& k : clips) EXPECT_FALSE(k.marked()) << c.what;
    }
}

// The cut [75590, 151210) covers all 11 fade points, including the anchor 2.5 frames before bar 1.
// The envelope clipboard holds them plus two sentinels, 13 in all. Pasting puts the 11 between the
// track's own sentinels, so the track again holds 13, not 15.
TEST_F(EditorCommands, EnvelopePointsMoveWithCutsAndPastesWithoutTheSentinels) {
    loadMono(ramp(4 * 75600));
    select(75600, 151200);
    engine.fadeIn(1);  // 11 points within and around bar 1..2
    select(75600 - 10, 151200 + 10);
    ASSERT_EQ(engine.cut(), Refusal::None);
    const auto& clip = engine.envelopeClipboard()[0].envelopes[kVolume].points;
    EXPECT_EQ(clip.size(), 2u + 11u);
    EXPECT_EQ(engine.tracks()[0].envelopes[kVolume], Envelope::withDefault(kDefaultVolume));
    engine.clearSelection();
    engine.setCursor(framesToBars(1000), true);
    ASSERT_EQ(engine.paste(), Refusal::None);
    const auto& pts = engine.tracks()[0].envelopes[kVolume].points;
    ASSERT_EQ(pts.size(), 2u + 11u);
    EXPECT_EQ(pts.front(), (EnvelopePoint{kSentinelBefore, kDefaultVolume}));
    EXPECT_EQ(pts.back(), (EnvelopePoint{kSentinelAfter, kDefaultVolume}));
    // The anchor was 10 frames minus half an edge into the cut range, so it lands at 1000 + 10
    // frames minus half an edge.
    EXPECT_NEAR(pts[1].time, framesToBars(1000) + framesToBars(10) - edgeBars() / 2, 1e-6);
    // The first ramp point, the fade's start, is 0.
    EXPECT_FLOAT_EQ(pts[2].value, 0.0f);
}

// A copy records no undo. An undo brings back the tracks, the selection (with the cursor hidden)
// and the view range from before the last edit, and only once.
TEST_F(EditorCommands, UndoRestoresTheStateBeforeTheLastEditOnce) {
    loadMono(ramp(2000));
    const TrackList loadedState = engine.tracks();
    select(100, 200);
    engine.copy();
    engine.undo();  // nothing to undo after a copy
    EXPECT_EQ(piecesOf(engine.tracks()[0]), piecesOf(loadedState[0]));
    EXPECT_FALSE(engine.undoAvailable());

    // The range is set before the cuts and changed afterwards, showing that undo restores the
    // range saved with the edit, not the one current at undo time.
    view.current = {10, 500, 2000, 12.5f};
    select(100, 200);
    ASSERT_EQ(engine.cut(), Refusal::None);
    const TrackList afterFirst = engine.tracks();
    // Captures the selection as it stood for the second cut, for comparison after undo.
    const Selection selBefore = [&] {
        select(300, 400);
        return engine.selection();
    }();
    ASSERT_EQ(engine.cut(), Refusal::None);
    view.current = {0, 1, 1, 0};
    engine.undo();
    EXPECT_EQ(piecesOf(engine.tracks()[0]), piecesOf(afterFirst[0]));
    EXPECT_EQ(engine.selection(), selBefore);
    EXPECT_FALSE(engine.cursor().visible);
    EXPECT_EQ(view.current, (ViewRange{10, 500, 2000, 12.5f}));
    // 2000 minus the first cut's 100 frames.
    EXPECT_EQ(engine.totals().frames, 1900);
    engine.undo();  // a second undo without an edit in between does nothing
    EXPECT_EQ(piecesOf(engine.tracks()[0]), piecesOf(afterFirst[0]));
}

// Fourteen 10-frame cuts fill the ring to kUndoSlots. One undo restores the state before the 14th
// cut: 2000 - 13 × 10 = 1870 frames.
TEST_F(EditorCommands, UndoAfterFourteenEditsUndoesTheLastOne) {
    loadMono(ramp(2000));
    TrackList before;
    for (int i = 0; i < 14; ++i) {
        // Holds the tracks just before each cut, so after the loop it is the state before the last
        // one.
        before = engine.tracks();
        // Cut i removes 10 frames from frame 10 × i of the already shortened document.
        select(10 * i, 10 * i + 10);
        ASSERT_EQ(engine.cut(), Refusal::None) << i;
    }
    EXPECT_EQ(engine.undoCount(), kUndoSlots);
    engine.undo();
    EXPECT_EQ(piecesOf(engine.tracks()[0]), piecesOf(before[0]));
    EXPECT_EQ(engine.totals().frames, 2000 - 130);
}

// A missing file or a 3-byte file fails to load and keeps both the document and the undo ring. A
// successful load empties the ring, after which undo changes nothing.
TEST_F(EditorCommands, LoadsEmptyTheUndoRingFailedLoadsKeepIt) {
    loadMono(ramp(2000));
    const TrackList loadedState = engine.tracks();
    select(100, 200);
    ASSERT_EQ(engine.cut(), Refusal::None);
    EXPECT_FALSE(engine.load(path("missing.raw")));
    root_.writeNative("docs/short.raw", "abc");
    EXPECT_FALSE(engine.load(path("short.raw")));
    EXPECT_TRUE(engine.loaded());
    EXPECT_TRUE(engine.undoAvailable());
    engine.undo();
    EXPECT_EQ(piecesOf(engine.tracks()[0]), piecesOf(loadedState[0]));

    select(100, 200);
    ASSERT_EQ(engine.cut(), Refusal::None);
    // 500 mono frames starting at value 7, loaded under another name.
    loadBytes(bytesOf(ramp(500, 1, 7)), "other.raw");
    EXPECT_FALSE(engine.undoAvailable());
    EXPECT_EQ(engine.undoCount(), 0);
    const TrackList reloaded = engine.tracks();
    engine.undo();
    EXPECT_EQ(engine.tracks(), reloaded);
    EXPECT_EQ(engine.totals().frames, 500);
}

// After the same path is reloaded with new content, the pasted frames still hold the first ramp's
// 100..199 while the rest reads the new constant 5. That gives 1100 frames.
TEST_F(EditorCommands, TheClipboardKeepsItsSoundAcrossALoadOfTheSameName) {
    const auto first = ramp(1000);
    loadMono(first);
    select(100, 200);
    engine.copy();
    // loadMono always writes doc.raw, the file the copied clip was named after.
    loadMono(std::vector<int16_t>(1000, 5));  // the same file name, new content
    engine.setCursor(0, true);
    ASSERT_EQ(engine.paste(), Refusal::None);
    const auto got = mixed(engine);
    ASSERT_EQ(got.size(), 1100u);
    EXPECT_EQ(std::vector<int16_t>(got.begin(), got.begin() + 100), std::vector<int16_t>(first.begin() + 100, first.begin() + 200));
    EXPECT_EQ(got[100], 5);
}

// A WAV with no data loads as zero frames and no clips. Every command then answers None or does
// nothing, no undo appears, and a save writes an empty file.
TEST_F(EditorCommands, AnEmptyDocumentIgnoresEveryCommand) {
    loadBytes(wavOf({}, 2), "empty.wav");
    EXPECT_EQ(engine.totals().frames, 0);
    EXPECT_TRUE(engine.tracks()[0].clips.empty());
    select(0, 100);
    EXPECT_EQ(engine.cut(), Refusal::None);
    engine.copy();
    EXPECT_EQ(engine.paste(), Refusal::None);
    EXPECT_EQ(engine.trim(), Refusal::None);
    engine.insertSilence();
    engine.normalize();
    engine.fadeIn(1);
    engine.fadeOut(1);
    engine.setSilencePerFX();
    engine.undo();
    EXPECT_TRUE(engine.tracks()[0].clips.empty());
    EXPECT_EQ(engine.tracks()[0].envelopes[kVolume], Envelope::withDefault(kDefaultVolume));
    EXPECT_FALSE(engine.undoAvailable());
    EXPECT_EQ(saved(), "");
}

// Random cuts, copies, pastes, silences and trims on a ramp mix down to the same frames
// as the same edits done on a plain vector of samples.
TEST_F(EditorCommands, EditsMixDownToTheSourceRangesTheyName) {
    // For each seed, 40 random edits run on the engine and on a plain vector. After every step the
    // refusal, the total and the mixdown must agree; at the end the saved document and a saved
    // selection must agree.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        freshEngine();
        // The base depends on the seed, so each run has its own values; all 6000 stay distinct,
        // since the ramp wraps only after 30000.
        std::vector<int16_t> ref = ramp(6000, 1, int(seed) * 100 - 20000);
        loadMono(ref);
        std::vector<int16_t> clip;
        std::mt19937 rng(seed);
        for (int step = 0; step < 40; ++step) {
            const int64_t len = int64_t(ref.size());
            // a is in [0, len) and b in (a, a + min(len - a, 3000)]. The selection is 1 to 3000
            // frames and never passes the end.
            const int64_t a = int64_t(rng() % uint64_t(len));
            const int64_t b = a + 1 + int64_t(rng() % uint64_t(std::min<int64_t>(len - a, 3000)));
            const int op = int(rng() % 6);
            select(a, b);
            Refusal want = Refusal::None, got = Refusal::None;
            switch (op) {
            case 0:  // cut
                // A refused cut is expected to leave both the reference and the clipboard
                // untouched.
                want = len - (b - a) == 0 ? Refusal::NothingLeft : len - (b - a) < 20 ? Refusal::TooShort : Refusal::None;
                if (want == Refusal::None) {
                    clip.assign(ref.begin() + a, ref.begin() + b);
                    ref.erase(ref.begin() + a, ref.begin() + b);
                }
                got = engine.cut();
                break;
            case 1:  // copy
                clip.assign(ref.begin() + a, ref.begin() + b);
                engine.copy();
                break;
            case 2:  // paste over the selection
                // With an empty clipboard the paste is expected to answer None and change nothing;
                // otherwise a result under 20 frames is TooShort.
                if (!clip.empty()) {
                    want = int64_t(clip.size()) + len - (b - a) < 20 ? Refusal::TooShort : Refusal::None;
                    if (want == Refusal::None) {
                        ref.erase(ref.begin() + a, ref.begin() + b);
                        ref.insert(ref.begin() + a, clip.begin(), clip.end());
                    }
                }
                got = engine.paste();
                break;
            case 3:  // paste at the cursor
                engine.clearSelection();
                engine.setCursor(framesToBars(a), true);
                // No refusal is modelled for a paste at the cursor; an empty clipboard inserts
                // nothing.
                ref.insert(ref.begin() + a, clip.begin(), clip.end());
                got = engine.paste();
                break;
            case 4:
                // b - a zero frames go in at a, ahead of the selected frames.
                ref.insert(ref.begin() + a, size_t(b - a), int16_t(0));
                engine.insertSilence();
                break;
            case 5:
                want = b - a < 20 ? Refusal::TooShort : Refusal::None;
                // The trim keeps only [a, b) and needs at least 20 frames.
                if (want == Refusal::None) ref = std::vector<int16_t>(ref.begin() + a, ref.begin() + b);
                got = engine.trim();
                break;
            }
            ASSERT_EQ(got, want) << "seed " << seed << " step " << step << " op " << op;
            ASSERT_EQ(engine.totals().frames, int64_t(ref.size())) << "seed " << seed << " step " << step << " op " << op;
            ASSERT_EQ(mixed(engine), ref) << "seed " << seed << " step " << step << " op " << op;
        }
        // A mono document saves as raw samples, so the file must match the reference sample for
        // sample.
        EXPECT_EQ(samplesOf(saved()), ref) << seed;
        const int64_t a = int64_t(ref.size() / 3), b = int64_t(ref.size() / 2);
        select(a, b);
        // save(false) writes only the selected frames.
        EXPECT_EQ(samplesOf(saved(false)), std::vector<int16_t>(ref.begin() + a, ref.begin() + b)) << seed;
    }
}

}  // namespace
}  // namespace yx::editor::testing
