// Stream windows served from the platform's view of a sample file against windows the
// refill copies the file into: the same exported mix, the same reads and short reads.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/tests/render_fixture.h"

namespace yx::engine::testing {
namespace {
namespace sg = samplegen;

// An export of several windows' worth of long WAV files in every format, panned, cut short
// by their headers, skipped into, ended early and played again on the same track.
class StreamWindows : public RenderTest {
  protected:
    static constexpr int32_t kExportBytes = 6 * 176400;

    struct Render {
        std::vector<uint8_t> mix;
        int64_t engineReads = 0;    // reads the engine counted (copied or served from a view)
        int64_t platformReads = 0;  // reads that went through the platform's positional read
        int32_t shortReads = 0;
        std::vector<std::string> log;
    };

    Render render(bool views, MixPath path) {
        platform.offerViews = views;
        const int64_t readsBefore = platform.reads.load();
        const size_t logBefore = platform.logLines().size();
        boot({4});
        r().setMixPath(path);
        const sg::Samples music = sg::musicLike(300001, 5);
        const sg::Samples noise = sg::noise(250003, 9000, 6);
        const sg::Samples shortNoise(noise.begin(), noise.begin() + 100000);
        // The RIFF size promises 5 % more than the file holds, which ends inside a frame.
        const sg::WavOddities cut{.riffSizeFactor = 1.05,
                                  .truncateTo = int64_t(sg::wavDataOffset() + shortNoise.size() * 4 - 3)};
        struct Event {
            int file;
            int32_t start, length, skip;
        };
        struct Track {
            int pan;
            std::vector<Event> events;
        };
        const std::vector<std::vector<uint8_t>> files = {
            sg::makeWav(music, {1, 16, 44100}),
            sg::makeWav(sg::interleave(noise, noise), {2, 16, 22050}),
            sg::makeWav(noise, {1, 8, 11025}),
            sg::makeWav(sg::interleave(music, music), {2, 8, 44100}),
            sg::makeWav(sg::interleave(shortNoise, shortNoise), {2, 16, 44100}, cut),
            sg::makeWav(music, {1, 16, 44100}, {.listBeforeData = true, .dataSizeExtra = 4000}),
        };
        const std::vector<Track> tracks = {
            {128, {{0, 0, 0, 0}}},   {64, {{1, 4, 0, 0}}},
            {200, {{2, 100, 0, 0}}}, {10, {{3, 8, 0, 300000}}},
            {250, {{4, 12, 0, 0}}},  {180, {{5, 0, 400000, 0}, {5, 600000, 0, 123456}}},
            {0, {{0, 20, 0, 7000}}},
        };
        for (size_t f = 0; f < files.size(); ++f) platform.putFile("c:\\f" + std::to_string(f), files[f]);
        for (size_t t = 0; t < tracks.size(); ++t) {
            engine->setPan(int32_t(t), tracks[t].pan);
            for (const Event& e : tracks[t].events) {
                r().play(0, 0, 0, 0, 0, &stateFile, "c:\\f" + std::to_string(e.file), int32_t(t), e.start,
                         e.length, e.skip, 230);
            }
        }
        platform.putFile("c:\\out.wav", {});
        r().seams().drumsPresent = [] { return true; };
        r().exportFile("c:\\out.wav", kExportBytes);
        startTransport();
        for (int i = 0; i < 100000 && r().mixComplete() < kExportBytes; ++i) step();
        EXPECT_GE(r().mixComplete(), kExportBytes);
        step();
        Render out;
        out.mix = platform.file("c:\\out.wav");
        out.engineReads = r().counters().fileReads.load();
        out.platformReads = platform.reads.load() - readsBefore;
        out.shortReads = r().counters().shortReads.load();
        const std::vector<std::string> log = platform.logLines();
        out.log.assign(log.begin() + long(logBefore), log.end());
        engine->end();
        engine.reset();
        return out;
    }
};

TEST_F(StreamWindows, ViewsRenderTheCopiedMix) {
    const Render copied = render(false, MixPath::Block);
    ASSERT_GE(copied.mix.size(), size_t(kExportBytes));
    EXPECT_GT(copied.shortReads, 0);  // the cut file was heard to its end
    for (MixPath path : {MixPath::Block, MixPath::Reference}) {
        const Render viewed = render(true, path);
        SCOPED_TRACE(path == MixPath::Block ? "block loops" : "reference loops");
        EXPECT_TRUE(viewed.mix == copied.mix);
        EXPECT_EQ(viewed.engineReads, copied.engineReads);
        EXPECT_EQ(viewed.shortReads, copied.shortReads);
        EXPECT_EQ(viewed.log, copied.log);
        // Only the first window of each event (and a skip's) is copied.
        EXPECT_LT(viewed.platformReads * 2, copied.platformReads);
    }
}

// The engine thread waits when no track needs data. Render steps that run ahead of the
// refills (an export renders as fast as the machine allows) drain a window and then wait for
// it: that wait ends the engine thread's idle wait, so the refill comes at once, and the
// rendered sound is the same.
TEST_F(StreamWindows, AMixWaitingForAWindowEndsTheRefillsIdleWait) {
    boot();
    const sg::Samples music = sg::musicLike(400000, 3);
    platform.putFile("c:\\long", sg::makeWav(music, {1, 16, 44100}));
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\long", 0, 0, 0, 0, 256);
    startTransport();
    for (int i = 0; i < 20 && r().mixComplete() == 0; ++i) step();
    ASSERT_GT(r().mixComplete(), 0);
    // Once what the steps so far asked for is taken, nothing waits: an idle wait sleeps.
    platform.sleepUntilWoken(8);
    int before = platform.sleeps.load();
    platform.sleepUntilWoken(8);
    EXPECT_EQ(platform.sleeps.load(), before + 1);
    // Steps alone until the mix stands still for want of the next window.
    for (int i = 0; i < 50; ++i) r().timer();
    const int32_t mixed = r().mixComplete();
    r().timer();
    ASSERT_EQ(r().mixComplete(), mixed) << "the window should be drained";
    before = platform.sleeps.load();
    platform.sleepUntilWoken(8);
    EXPECT_EQ(platform.sleeps.load(), before) << "the waiting mix should have ended the idle wait";
    // The refill and the steps after it carry the mix on, with the sound of a render whose
    // refills kept up.
    for (int i = 0; i < 40 && r().mixComplete() < ringSize() / 2; ++i) step();
    EXPECT_GT(r().mixComplete(), mixed);
    const size_t frames = size_t(std::min(r().mixComplete(), ringSize() / 2) / 4);
    const std::vector<int16_t> drained(ring(), ring() + 2 * frames);
    engine->end();
    boot();
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\long", 0, 0, 0, 0, 256);
    startTransport();
    for (int i = 0; i < 200 && size_t(r().mixComplete() / 4) < frames; ++i) step();
    ASSERT_GE(size_t(r().mixComplete() / 4), frames);
    EXPECT_TRUE(std::equal(drained.begin(), drained.end(), ring()));
    EXPECT_TRUE(std::any_of(drained.begin(), drained.end(), [](int16_t v) { return v != 0; }));
}

}  // namespace
}  // namespace yx::engine::testing
