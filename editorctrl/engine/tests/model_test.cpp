// Units, clips and envelopes of the editor's document.
#include <gtest/gtest.h>

#include "editorctrl/engine/model.h"
#include "editorctrl/engine/tests/editor_test_support.h"
#include "editorctrl/engine/units.h"

namespace yx::editor::testing {
namespace {

// One bar at 140 beats per minute is 240/140 s, which is 75600 frames at 44100 Hz; one second,
// 44100 frames, is 140/240 = 7/12 of a bar.
TEST(EditorUnits, BarsFramesAndSecondsAtTempo140) {
    EXPECT_EQ(barsToFrames(1.0), 75600);
    EXPECT_NEAR(framesToBars(44100), 7.0 / 12.0, 1e-12);  // 0.58333...
    // A whole frame count survives the trip through bars, as rounding absorbs the floating-point
    // error.
    EXPECT_EQ(barsToFrames(framesToBars(123457)), 123457);
    // Adding 0.4 of a frame's length in bars still rounds back to frame 1000.
    EXPECT_DOUBLE_EQ(quantiseBars(framesToBars(1000) + framesToBars(1) * 0.4), framesToBars(1000));
    EXPECT_DOUBLE_EQ(barsToSeconds(secondsToBars(1.25)), 1.25);
}

// Case 2.5 tells the rounding apart: away from zero gives 3 where halves-to-even would give 2, and
// -2.5 gives -3.
TEST(EditorUnits, HalvesRoundAwayFromZero) {
    struct Case { double in; int64_t frames; int16_t sample; };
    for (auto c : {Case{0.5, 1, 1}, Case{1.5, 2, 2}, Case{2.5, 3, 3}, Case{-2.5, -3, -3}, Case{3.49, 3, 3}}) {
        // Dividing by 44100 makes secondsToFrames multiply back to the plain value before
        // rounding.
        EXPECT_EQ(secondsToFrames(c.in / 44100), c.frames) << c.in;
        EXPECT_EQ(toSample16(c.in), c.sample) << c.in;
    }
    // 32767.5 rounds up to 32768 first and is then clamped, so rounding comes before the clamp.
    EXPECT_EQ(toSample16(32767.5), 32767);
    EXPECT_EQ(toSample16(-32768.5), -32768);
    EXPECT_EQ(toSample16(1e9), 32767);
    EXPECT_EQ(toSample16(-1e9), -32768);
}

// Non-default gain and flags, then recompute so the derived position and second lengths are set;
// the split test checks all of these on both halves.
Clip clipOf(int64_t start, int64_t offset, int64_t length, int64_t rest) {
    Clip c;
    c.name = "s";
    c.start = start, c.offset = offset, c.length = length, c.rest = rest;
    c.gain = 0.5f;
    c.flags = kClipRedraw;
    c.recompute();
    return c;
}

// offset + length + rest is the sample's length, here 100 + 800 + 100 = 1000.
TEST(EditorModel, SplitKeepsEveryFrameOfTheSampleOnBothHalves) {
    Track t;
    t.clips = {clipOf(500, 100, 800, 100)};  // a 1000-frame sample, frames 100..899 at 500
    const Track before = t;
    // Splits at the clip's start, at its exclusive end (500 + 800) or past it change nothing.
    t.splitAt(500);   // at the start
    t.splitAt(1300);  // at the end
    t.splitAt(2000);  // outside
    EXPECT_EQ(t, before);

    // Left keeps 700 - 500 = 200 frames; right starts 200 frames further into the sample (offset
    // 300) and keeps the other 600 and the same rest.
    t.splitAt(700);
    ASSERT_EQ(t.clips.size(), 2u);
    const Clip& l = t.clips[0];
    const Clip& r = t.clips[1];
    EXPECT_EQ(l.start, 500);
    EXPECT_EQ(l.offset, 100);
    EXPECT_EQ(l.length, 200);
    EXPECT_EQ(r.start, 700);
    EXPECT_EQ(r.offset, 300);
    EXPECT_EQ(r.length, 600);
    for (const Clip& c : t.clips) {
        EXPECT_EQ(c.offset + c.length + c.rest, 1000);
        EXPECT_EQ(c.gain, 0.5f);
        EXPECT_EQ(c.flags, kClipRedraw);
        EXPECT_DOUBLE_EQ(c.position, framesToBars(c.start));
        EXPECT_DOUBLE_EQ(c.lengthSeconds, c.length / 44100.0);
        EXPECT_DOUBLE_EQ(c.restSeconds, c.rest / 44100.0);
    }
    // The clip index of a frame, 0 being a real index.
    EXPECT_EQ(t.clipAt(500), std::optional<size_t>(0));
    EXPECT_EQ(t.clipAt(700), std::optional<size_t>(1));
    EXPECT_EQ(t.clipAt(1299), std::optional<size_t>(1));
    // The end frame 1300 is outside: clip ranges exclude their end.
    EXPECT_EQ(t.clipAt(1300), std::nullopt);
    EXPECT_EQ(t.clipAt(499), std::nullopt);
}

TEST(EditorModel, EnvelopeValuesInterpolateAndClamp) {
    Envelope e = Envelope::withDefault(kDefaultVolume);
    EXPECT_EQ(e.points.size(), 2u);
    EXPECT_FLOAT_EQ(e.valueAt(-5000), kDefaultVolume);  // before the first point: the sentinel's value
    EXPECT_FLOAT_EQ(e.valueAt(20000), kDefaultVolume);
    // Inserted out of time order and with values outside 0..1; the points are kept sorted by time.
    e.insert(2.0f, -1.0f);
    e.insert(1.0f, 2.0f);
    ASSERT_EQ(e.points.size(), 4u);
    EXPECT_FLOAT_EQ(e.points[1].time, 1.0f);
    EXPECT_FLOAT_EQ(e.valueAt(1.0), 1.0f);   // 2 clamped
    EXPECT_FLOAT_EQ(e.valueAt(2.0), 0.0f);   // -1 clamped
    EXPECT_FLOAT_EQ(e.valueAt(1.5), 0.5f);   // between 2 and -1
    // The expectation interpolates toward the stored 2, not the clamped 1, over a span of 1001
    // from the first sentinel.
    EXPECT_FLOAT_EQ(e.valueAt(-999.5), kDefaultVolume + (2.0f - kDefaultVolume) * 0.5f / 1001.0f);

    // Removal reaches 1.5 x 5 frames beyond both ends, never the first point.
    const float m = float(1.5 * edgeBars());
    Envelope r = Envelope::withDefault(0.5f);
    // Points just past (1.01) and just inside (0.99) the reach on each side, plus one in the
    // middle.
    for (float t : {1.0f - m * 1.01f, 1.0f - m * 0.99f, 1.5f, 2.0f + m * 0.99f, 2.0f + m * 1.01f}) r.insert(t, 0.1f);
    r.removeAround(1.0, 2.0);
    // Two sentinels plus five inserted, less the three within reach, leaves four.
    ASSERT_EQ(r.points.size(), 4u);
    EXPECT_FLOAT_EQ(r.points[1].time, 1.0f - m * 1.01f);
    EXPECT_FLOAT_EQ(r.points[2].time, 2.0f + m * 1.01f);
    // Shifting moves every point at or after the time except the last sentinel.
    r.shift(1.5, 3.0);
    // The point after 1.5 moved by 3.0, from 2 + m × 1.01.
    EXPECT_FLOAT_EQ(r.points[2].time, 5.0f + m * 1.01f);
    EXPECT_FLOAT_EQ(r.points.back().time, kSentinelAfter);
}

TEST(EditorModel, SampleCacheFindsExactNamesAndRebuildsSilence) {
    SampleCache c;
    c.reset();
    ASSERT_NE(c.find("silence_mono"), nullptr);
    EXPECT_EQ(c.find("silence_mono")->frames, 44100);
    EXPECT_EQ(c.find("silence_stereo")->channels, 2);
    EXPECT_EQ(c.find("silence_stereo")->data.size(), 88200u);
    SampleRecord r;
    r.name = "c:\\A.wav";
    c.add(r);
    EXPECT_NE(c.find("c:\\A.wav"), nullptr);
    EXPECT_EQ(c.find("c:\\a.wav"), nullptr);
    c.reset();
    EXPECT_EQ(c.find("c:\\A.wav"), nullptr);
    EXPECT_EQ(c.size(), 2u);
}

}  // namespace
}  // namespace yx::editor::testing
