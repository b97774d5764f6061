// The host-like loop with the real engine thread: a 30-second song queued five bars ahead
// like the sequencer, RTimer three times per pass, the play time fed from an output that
// plays the ring parts it was handed, and the parts taken when "GetPlayFertig" passes their
// end. The parts together equal the reference mix.
#include <thread>

#include "content/samplegen/song.h"
#include "engine/render/tests/render_fixture.h"

namespace yx::engine::testing {
namespace {
namespace sg = samplegen;

constexpr int32_t kPart = 226800;
constexpr int32_t kFiveBars = 5 * 302400;
constexpr int32_t kTick = 2940;  // output bytes per host pass (a 60 Hz tick)

int32_t ratioOf(const sg::WavFormat& f) {
    return (f.channels == 1 ? 2 : 1) * (f.bits == 8 ? 2 : 1) * (f.rate == 22050 ? 2 : f.rate == 11025 ? 4 : 1);
}

// The reference events of the song (the tracks' .zul dictionaries carry across their events).
std::vector<RefEvent> referenceEvents(const sg::Song& song, int tracks) {
    std::vector<RefEvent> out;
    std::vector<RefDictionary> dict(static_cast<size_t>(tracks));
    for (const sg::SongPlacement& p : song.placements) {
        const sg::SongSample& s = song.samples[size_t(p.sample)];
        RefEvent ev;
        ev.start = p.start;
        ev.length = p.length;
        ev.volume = p.volume;
        const int pan = song.pans[size_t(p.track)];
        ev.pan = (pan >= 117 && pan <= 139) ? 0 : pan < 15 ? 1 : pan > 240 ? 2 : pan;
        if (s.zul) {
            ev.played = playedZul(s.bytes, dict[size_t(p.track)]);
            ev.zulSkip = p.skip;
        } else {
            std::vector<uint8_t> data = wavData(s.bytes);
            const size_t distance = std::min(size_t((p.skip / ratioOf(s.format)) & ~15), data.size());
            data.erase(data.begin(), data.begin() + long(distance));
            ev.played = playedWav(data, s.format.channels, s.format.bits, s.format.rate);
        }
        out.push_back(std::move(ev));
    }
    return out;
}

class Song : public RenderTest {
protected:
    void playSong(int tracks, bool container) {
        platform.realThreads = true;
        engine = std::make_unique<Engine>(platform);
        if (tracks == 48) engine->typ(220);
        engine->typ(4);
        engine->init(0, true);
        ASSERT_TRUE(engine->initialised());
        engine->renderer().seams() = renderSeamsWithoutDrumsOrRecorder();
        ASSERT_TRUE(engine->threadRunning());
        ASSERT_EQ(engine->trackCount(), tracks);

        const sg::Song song = sg::makeSong(tracks, 30, 11);
        sg::ContainerBuilder box(64);
        std::vector<sg::ContainerBuilder::Entry> entries;
        for (const sg::SongSample& s : song.samples) {
            platform.putFile("c:\\song\\" + s.name, s.bytes);
            entries.push_back(box.add(s.name, s.bytes));
        }
        platform.putFile("c:\\song\\box.dat", box.bytes());
        const int32_t archive = platform.openHandle("c:\\song\\box.dat");
        for (int t = 0; t < tracks; ++t) engine->setPan(t, song.pans[size_t(t)]);
        // The library's state column: allocated once, never moved.
        std::vector<int16_t> states(song.samples.size(), container ? int16_t(1) : kStandaloneState);

        auto& rr = engine->renderer();
        size_t queued = 0;
        auto feed = [&](int32_t playPos) {
            while (queued < song.placements.size() && song.placements[queued].start < playPos + kFiveBars) {
                const sg::SongPlacement& p = song.placements[queued];
                const auto& e = entries[size_t(p.sample)];
                const int32_t refused =
                    rr.play(uint16_t(p.sample + 1), archive, 0, int32_t(e.length), int32_t(e.offset),
                            &states[size_t(p.sample)], "c:\\song\\" + song.samples[size_t(p.sample)].name, p.track,
                            p.start, p.length, p.skip, p.volume);
                ASSERT_EQ(refused, 0);
                ++queued;
            }
            const int32_t limit = queued < song.placements.size() ? song.placements[queued].start
                                                                   : song.lengthBytes + kFiveBars;
            engine->setRenderLimit(limit);
        };

        // The handshakes give up after a few polls of the fake clock: wait for the thread.
        engine->stop();
        while (engine->stopPending()) std::this_thread::yield();
        feed(0);
        engine->start(engine->renderLimit());
        while (engine->startPending()) std::this_thread::yield();
        std::vector<uint8_t> out;
        const uint8_t* ring = reinterpret_cast<const uint8_t*>(rr.effectWord("GetPlayBuffer", 0));
        ASSERT_EQ(rr.effectWord("GetPlayBufferBreite", 0), 907200);
        int32_t handed = 0;
        int32_t playPos = 0;
        bool started = false;
        for (int pass = 0; pass < 2000000 && int64_t(handed) * kPart < song.lengthBytes; ++pass) {
            for (int k = 0; k < 2; ++k) rr.timer();  // the output feed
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
                // The output plays a part while the next one is queued behind it.
                playPos = std::min(playPos + kTick, std::max(0, (handed - 1) * kPart));
                rr.effectWord("SetPlayTime", playPos);
            }
            feed(playPos);  // the sequencer
            rr.timer();
            if (!started || handed * kPart <= playPos + kPart) platform.sleepMs(1);  // let the engine thread read
        }
        ASSERT_GE(int64_t(handed) * kPart, song.lengthBytes);
        EXPECT_EQ(engine->status() & kStatusLate, 0);
        EXPECT_EQ(rr.lateCount(), 0);

        const size_t frames = size_t(song.lengthBytes) / 4;
        const auto ref = referenceMix(referenceEvents(song, tracks), frames);
        const int16_t* pcm = reinterpret_cast<const int16_t*>(out.data());
        int bad = 0;
        for (size_t f = 0; f < frames && bad < 5; ++f) {
            if (pcm[2 * f] != ref.left[f] || pcm[2 * f + 1] != ref.right[f]) {
                ADD_FAILURE() << "frame " << f << ": (" << pcm[2 * f] << ", " << pcm[2 * f + 1] << ") reference ("
                              << ref.left[f] << ", " << ref.right[f] << ")";
                ++bad;
            }
        }
        // Nothing saturated: the loudest frame stays below full scale.
        int32_t peak = 0;
        for (size_t f = 0; f < frames; ++f) peak = std::max({peak, std::abs(int32_t(ref.left[f])), std::abs(int32_t(ref.right[f]))});
        EXPECT_LT(peak, 32767);
        EXPECT_GT(peak, 1000);

        engine->stop();
        EXPECT_TRUE(platform.handleOpen(archive));
        EXPECT_EQ(platform.handlePosition(archive), 0u);
        engine->end();
        EXPECT_FALSE(engine->threadRunning());
    }
};

TEST_F(Song, ThirtyTwoTracksFromFiles) { playSong(32, false); }
TEST_F(Song, FortyEightTracksFromAContainer) { playSong(48, true); }

}  // namespace
}  // namespace yx::engine::testing
