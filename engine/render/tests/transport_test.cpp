// Render positions, priming, the ring words, AGetTime, the stop and the export mode.
#include "engine/codec/sample_file.h"
#include "engine/render/tests/render_fixture.h"

namespace yx::engine::testing {
namespace {
namespace sg = samplegen;

class Transport : public RenderTest {};

TEST_F(Transport, PositionsMoveWithinTheirSteps) {
    boot();
    platform.putFile("c:\\long.wav", monoWav(sg::noise(800000, 3000, 9)));
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\long.wav", 0, 4000, 0, 0, 256);
    startTransport();
    int32_t stereo = r().stereoPos();
    for (int i = 0; i < 300 && !r().playing(); ++i) {
        step();
        EXPECT_LE(r().clearedTo(), ringSize() - 2);
        EXPECT_LE(r().clearedTo(), r().stereoPos() + kClearAhead);
        const int32_t moved = r().stereoPos() - stereo;
        if (moved != 0) {
            EXPECT_GE(moved, kStereoStepMin);
            EXPECT_LE(moved, kStereoStepMax);
        }
        stereo = r().stereoPos();
    }
    ASSERT_TRUE(r().playing());
    EXPECT_EQ(r().clearedTo(), ringSize() - 2);  // the whole ring was prepared before the start
    for (int32_t p = 0; p < 2000000; p += 30000) {
        r().effectWord("SetPlayTime", p);
        const int32_t cleared = r().clearedTo();
        const int32_t st = r().stereoPos();
        step();
        EXPECT_LE(r().clearedTo() - cleared, kClearStepPlaying);
        EXPECT_LE(r().clearedTo(), std::max(cleared, p + kClearAhead));
        const int32_t moved = r().stereoPos() - st;
        if (moved != 0) {
            EXPECT_GE(moved, kStereoStepMin);
            EXPECT_LE(moved, kStereoStepMax);
        }
        EXPECT_LE(r().mixComplete(), r().stereoPos());
    }
}

TEST_F(Transport, PrimingWaitsForEarlyEvents) {
    boot();
    platform.putFile("c:\\long.wav", monoWav(sg::constant(100000, 3000)));
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\long.wav", 0, 0, 0, 0, 256);
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\long.wav", 0, 705596, 0, 0, 256);  // below the threshold
    startTransport();
    int rendered = 0;
    while (!r().playing() && rendered < 400) {
        EXPECT_EQ(r().effectWord("GetPlayStatus", 0), 0);
        step();
        ++rendered;
    }
    ASSERT_TRUE(r().playing());
    // The second event was mixed past the threshold before the ring counted as primed.
    EXPECT_GE(engine->track(0).position, kStartThreshold);
    EXPECT_EQ(r().effectWord("GetPlayStatus", 0), 1);
    EXPECT_EQ(r().effectWord("GetPlayFertig", 0), r().mixComplete());
    EXPECT_EQ(r().effectWord("PlaySimmulation", 0), 1);
    EXPECT_EQ(r().effectWord("GetPlayStatus", 0), 0);
    EXPECT_TRUE(r().ringOutputStarted());
}

TEST_F(Transport, RingWords) {
    boot();
    const intptr_t ring = reinterpret_cast<intptr_t>(engine->buffers().ringBlock.get()) + 44;
    for (const char* w : {"GetPlayBuffer", "getplaybuffer", "GETPLAYBUFFER"}) EXPECT_EQ(r().effectWord(w, 0), ring) << w;
    EXPECT_EQ(r().effectWord("GetPlayBufferBreite", 0), 907200);
    EXPECT_NE(r().effectWord("getplaybuffer ", 0), ring);  // whole words only
    EXPECT_NE(r().effectWord("GetPlayBufferBreit", 0), 907200);
    EXPECT_EQ(r().effectWord(nullptr, 0), 1);
    EXPECT_EQ(r().effectWord("SetPlayTime", 17640), 1);
    EXPECT_EQ(engine->voices().hostPlayTime(), 17640);
    EXPECT_EQ(r().effectWord("DrumMute", 1), 1);
    EXPECT_EQ(r().drumMute(), 1);
    // A reserved slot takes its handler; the ring words keep theirs.
    int called = 0;
    EXPECT_TRUE(r().setWordHandler("cutoff", [&](intptr_t v) { called = int(v); return intptr_t(7); }));
    EXPECT_EQ(r().effectWord("CutOff", 55), 7);
    EXPECT_EQ(called, 55);
    EXPECT_FALSE(r().setWordHandler("GetPlayStatus", [](intptr_t) { return intptr_t(0); }));
    EXPECT_FALSE(r().setWordHandler("Unknown", [](intptr_t) { return intptr_t(0); }));
    engine->end();
    EXPECT_EQ(r().effectWord("GetPlayBuffer", 0), 0);

    Engine slow(platform);
    slow.typ(210);
    slow.init(0, false);
    EXPECT_EQ(slow.renderer().effectWord("GetPlayBufferBreite", 0), 940800);
    slow.end();
}

TEST_F(Transport, GetTime) {
    engine = std::make_unique<Engine>(platform);
    EXPECT_EQ(r().getTime(0), 0);  // engine off
    EXPECT_EQ(r().getTime(1), 0);
    engine.reset();
    boot();
    // Export mode answers PlayMs, the drum position in 5 ms steps.
    r().seams().drumsPresent = [] { return true; };
    r().exportFile("c:\\e.wav", 100000000);
    startTransport();
    steps(60);
    ASSERT_GT(r().drumPos(), 0);
    EXPECT_EQ(r().getTime(0), r().playMs());
    EXPECT_EQ(r().playMs(), r().playPos() / 882 * 5);
    EXPECT_GT(r().playMs(), 0);
    r().exportFile("", 0);
    engine->runPass();
    EXPECT_FALSE(r().exporting());
    // Recording only: the recording position in mono bytes.
    r().seams().recordPosition = [] { return 1763; };
    EXPECT_EQ(r().getTime(0), 1763 / 441 * 5);
}

TEST_F(Transport, StopClosesOwnFilesOnly) {
    boot();
    platform.putFile("c:\\long.wav", monoWav(sg::constant(400000, 3000)));
    sg::ContainerBuilder box(100);
    const auto e = box.add("s", monoWav(sg::constant(400000, 1000)));
    platform.putFile("c:\\box.dat", box.bytes());
    const int32_t h = platform.openHandle("c:\\box.dat", 4321);
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\long.wav", 0, 0, 0, 0, 256);
    r().play(1, h, 0, int32_t(e.length), int32_t(e.offset), &stateWav, "", 1, 0, 0, 0, 256);
    r().play(2, h, 0, int32_t(e.length), int32_t(e.offset), &stateWav, "", 2, 800000, 0, 0, 256);
    startTransport();
    steps(20);
    EXPECT_EQ(platform.openHandles(), 2);  // the host's handle and our own file
    engine->stop();
    engine->runPass();
    EXPECT_EQ(platform.openHandles(), 1);
    EXPECT_TRUE(platform.handleOpen(h));
    EXPECT_EQ(platform.handlePosition(h), 4321u);
    for (int t = 0; t < engine->trackCount(); ++t) {
        EXPECT_EQ(engine->track(t).streamState, kIdle);
        EXPECT_EQ(r().pendingEvents(t), 0);
    }
    EXPECT_EQ(r().clearedTo(), 0);
    EXPECT_EQ(r().stereoPos(), 0);
    EXPECT_EQ(r().mixComplete(), 0);
    EXPECT_FALSE(r().playing());
    const uint8_t* ring = engine->buffers().ring();
    EXPECT_TRUE(std::all_of(ring, ring + ringSize(), [](uint8_t b) { return b == 0; }));
}

// A stop asked for while the song plays on past its samples (nothing left to read) is taken
// by the engine thread's next pass without an idle wait: the stop's wake ends one wait, and
// every refill of the pass's look-ahead would otherwise wait its whole time again before the
// pass came to the stop (the caller, an export's end or the stop button, waited with it).
TEST_F(Transport, AStopIsTakenWithoutWaitingWhenNothingIsLeftToRead) {
    boot();
    platform.putFile("c:\\short.wav", monoWav(sg::constant(20000, 3000)));
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\short.wav", 0, 0, 0, 0, 256);
    startTransport();
    playTo(400000);
    ASSERT_GE(engine->track(0).streamState, 0) << "the sample should be read to its end";
    // The output has caught up with the render (as an export's writes do): each refill of the
    // pass's look-ahead finds nothing to read and waits.
    engine->voices().seams().takeMeasuredPosition(r().stereoPos());
    platform.sleepUntilWoken(0);  // takes a wake the render steps left
    int64_t clock = platform.clockMs.load();
    engine->runPass();
    ASSERT_GT(platform.clockMs.load() - clock, 8) << "an idle pass should wait in more than one refill";
    engine->stop();  // no engine thread here: the stop waits for the next pass
    ASSERT_TRUE(engine->stopPending());
    clock = platform.clockMs.load();
    engine->runPass();
    EXPECT_FALSE(engine->stopPending());
    EXPECT_FALSE(r().playing());
    EXPECT_EQ(platform.clockMs.load(), clock) << "the pass that takes the stop should not wait";
}

TEST_F(Transport, InvalidHostHandleEndsTheStream) {
    boot();
    r().play(1, 999, 0, 50000, 0, &stateWav, "", 0, 0, 0, 0, 256);
    startTransport();
    steps(30);
    EXPECT_EQ(engine->track(0).streamState, kIdle);
    EXPECT_TRUE(r().playing());
}

TEST_F(Transport, ExportWritesTheRenderedSong) {
    boot();
    const auto wav = monoWav(sg::noise(60000, 5000, 4));
    platform.putFile("c:\\s.wav", wav);
    r().seams().drumsPresent = [] { return true; };  // silent drum blocks pace the export
    const int32_t length = 400000;
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\s.wav", 0, 10000, 0, 0, 256);
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\s.wav", 0, 300000, 0, 0, 256);
    ASSERT_EQ(r().exportFile("c:\\out.wav", length) & kStatusNoBuffers, 0);
    std::vector<uint8_t> head = platform.file("c:\\out.wav");
    ASSERT_EQ(head.size(), 44u);
    const WavHeader44 want = makeWavHeader44(uint32_t(length), kOutputNone);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), head.begin()));
    startTransport(length + 100000);
    for (int i = 0; i < 400 && r().exportedBytes() < length; ++i) step();
    EXPECT_EQ(r().exportedBytes(), length);
    r().exportFile("", 0);
    engine->runPass();
    const std::vector<uint8_t> out = platform.file("c:\\out.wav");
    ASSERT_EQ(out.size(), size_t(44 + length));
    const WavHeader44 real = makeWavHeader44(uint32_t(length), kOutputNone);
    EXPECT_TRUE(std::equal(real.begin(), real.end(), out.begin()));
    RefEvent a, b;
    a.start = 10000;
    a.played = playedWav(wavData(wav), 1, 16, 44100);
    b = a;
    b.start = 300000;
    const auto ref = referenceMix({a, b}, size_t(length / 4));
    const int16_t* pcm = reinterpret_cast<const int16_t*>(out.data() + 44);
    for (size_t f = 0; f < size_t(length / 4); ++f) {
        ASSERT_EQ(pcm[2 * f], ref.left[f]) << f;
        ASSERT_EQ(pcm[2 * f + 1], ref.right[f]) << f;
    }
}

}  // namespace
}  // namespace yx::engine::testing
