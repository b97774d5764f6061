// The generated start mix played by the real audio engine: the library loaded from the
// stage, the mix read by the program's reader, each placement of the first eight bars
// queued as the sequencer queues it, the engine thread rendering into its play ring, and
// the ring parts taken as a headless output would take them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/song/archives.h"
#include "app/song/library_table.h"
#include "app/song/mix_file.h"
#include "content/samples/tests/stage_library.h"
#include "engine/engine.h"
#include "engine/platform_bundle.h"
#include "engine/render/render.h"
#include "engine/render/tests/inert_render_seams.h"
#include "platform/sound/device.h"
#include "platform/sys/tests/testroot_support.h"

namespace fs = std::filesystem;
using namespace yx;

namespace {

constexpr int32_t kPart = 226800;  // a quarter of the play ring
constexpr int32_t kTick = 2940;    // output bytes per host pass

struct Event {
    int32_t sample, track, start, length, skip, gain;
};

// The events of placements that start before `endBytes`, as the sequencer makes them
// when playing from bar 0: start and trims from ticks (128 per bar), the length cut at the
// next placement of the track and at the end, the gain round((Volume + 16384) / 64).
std::vector<Event> sequencerEvents(const song::SongContext& ctx, int32_t endBytes) {
    const double tb = ctx.ed().TaktBytes;
    std::vector<Event> out;
    for (int32_t t = 0; t <= ctx.ed().LetzteSpur; ++t) {
        if (t == ctx.ed().DrumSpur) continue;  // the drum machine plays the grooves
        const song::Spur& s = ctx.Spuren[size_t(t)];
        for (int32_t i = 0; i < s.Anzahl; ++i) {
            const song::Platzierung& p = s.Slots[size_t(i)];
            const int32_t start = int32_t(std::nearbyint(p.Pos * tb / 128));
            if (start >= endBytes) break;
            const int32_t trimmed =
                int32_t(std::nearbyint((ctx.lengthTicks(p.SampleNr) - p.Links - p.Rechts) * tb / 128));
            int32_t length = trimmed;
            if (i + 1 < s.Anzahl)
                length = std::min(length, int32_t(std::nearbyint((s.Slots[size_t(i + 1)].Pos - p.Pos) * tb / 128)));
            length = std::min(length, endBytes - start);
            if (length <= 0) continue;
            out.push_back({p.SampleNr, t, start, length, int32_t(std::nearbyint(p.Links * tb / 128)),
                           int32_t(std::nearbyint((p.Volume + 16384) / 64.0))});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
    return out;
}

class StartMixOnTheEngine : public sys::testing::TestRootFixture {
  protected:
    void TearDown() override {
        if (engine_) engine_->end();
        if (lib_.ctx) song::ArchiveSchliessen(*lib_.ctx);
    }
    demo::testing::StageLibrary lib_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(StartMixOnTheEngine, EightBarsInThePlayRingAreNeitherSilentNorSaturated) {
    lib_ = demo::testing::openStage(YX_DEMO_STAGE, song::EditionKind::Rilo3);
    ASSERT_TRUE(lib_.ok);
    song::SongContext& ctx = *lib_.ctx;
    const auto mix = demo::testing::readBytes(fs::path(YX_DEMO_STAGE) / "mix/Start.mix");
    root_.writeNative("mix/Start.mix", std::string(mix.begin(), mix.end()));
    ctx.svc.freeBytes = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
    std::vector<std::string> messages;
    ctx.svc.messageBox = [&](const song::Message& m) { messages.push_back(m.text); };
    ASSERT_TRUE(song::MixDateiLesen(ctx, "c:\\mix\\Start.mix", "").reachedEnd);
    EXPECT_TRUE(messages.empty());

    const int32_t eightBars = 8 * ctx.ed().TaktBytes;
    const std::vector<Event> events = sequencerEvents(ctx, eightBars);
    ASSERT_GE(events.size(), 3u);

    snd::selectBackend(snd::BackendKind::Virtual);
    engine_ = std::make_unique<engine::Engine>(engine::systemPlatform());
    engine::Engine& e = *engine_;
    e.typ(4);
    e.init(0, true);
    ASSERT_TRUE(e.initialised());
    ASSERT_TRUE(e.threadRunning());
    e.renderer().seams() = engine::testing::renderSeamsWithoutDrumsOrRecorder();
    for (int32_t t = 0; t < e.trackCount(); ++t) e.setPan(t, ctx.Header.Pan[size_t(t)]);

    engine::Renderer& rr = e.renderer();
    size_t queued = 0;
    auto feed = [&](int32_t playPos) {
        // Five bars ahead of the output, like the sequencer.
        while (queued < events.size() && events[queued].start < playPos + 5 * ctx.ed().TaktBytes) {
            const Event& ev = events[queued];
            const auto place = song::ArchiveForRow(ctx, ev.sample, song::ArchivePurpose::Playback);
            ASSERT_TRUE(place.has_value()) << "sample " << ev.sample;
            ASSERT_NE(place->handle, 0);
            ASSERT_EQ(rr.play(uint16_t(ev.sample), place->handle, 0, place->byteSize, place->offset,
                              song::stateCell(ctx, ev.sample), ctx.library.Pfad[size_t(ev.sample)], ev.track, ev.start, ev.length, ev.skip,
                              ev.gain),
                      0);
            ++queued;
        }
        e.setRenderLimit(queued < events.size() ? events[queued].start : eightBars + kPart);
    };

    e.stop();
    while (e.stopPending()) std::this_thread::yield();
    feed(0);
    e.start(e.renderLimit());
    while (e.startPending()) std::this_thread::yield();
    const auto* ring = reinterpret_cast<const uint8_t*>(rr.effectWord("GetPlayBuffer", 0));
    ASSERT_NE(ring, nullptr);
    std::vector<uint8_t> out;
    int32_t handed = 0, playPos = 0;
    bool started = false;
    for (int pass = 0; pass < 2000000 && int64_t(handed) * kPart < eightBars; ++pass) {
        for (int k = 0; k < 2; ++k) rr.timer();
        if (!started && rr.effectWord("GetPlayStatus", 0) == 1) {
            rr.effectWord("PlaySimmulation", 0);
            started = true;
        }
        if (started) {
            while (rr.effectWord("GetPlayFertig", 0) >= int64_t(handed + 1) * kPart) {
                const uint8_t* part = ring + size_t(handed % 4) * kPart;
                out.insert(out.end(), part, part + kPart);
                ++handed;
            }
            playPos = std::min(playPos + kTick, std::max(0, (handed - 1) * kPart));
            rr.effectWord("SetPlayTime", playPos);
        }
        feed(playPos);
        if (HasFatalFailure()) return;
        rr.timer();
        // The engine thread reads the archives between passes; give it the processor.
        if (!started || handed * kPart <= playPos + kPart) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_GE(int64_t(out.size()), int64_t(eightBars));
    EXPECT_EQ(queued, events.size());
    EXPECT_EQ(rr.counters().refusedEvents.load(), 0);
    EXPECT_EQ(rr.counters().shortReads.load(), 0);

    const auto* pcm = reinterpret_cast<const int16_t*>(out.data());
    const size_t values = size_t(eightBars) / 2;
    double sum = 0;
    size_t saturated = 0;
    for (size_t i = 0; i < values; ++i) {
        sum += double(pcm[i]) * pcm[i];
        saturated += (pcm[i] >= 32767 || pcm[i] <= -32768) ? 1 : 0;
    }
    const double rmsDb = 20.0 * std::log10(std::sqrt(sum / double(values)) / 32768.0 + 1e-12);
    EXPECT_GE(rmsDb, -36.0) << "the intro is not silent";
    EXPECT_LE(double(saturated), 0.001 * double(values)) << "saturated values";
    e.stop();
    e.end();
    EXPECT_FALSE(e.threadRunning());
    engine_.reset();
}

}  // namespace
