// The mixer against the reference mixer: formats, pans, gains, skips, truncated and
// malformed data, the ring's end and the drums.
#include "engine/render/tests/render_fixture.h"

namespace yx::engine::testing {
namespace {
namespace sg = samplegen;

// Fixture helpers shared by every test below: render until a frame is covered, compare ring frames
// with a reference mix, and write a track's gain under the mix lock.
class Mixer : public RenderTest {
protected:
    // Renders until every queued event is mixed and the stereo copy has passed `frames`.
    void renderUntil(size_t frames) {
        // mixComplete is compared in bytes, four per stereo frame (two 16-bit channels), so
        // renderUntil(10000) waits for byte 40000. The 400-step cap makes a stalled mixer fail the
        // assertion below instead of looping for ever.
        for (int i = 0; i < 400 && size_t(r().mixComplete()) < frames * 4; ++i) step();
        ASSERT_GE(size_t(r().mixComplete()), frames * 4);
    }
    // Checks frames [from, to) against the reference, both channels at once, and stops after five
    // bad frames so one fault does not flood the output.
    void expectRing(const testing::RefMix& ref, size_t from, size_t to) {
        int bad = 0;
        for (size_t f = from; f < to && bad < 5; ++f) {
            if (leftAt(f) != ref.left[f] || rightAt(f) != ref.right[f]) {
                ADD_FAILURE() << "frame " << f << ": ring (" << leftAt(f) << ", " << rightAt(f) << ") reference ("
                              << ref.left[f] << ", " << ref.right[f] << ")";
                ++bad;
            }
        }
    }
    // Track fields are written under the mix lock here, as in every other write to a track in
    // these tests.
    void setGain(int track, int32_t g) {
        EngineLockGuard m(engine->lock(LockId::Mix));
        engine->track(track).gain = g;
    }
};

// Each case gets a fresh engine. The ring must match the reference mix over the whole range, and
// frame 10000, where the event starts, must hold the case's hand-computed values.
TEST_F(Mixer, FormatsPansAndGainsMatchTheReference) {
    struct Case {
        const char* name;
        int channels, bits;
        int32_t rate;
        int pan;
        int32_t gain, volume;
        int16_t value;  // of every sample (left channel; the right one is its negation)
        int16_t wantLeft, wantRight;  // in the first frame
    };
    // Unity gain 65536 and volume 256 turn a value of 1000 into 500 on each side; volume 128
    // halves that to 250. For 8-bit, (228 - 128) << 8 = 25600 gives 12800. In the last case, gain
    // 154182 pushes 32767 past 16 bits, and the result stays at 32767.
    const std::vector<Case> cases = {
        {"mono 16 unity", 1, 16, 44100, 0, 65536, 256, 1000, 500, 500},
        {"volume 128 halves", 1, 16, 44100, 0, 65536, 128, 1000, 250, 250},
        {"pan 1 left only", 1, 16, 44100, 1, 65536, 256, 1000, 500, 0},
        {"pan 2 right only", 1, 16, 44100, 2, 65536, 256, 1000, 0, 500},
        {"pan 128", 1, 16, 44100, 128, 65536, 256, 1000, 500, 500},
        {"pan 64", 1, 16, 44100, 64, 65536, 256, 1000, 500, 250},
        {"pan 192", 1, 16, 44100, 192, 65536, 256, 1000, 250, 500},
        {"11025 four frames", 1, 16, 11025, 0, 65536, 256, 1000, 500, 500},
        {"22050 two frames", 1, 16, 22050, 0, 65536, 256, 1000, 500, 500},
        {"stereo left only", 2, 16, 44100, 0, 65536, 256, 1000, 500, 500},
        {"8-bit 228", 1, 8, 44100, 0, 65536, 256, int16_t((228 - 128) << 8), 12800, 12800},
        {"overflow of 32 bits", 1, 16, 44100, 0, 154182, 256, 32767, 32767, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        // Alternating values, so that held repeats show.
        sg::Samples mono(3000);
        // Even samples hold the value and odd ones hold value - 1024. A rate that repeats each
        // sample over several output frames therefore shows as runs of equal frames.
        for (size_t i = 0; i < mono.size(); ++i) mono[i] = int16_t(c.value - int16_t(i % 2) * 1024);
        // In the stereo case the right channel is the negated value. The expected right output is
        // still +500, not -500.
        sg::Samples s = c.channels == 2 ? sg::interleave(mono, sg::constant(3000, int16_t(-c.value))) : mono;
        const std::vector<uint8_t> wav = sg::makeWav(s, sg::WavFormat{c.channels, c.bits, c.rate});
        platform.putFile("c:\\s.wav", wav);
        // The event starts at byte 40000, which is frame 10000; volume is the last argument.
        r().play(0, 0, 0, 0, 0, &stateFile, "c:\\s.wav", 0, 40000, 0, 0, c.volume);
        startTransport();
        setGain(0, c.gain);
        {
            EngineLockGuard m(engine->lock(LockId::Mix));
            engine->track(0).pan = int16_t(c.pan);  // the stored pan byte
        }
        // Covers frame 10000 plus 12000 frames for the slowest case (3000 samples at 11025 Hz,
        // each held 4 frames), plus a 100-frame margin: 22100 frames.
        renderUntil(40000 / 4 + 12000 + 100);
        RefEvent ev;
        ev.start = 40000;
        ev.played = playedWav(wavData(wav), c.channels, c.bits, c.rate);
        ev.gain = c.gain;
        ev.volume = c.volume;
        // The reference takes the pan as stored in the track record, not the case's int, so both
        // read the same value.
        ev.pan = engine->track(0).pan;
        const auto ref = referenceMix({ev}, 40000 / 4 + 12100);
        expectRing(ref, 0, 40000 / 4 + 12100);
        EXPECT_EQ(leftAt(10000), c.wantLeft);
        EXPECT_EQ(rightAt(10000), c.wantRight);
        // At 11025 Hz a sample covers frames 10000 to 10003, and the next sample appears at 10004.
        if (c.rate == 11025) {
            EXPECT_EQ(leftAt(10003), leftAt(10000));
            EXPECT_NE(leftAt(10004), leftAt(10000));
        }
        // At 22050 Hz frames 10000 and 10001 share a sample, and 10002 takes the next, odd one.
        if (c.rate == 22050) {
            EXPECT_NE(leftAt(10002), leftAt(10001));
        }
        // Ends and drops the engine so the next case's boot() starts from scratch.
        engine->end();
        engine.reset();
    }
}

// Three tracks each add 32766 at frame 2000 (byte 8000). The sum stays at full scale for the 2000
// sample frames, and frame 4000, just past them, is silent.
TEST_F(Mixer, SaturationOntoAFullSample) {
    boot();
    const std::vector<uint8_t> loud = monoWav(sg::constant(2000, 32767));
    platform.putFile("c:\\a.wav", loud);
    for (int t : {0, 1, 2}) r().play(0, 0, 0, 0, 0, &stateFile, "c:\\a.wav", t, 8000, 0, 0, 256);
    // Gains are written before and again after the start; the second write is the one in place
    // when mixing begins.
    for (int t : {0, 1, 2}) setGain(t, 131072);  // 16383 x 2: 32766 per track
    startTransport();
    for (int t : {0, 1, 2}) setGain(t, 131072);
    renderUntil(2000 + 2000 + 10);
    EXPECT_EQ(leftAt(2000), 32767);
    EXPECT_EQ(rightAt(2000), 32767);
    EXPECT_EQ(leftAt(3999), 32767);
    EXPECT_EQ(leftAt(4000), 0);
}

// Three tracks from the same place, mixed in track order: each contribution is added to the
// ring sample with saturation, so a sum that reaches full scale part way keeps the clipped
// value, and what the later tracks add starts from there, not from the whole sum.
TEST_F(Mixer, SaturationPartWayKeepsTheOrderOfTheTracks) {
    constexpr int kTracks = 3;
    // Gain 131072 is twice unity. A 16-bit sample halved by the mix, then doubled, contributes its
    // own value, so the cases' sums can be worked directly.
    constexpr int32_t kDoubleGain = 131072;  // a 16-bit sample x 2 / 2: the contribution is the sample
    constexpr size_t kFrames = 2000, kStartFrame = 2000;
    struct Case {
        const char* name;
        std::array<int16_t, kTracks> samples;
        int16_t want;
    };
    // For example, 30000 + 30000 saturates at 32767, and -30000 then gives 2767. In the second
    // order, 30000 - 30000 = 0 never clips and ends at 30000.
    const std::vector<Case> cases = {
        {"clipped high, then down", {30000, 30000, -30000}, 32767 - 30000},
        {"down first, never clipped", {30000, -30000, 30000}, 30000},
        {"clipped low, then up", {-30000, -30000, 30000}, -32768 + 30000},
        {"clipped high, a little down", {20000, 20000, -4000}, 32767 - 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        std::vector<RefEvent> events;
        for (int t = 0; t < kTracks; ++t) {
            const std::string name = "c:\\s" + std::to_string(t);
            const std::vector<uint8_t> wav = monoWav(sg::constant(kFrames, c.samples[size_t(t)]));
            platform.putFile(name, wav);
            r().play(0, 0, 0, 0, 0, &stateFile, name, t, int32_t(kStartFrame * 4), 0, 0, 256);
            RefEvent ev;
            ev.start = int32_t(kStartFrame * 4);
            ev.played = playedWav(wavData(wav), 1, 16, 44100);
            ev.gain = kDoubleGain;
            events.push_back(ev);
        }
        startTransport();
        for (int t = 0; t < kTracks; ++t) setGain(t, kDoubleGain);
        renderUntil(kStartFrame + kFrames + 10);
        // Checks the first, middle and last of the 2000 sounding frames; the full comparison
        // follows.
        for (size_t f : {kStartFrame, kStartFrame + kFrames / 2, kStartFrame + kFrames - 1}) {
            EXPECT_EQ(leftAt(f), c.want) << "frame " << f;
            EXPECT_EQ(rightAt(f), c.want) << "frame " << f;
        }
        expectRing(referenceMix(events, kStartFrame + kFrames + 10), 0, kStartFrame + kFrames + 10);
        engine->end();
        engine.reset();
    }
}

// More tracks than a step mixes slices, each longer than its window, so that steps mix
// several tracks' slices and passes refill several windows: every sample still receives the
// tracks in their order. The sum clips part way in one stretch and not in the next, and
// clips again after the windows were refilled.
TEST_F(Mixer, ManyTracksKeepTheirOrderWhereTheSumClipsAndWhereItDoesNot) {
    // Each track's sample is loud for frames 0-2999, quiet for 3000-5999 and loud again to 59999,
    // all starting at frame 2000.
    constexpr int kTracks = 12;
    constexpr int32_t kDoubleGain = 131072;  // the contribution is the sample
    constexpr size_t kStartFrame = 2000, kLoudFrames = 3000, kQuietFrames = 3000, kFrames = 60000;
    struct Case {
        const char* name;
        int pan;
        std::array<int16_t, kTracks> loud;  // the first and the last stretch
        int16_t quiet;                      // every track between them
        int16_t wantLoud, wantQuiet;
    };
    // Case one: 3 x 12000 clips at 32767, and -12000 leaves 20767; the quiet sum is 12 x 1000 =
    // 12000. Case two: the quiet sum is 12 x -500 = -6000. Case three: 3 x 15000 clips, and -20000
    // leaves 12767; the quiet sum is 12 x 2000 = 24000.
    const std::vector<Case> cases = {
        {"clips high part way, then not at all", 0,
         {12000, 12000, 12000, -12000, 0, 0, 0, 0, 0, 0, 0, 0}, 1000, 32767 - 12000, 12000},
        {"clips low part way, then not at all", 0,
         {-12000, -12000, -12000, 12000, 0, 0, 0, 0, 0, 0, 0, 0}, -500, -32768 + 12000, -6000},
        {"panned to both channels, clipped by the last tracks", 128,
         {0, 0, 0, 0, 0, 0, 0, 0, 15000, 15000, 15000, -20000}, 2000, 32767 - 20000, 24000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        std::vector<RefEvent> events;
        for (int t = 0; t < kTracks; ++t) {
            sg::Samples samples(kFrames, c.loud[size_t(t)]);
            // Overwrites only the middle stretch, so the buffer's fill value stays in the first
            // and last stretches.
            std::fill(samples.begin() + kLoudFrames, samples.begin() + kLoudFrames + kQuietFrames, c.quiet);
            const std::string name = "c:\\s" + std::to_string(t);
            const std::vector<uint8_t> wav = monoWav(samples);
            platform.putFile(name, wav);
            r().play(0, 0, 0, 0, 0, &stateFile, name, t, int32_t(kStartFrame * 4), 0, 0, 256);
            RefEvent ev;
            ev.start = int32_t(kStartFrame * 4);
            ev.played = playedWav(wavData(wav), 1, 16, 44100);
            ev.gain = kDoubleGain;
            ev.pan = int16_t(c.pan);
            events.push_back(ev);
        }
        startTransport();
        // Rewrites every track's gain and pan under one hold of the mix lock.
        auto setGainsAndPans = [&] {
            EngineLockGuard m(engine->lock(LockId::Mix));
            for (int t = 0; t < kTracks; ++t) {
                engine->track(t).gain = kDoubleGain;
                engine->track(t).pan = int16_t(c.pan);
            }
        };
        setGainsAndPans();
        renderUntil(kStartFrame + kFrames + 10);
        const size_t quietFrom = kStartFrame + kLoudFrames, loudAgain = quietFrom + kQuietFrames;
        // The first loud frame, the last before the quiet stretch, the first after it, and the
        // last sounding frame.
        for (size_t f : {kStartFrame, quietFrom - 1, loudAgain, kStartFrame + kFrames - 1}) {
            EXPECT_EQ(leftAt(f), c.wantLoud) << "frame " << f;
            EXPECT_EQ(rightAt(f), c.wantLoud) << "frame " << f;
        }
        for (size_t f : {quietFrom, loudAgain - 1}) {
            EXPECT_EQ(leftAt(f), c.wantQuiet) << "frame " << f;
            EXPECT_EQ(rightAt(f), c.wantQuiet) << "frame " << f;
        }
        expectRing(referenceMix(events, kStartFrame + kFrames + 10), 0, kStartFrame + kFrames + 10);
        engine->end();
        engine.reset();
    }
}

// After the transport starts, the first fill has parsed the header. The track record must hold the
// format flags, the header length, a read offset of window start plus that length, and the whole
// file size as total.
TEST_F(Mixer, FirstFillReadsTheHeader) {
    struct Case {
        const char* name;
        sg::WavFormat fmt;
        sg::WavOddities odd;
        uint32_t format;
        int32_t dataOffset;
    };
    // A rate of 32000 gets the same flags as 44100. A dataOffset of 0 means the expected offset is
    // whatever the generator placed after its LIST chunk.
    const std::vector<Case> cases = {
        {"canonical", {1, 16, 44100}, {}, kFormat44, 44},
        {"fmt of 18", {1, 16, 44100}, {.fmtLength18 = true}, kFormat44, 46},
        {"11025 8-bit stereo", {2, 8, 11025}, {}, kFormat11 | kFormat8Bit | kFormatStereo, 44},
        {"22050 mono 8-bit", {1, 8, 22050}, {}, kFormat22 | kFormat8Bit, 44},
        {"other rate", {1, 16, 32000}, {}, kFormat44, 44},
        {"list chunk first", {1, 16, 44100}, {.listBeforeData = true}, kFormat44, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        const std::vector<uint8_t> wav = sg::makeWav(sg::constant(4000, 1000), c.fmt, c.odd);
        platform.putFile("c:\\s.wav", wav);
        r().play(0, 0, 0, 0, 0, &stateFile, "c:\\s.wav", 0, 8000, 0, 0, 256);
        startTransport();
        const TrackRecord& t = engine->track(0);
        EXPECT_EQ(t.format, c.format);
        // A case's dataOffset of 0 defers to the generator's own data offset.
        const int32_t want = c.dataOffset ? c.dataOffset : int32_t(sg::wavDataOffset(c.odd));
        EXPECT_EQ(t.headerLength, want);
        EXPECT_EQ(t.readOffset, t.windowStart + want);
        EXPECT_EQ(t.total, int32_t(wav.size()));
        engine->end();
        engine.reset();
    }
}

// The header's RIFF and data size fields are skewed, and the expected total is read after the
// first fill.
TEST_F(Mixer, HeaderSizeFieldsChooseTheTotal) {
    // (riff factor, data size extra, file bytes kept) -> total
    struct Case { const char* name; double riff; int64_t dataExtra; int32_t want; };
    // 20000 16-bit samples give 40000 data bytes after a 44-byte header, so file - 8 = 40036 is
    // the unskewed RIFF size.
    const int32_t file = 44 + 40000;
    // For example, 40036 x 0.95 = 38034.2, cut to 38034. A data size 5000 short gives 44 + 35000.
    const std::vector<Case> cases = {
        {"riff within a ninth replaces the total", 0.95, 0, int32_t((file - 8) * 0.95)},
        {"data size below the region", 1.0, -5000, 44 + 35000},
        {"data size far below the region leaves the riff size", 1.0, -39500, file - 8},
        {"data size beyond the region leaves the riff size", 1.0, 9000, file - 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        const std::vector<uint8_t> wav =
            sg::makeWav(sg::constant(20000, 1000), {1, 16, 44100}, {.riffSizeFactor = c.riff, .dataSizeExtra = c.dataExtra});
        platform.putFile("c:\\s.wav", wav);
        r().play(0, 0, 0, 0, 0, &stateFile, "c:\\s.wav", 0, 8000, 0, 0, 256);
        startTransport();
        EXPECT_EQ(engine->track(0).total, c.want);
        engine->end();
        engine.reset();
    }
}

// A file of 5000 'x' bytes and a file that does not exist: both tracks must end idle with no
// handle left open, and the transport must keep playing.
TEST_F(Mixer, NotASampleLeavesTheTrackIdle) {
    boot();
    platform.putFile("c:\\junk.wav", std::vector<uint8_t>(5000, 'x'));
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\junk.wav", 0, 8000, 0, 0, 256);
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\missing.wav", 1, 8000, 0, 0, 256);
    startTransport();
    EXPECT_EQ(engine->track(0).streamState, kIdle);
    EXPECT_EQ(engine->track(1).streamState, kIdle);
    EXPECT_EQ(platform.openHandles(), 0);
    steps(30);
    EXPECT_TRUE(r().playing());
}

TEST_F(Mixer, WavSkipStartsAtTheRoundedDataOffset) {
    // A skip of S output bytes starts at data + (S / ratio) rounded down to 16 bytes,
    // standalone and inside a container.
    for (bool inContainer : {false, true}) {
        for (sg::WavFormat fmt : {sg::WavFormat{1, 16, 44100}, sg::WavFormat{1, 8, 22050}, sg::WavFormat{2, 16, 11025}}) {
            SCOPED_TRACE(::testing::Message() << inContainer << " " << fmt.rate);
            boot();
            const std::vector<uint8_t> wav = sg::makeWav(sg::noise(6000 * fmt.channels, 8000, 3), fmt);
            // Output bytes per source byte. Mono doubles it, 8-bit doubles it, and 22050 or 11025
            // Hz multiplies it by 2 or 4.
            const int32_t ratio = (fmt.channels == 1 ? 2 : 1) * (fmt.bits == 8 ? 2 : 1) *
                                  (fmt.rate == 22050 ? 2 : fmt.rate == 11025 ? 4 : 1);
            const int32_t skip = 3004;
            // 3004 / 2 = 1502 rounds down to 1488; 3004 / 8 = 375 to 368; 3004 / 4 = 751 to 736.
            const int32_t distance = (skip / ratio) & ~15;
            if (inContainer) {
                sg::ContainerBuilder box(300);
                // A padding entry comes first, so the sample starts at a nonzero offset inside the
                // container.
                box.add("pad", sg::makeWav(sg::constant(500, 9000), {1, 16, 44100}));
                const auto e = box.add("s", wav);
                platform.putFile("c:\\box.dat", box.bytes());
                const int32_t h = platform.openHandle("c:\\box.dat", 17);
                // The container entry's length and offset are passed with the handle, and the skip
                // is the second-to-last argument.
                r().play(5, h, 0, int32_t(e.length), int32_t(e.offset), &stateWav, "", 0, 8000, 0, skip, 256);
            } else {
                platform.putFile("c:\\s.wav", wav);
                r().play(5, 0, 0, 0, 0, &stateFile, "c:\\s.wav", 0, 8000, 0, skip, 256);
            }
            startTransport();
            // The event starts at frame 2000 (byte 8000); 8000 frames after it are checked.
            renderUntil(2000 + 8000);
            std::vector<uint8_t> data = wavData(wav);
            // The reference plays the data from the rounded skip distance on.
            data.erase(data.begin(), data.begin() + distance);
            RefEvent ev;
            ev.start = 8000;
            ev.played = playedWav(data, fmt.channels, fmt.bits, fmt.rate);
            expectRing(referenceMix({ev}, 10000), 0, 10000);
            engine->end();
            engine.reset();
        }
    }
}

TEST_F(Mixer, ZulSkipDecodesSilently) {
    boot();
    // Single deltas: every value ends a code, so any skip lands on a value.
    sg::ZulStreamBuilder b("skip", 30000, 100);
    for (int i = 0; i < 30000; ++i) b.single(uint8_t(120 + (i * 7) % 17));
    const std::vector<uint8_t> zul = b.build();
    platform.putFile("c:\\z.zul", zul);
    const int32_t skip = 4 * 21001;
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\z.zul", 0, 8000, 0, skip, 256);
    startTransport();
    // The fast-forward ran inside the start and left the ring untouched.
    for (size_t f = 0; f < size_t(ringSize() / 4); f += 97) ASSERT_EQ(leftAt(f), 0);
    renderUntil(2000 + 9000);
    RefDictionary d;
    RefEvent ev;
    ev.start = 8000;
    ev.zulSkip = skip;
    ev.played = playedZul(zul, d);
    // The reference applies the same skip through zulSkip before playing from frame 2000.
    expectRing(referenceMix({ev}, 11000), 0, 11000);
}

TEST_F(Mixer, MixSilentWritesNoRingByte) {
    boot();
    sg::ZulStreamBuilder b("s", 100, 0);
    b.define(3, {130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140});
    for (int i = 0; i < 200; ++i) b.play(3);
    platform.putFile("c:\\z.zul", b.build());
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\z.zul", 0, 8000, 0, 0, 256);
    startTransport();
    // Fills the ring and the 64 bytes past it with a pattern that changes byte to byte, then
    // snapshots it. A stray write of any value is unlikely to match the pattern.
    uint8_t* ring = const_cast<uint8_t*>(engine->buffers().ring());
    for (int32_t i = 0; i < ringSize() + 64; ++i) ring[i] = uint8_t(i * 31);
    std::vector<uint8_t> before(ring, ring + ringSize() + 512 - kRingOffsetInBlock);
    {
        EngineLockGuard g(engine->lock(LockId::Mix));
        // Starts 8 bytes before the ring's end, so a long skip has to cross the end.
        engine->track(0).position = ringSize() - 8;
        r().mixSilent(0, 400000);
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ring));
    // The position moves past the ring size instead of wrapping to a small value.
    EXPECT_GT(engine->track(0).position, ringSize());
}

TEST_F(Mixer, ZulFromTheEncoderMatchesTheReference) {
    boot();
    const sg::Samples song = sg::musicLike(30000, 5);
    const std::vector<uint8_t> zul = sg::makeZul(song, "tone");
    platform.putFile("c:\\z.zul", zul);
    // Two events on track 0: one at frame 2000, and one at frame 50000 with a length of 40000 and
    // volume 200.
    r().play(1, 0, 0, 0, 0, &stateFile, "c:\\z.zul", 0, 8000, 0, 0, 256);
    r().play(1, 0, 0, 0, 0, &stateFile, "c:\\z.zul", 0, 200000, 40000, 0, 200);
    engine->setPan(0, 70);
    startTransport();
    renderUntil(100000);
    RefDictionary d;
    RefEvent a, b2;
    a.start = 8000;
    a.played = playedZul(zul, d);
    a.pan = 70;
    // The second event copies the first's decoded data and pan, then overrides start, length and
    // volume.
    b2 = a;
    b2.start = 200000;
    b2.length = 40000;
    b2.volume = 200;
    expectRing(referenceMix({a, b2}, 100000), 0, 100000);
}

// A centred track mixes its left channel ahead of the stereo copy while another centred
// track's later event holds the copy back; panned to the middle before the copy reaches what
// it mixed, the track still sounds on both channels there (pan 128 and pan 0 give the same
// bytes at these gains).
TEST_F(Mixer, CentredSoundMixedAheadOfTheStereoCopyKeepsBothChannelsWhenPanned) {
    boot();
    const std::vector<uint8_t> longWav = monoWav(sg::sine(80000, 330.0, 8000.0));
    const std::vector<uint8_t> shortWav = monoWav(sg::sine(5000, 550.0, 8000.0));
    platform.putFile("c:\\long.wav", longWav);
    platform.putFile("c:\\short.wav", shortWav);
    constexpr int32_t kLaterStart = 100000;
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\long.wav", 0, 0, 0, 0, 256);
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\short.wav", 1, kLaterStart, 0, 0, 256);
    startTransport();
    // Steps until track 0 has mixed 20000 bytes beyond the stereo copy, which the later event on
    // track 1 holds back. The change of pan below then lands on sound already mixed.
    for (int i = 0; i < 400 && engine->track(0).position < r().stereoPos() + 20000; ++i) step();
    ASSERT_GE(engine->track(0).position, r().stereoPos() + 20000);
    {
        EngineLockGuard m(engine->lock(LockId::Mix));
        engine->track(0).pan = 128;
    }
    renderUntil(80000 + 100);
    RefEvent a, b;
    a.played = playedWav(wavData(longWav), 1, 16, 44100);
    b.start = kLaterStart;
    b.played = playedWav(wavData(shortWav), 1, 16, 44100);
    expectRing(referenceMix({a, b}, 80000 + 100), 0, 80000 + 100);
}

// Track 0 plays the loud entry from frame 2000. At byte 300000 the quiet entry claims 50000 more
// bytes than the container holds, and the reference plays only its real samples.
TEST_F(Mixer, ShortReadEndsTheStreamAtWhatWasRead) {
    boot();
    // A loud sample fills the window first; a quiet one at the container's end claims far
    // more bytes than the file holds.
    sg::ContainerBuilder box;
    const auto loudWav = monoWav(sg::constant(60000, 30000));
    const auto quietWav = monoWav(sg::constant(3000, 1000));
    const auto loud = box.add("loud", loudWav);
    const auto quiet = box.add("quiet", quietWav);
    platform.putFile("c:\\box.dat", box.bytes());
    const int32_t h = platform.openHandle("c:\\box.dat");
    r().play(1, h, 0, int32_t(loud.length), int32_t(loud.offset), &stateWav, "", 0, 8000, 0, 0, 256);
    r().play(2, h, 0, int32_t(quiet.length) + 50000, int32_t(quiet.offset), &stateWav, "", 0, 300000, 0, 0, 256);
    startTransport();
    renderUntil(200000);
    RefEvent a, b;
    a.start = 8000;
    a.played = playedWav(wavData(loudWav), 1, 16, 44100);
    b.start = 300000;
    b.played = playedWav(wavData(quietWav), 1, 16, 44100);
    expectRing(referenceMix({a, b}, 200000), 0, 200000);
    // At least one read came back shorter than asked; the mix still matches the reference.
    EXPECT_GE(r().counters().shortReads.load(), 1);
    EXPECT_EQ(platform.handlePosition(h), 0u);
}

// The header claims 20000 samples, but the file is cut to 6000 data bytes, i.e. 3000 samples. The
// second event must play exactly those.
TEST_F(Mixer, TruncatedFileHeaderClaimsMore) {
    boot();
    const auto loudWav = monoWav(sg::constant(30000, 30000));
    const auto cut = sg::makeWav(sg::constant(20000, 1000), {1, 16, 44100}, {.truncateTo = 44 + 6000});
    platform.putFile("c:\\loud.wav", loudWav);
    platform.putFile("c:\\cut.wav", cut);
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\loud.wav", 0, 8000, 0, 0, 256);
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\cut.wav", 0, 200000, 0, 0, 256);
    startTransport();
    renderUntil(100000);
    RefEvent a, b;
    a.start = 8000;
    a.played = playedWav(wavData(loudWav), 1, 16, 44100);
    b.start = 200000;
    b.played = playedWav(wavData(cut), 1, 16, 44100);
    EXPECT_EQ(b.played.values.size(), 3000u);
    expectRing(referenceMix({a, b}, 100000), 0, 100000);
}

// Two tracks play each malformed stream, the second panned to 200. Both must go idle, and the ring
// must still equal the reference mix.
TEST_F(Mixer, MalformedZulStreamsStayBounded) {
    struct Case { const char* name; sg::ZulStreamBuilder b; };
    std::vector<Case> cases;
    {
        sg::ZulStreamBuilder b("u", 1000, 5);
        // i % 244 walks entries 0 to 243, none of them defined.
        for (int i = 0; i < 400; ++i) b.play(uint8_t(i % 244));  // undefined entries
        cases.push_back({"undefined entries", b});
    }
    {
        sg::ZulStreamBuilder b("l", 1000, 5);
        // Eleven-delta definitions into neighbouring entries: an entry never plays more than 11.
        for (int e = 0; e < 244; ++e) b.define(uint8_t(e), {200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210});
        for (int i = 0; i < 500; ++i) b.play(uint8_t(i % 244));
        cases.push_back({"long definitions", b});
    }
    {
        sg::ZulStreamBuilder b("t", 1000, 5);
        for (int i = 0; i < 50; ++i) b.single(140);
        b.define(7, {130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140});
        // Cuts the code bytes short, inside the definition that follows the 50 singles.
        b.truncateCodes(50 * 2 + 6);
        cases.push_back({"truncated definition", b});
    }
    {
        sg::ZulStreamBuilder b("t", 1000, 5);
        b.raw({255});
        cases.push_back({"truncated single", b});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        const std::vector<uint8_t> zul = c.b.build();
        platform.putFile("c:\\z.zul", zul);
        r().play(0, 0, 0, 0, 0, &stateFile, "c:\\z.zul", 0, 8000, 0, 0, 256);
        r().play(0, 0, 0, 0, 0, &stateFile, "c:\\z.zul", 1, 8000, 0, 0, 256);
        engine->setPan(1, 200);
        startTransport();
        renderUntil(60000);
        steps(20);
        EXPECT_EQ(engine->track(0).streamState, kIdle);
        EXPECT_EQ(engine->track(1).streamState, kIdle);
        RefDictionary d, d1;
        RefEvent a, b;
        a.start = b.start = 8000;
        a.played = playedZul(zul, d);
        b.played = playedZul(zul, d1);
        b.pan = 200;
        // The reference decoder must produce no run longer than 11 values between stops.
        for (size_t i = 1; i < a.played.stops.size(); ++i) {
            ASSERT_LE(a.played.stops[i] - a.played.stops[i - 1], 11u);
        }
        expectRing(referenceMix({a, b}, 60000), 0, 60000);
        engine->end();
        engine.reset();
    }
}

TEST_F(Mixer, RingEndCarriesOverflowToTheStart) {
    boot();
    const size_t ringFrames = size_t(ringSize()) / 4;
    // .zul: the first value 9 frames before the end, then an 11-delta code.
    sg::ZulStreamBuilder z("e", 12, 1000);
    z.define(9, {140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150});
    const std::vector<uint8_t> zul = z.build();
    platform.putFile("c:\\z.zul", zul);
    // An 11025 Hz WAV crossing the end on a frame that is not a multiple of 4 from it.
    const std::vector<uint8_t> wav = monoWav(sg::ramp(400, 2000, 6000), 11025);
    platform.putFile("c:\\w.wav", wav);
    // 36 bytes, 9 frames before the ring's end.
    const int32_t zulStart = ringSize() - 9 * 4;
    // 1608 bytes is 402 frames before the end. With each 11025 Hz sample held 4 frames, 402 % 4 =
    // 2, so the end falls in the middle of a held sample.
    const int32_t wavStart = ringSize() - 4 * 4 * 100 - 8;
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\z.zul", 0, zulStart, 0, 0, 256);
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\w.wav", 1, wavStart, 0, 0, 256);
    startTransport();
    playTo(300000);
    // The mix has gone more than 1000 frames past the ring's end, so the wrapped region has been
    // written.
    ASSERT_GT(r().mixComplete(), ringSize() + 4000);
    RefDictionary d;
    RefEvent a, b;
    a.start = zulStart;
    a.played = playedZul(zul, d);
    b.start = wavStart;
    b.played = playedWav(wavData(wav), 1, 16, 11025);
    const auto ref = referenceMix({a, b}, ringFrames + 1000);
    // Compares the 1000 frames before and after the ring's end with the reference.
    for (size_t f = ringFrames - 1000; f < ringFrames + 1000; ++f) {
        ASSERT_EQ(leftAt(f), ref.left[f]) << f;
        ASSERT_EQ(rightAt(f), ref.right[f]) << f;
    }
    EXPECT_NE(leftAt(ringFrames + 2), 0);  // the .zul code's last value
}

TEST_F(Mixer, DrumsAddScaledAndSaturate) {
    boot();
    // The drum block is a whole divisor of the ring, so drum writes never split across the end.
    const int32_t block = engine->sizes().sixteenthStereoBytes();
    EXPECT_EQ(ringSize() % block, 0);
    int blocks = 0;
    r().seams().drumsPresent = [] { return true; };
    // Volume 4 x 8192 shifts down to 8192, and d x 8192 >> 13 = d, so each drum sample adds
    // -20000.
    r().seams().drumVolume = [] { return 4 * 8192; };  // d x 8192 / 8192 = d
    r().seams().renderDrumBlock = [&](int16_t* out, int32_t bytes) {
        ++blocks;
        for (int32_t i = 0; i < bytes / 2; ++i) out[i] = -20000;
    };
    platform.putFile("c:\\s.wav", monoWav(sg::constant(30000, -32767)));
    // Pan 1 keeps the track on the left only, so the right channel shows the drums alone.
    engine->setPan(0, 1);
    setGain(0, 80000);  // -16384 x 80000 / 65536 = -20000
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\s.wav", 0, 0, 0, 0, 256);
    startTransport();
    setGain(0, 80000);
    r().timer();
    EXPECT_LE(blocks, kMaxDrumBlocks);
    steps(100);
    // Drums have run past 30000 frames (120000 bytes), and drumPos stays on block boundaries.
    ASSERT_GT(r().drumPos(), 30000 * 4);
    EXPECT_EQ(leftAt(100), -32767);   // -20000 + -20000, limited to -32767
    EXPECT_EQ(rightAt(100), -20000);  // the drums alone
    EXPECT_EQ(r().drumPos() % block, 0);
    // Muted: no drums while the mix goes on.
    r().effectWord("DrumMute", 1);
    const int before = blocks;
    const int32_t drumPos = r().drumPos();
    r().effectWord("SetPlayTime", 300000);
    steps(30);
    EXPECT_EQ(blocks, before);
    EXPECT_EQ(r().drumPos(), drumPos);
    EXPECT_GT(r().mixComplete(), drumPos + block);
}

TEST_F(Mixer, DrumVolumesOnBothSidesOfThe32BitProduct) {
    // A quarter of the volume up to 65535 keeps d x volume inside 32 bits; above it the sum
    // is formed in 64 bits. Both give the formula's value, limited to -32767..32767.
    auto drum = [](int32_t i) { return int16_t(i % 2 ? -32768 : 123 * (i % 300) - 18000); };
    // Volumes on both sides of 4 x 65535, negative ones, and INT32_MIN. For example, volume 4 x
    // 300000 with d = -18000 gives -18000 x 300000 >> 13, about -659180, limited to -32767.
    for (int32_t volume : {4 * 8192, 4 * 65535 + 3, 4 * 65536, -4 * 65535, -4 * 65536, 4 * 300000, INT32_MIN}) {
        SCOPED_TRACE(volume);
        boot();
        r().seams().drumsPresent = [] { return true; };
        r().seams().drumVolume = [volume] { return volume; };
        r().seams().renderDrumBlock = [&](int16_t* out, int32_t bytes) {
            for (int32_t i = 0; i < bytes / 2; ++i) out[i] = drum(i);
        };
        startTransport();
        steps(3);
        const int32_t block = engine->sizes().sixteenthStereoBytes();
        ASSERT_GE(r().drumPos(), block);
        // Reads the ring directly from byte 0, where the first drum block starts.
        const int16_t* ring = reinterpret_cast<const int16_t*>(engine->buffers().ring());
        for (int32_t k = 0; k < block / 2; ++k) {
            // The expected value: the drum times a quarter of the volume, in 64 bits, shifted
            // right by 13 (rounding toward minus infinity), then limited to -32767..32767.
            const int64_t want = std::clamp<int64_t>((int64_t(drum(k)) * (volume >> 2)) >> 13, -32767, 32767);
            ASSERT_EQ(ring[k], want) << k;
        }
        engine->end();
        engine.reset();
    }
}

TEST_F(Mixer, DrumBlocksPerStepAreLimited) {
    // At this size a drum block is 29400 bytes, and the ring holds 32 of them.
    boot({210, 4});
    EXPECT_EQ(engine->sizes().sixteenthStereoBytes(), 29400);
    EXPECT_EQ(ringSize(), 32 * 29400);
    int blocks = 0;
    r().seams().drumsPresent = [] { return true; };
    r().seams().renderDrumBlock = [&](int16_t*, int32_t) { ++blocks; };
    startTransport();
    // Counts the blocks each step renders until playing() turns true, giving up after 40 steps. No
    // step may render more than kMaxDrumBlocks.
    for (int i = 0; i < 40 && !r().playing(); ++i) {
        const int before = blocks;
        step();
        EXPECT_LE(blocks - before, kMaxDrumBlocks);
    }
    EXPECT_GT(blocks, 0);
}

}  // namespace
}  // namespace yx::engine::testing
