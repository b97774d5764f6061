// Track pans turned on another thread while the mixer mixes 32 tracks: every slice mixed
// after a change carries the new pan, and the mixer's reads of the pan never race the
// host's writes.
#include <atomic>
#include <functional>
#include <thread>

#include "engine/render/tests/render_fixture.h"

namespace yx::engine::testing {
namespace {
namespace sg = samplegen;

constexpr int kTracks = 32;
constexpr int16_t kLevel = 1000;  // a constant source: every frame shows the pan's two gains
constexpr int32_t kPanBefore = 40;
constexpr int32_t kPanAfter = 220;
// The constant source's length, and where the tracks reach its end (four bytes a mixed frame).
constexpr int32_t kSourceSeconds = 20;
constexpr int32_t kSourceEnd = kSourceSeconds * 44100 * 4;

class PanKnob : public RenderTest {
  protected:
    // The frame all 32 tracks give at this pan.
    static std::pair<int32_t, int32_t> frameAt(int32_t pan) {
        const int32_t v = kLevel >> 1;  // 16-bit WAV values are mixed at half level
        const int32_t L = pan < 128 ? 256 : 2 * (256 - pan);
        const int32_t R = pan < 128 ? 2 * pan : 256;
        return {kTracks * refContribution(v, 65536 * L / 256), kTracks * refContribution(v, 65536 * R / 256)};
    }
    int32_t trackPositions(bool smallest) const {
        int32_t m = engine->track(0).position;
        for (int t = 1; t < kTracks; ++t)
            m = smallest ? std::min(m, engine->track(t).position) : std::max(m, engine->track(t).position);
        return m;
    }
    // Renders and moves the play position on like the output does.
    void renderOn() {
        steps(4);
        if (!r().playing()) return;
        playPos_ = std::min(playPos_ + 4410, std::max(0, trackPositions(true) - 400000));
        r().effectWord("SetPlayTime", playPos_);
    }
    void expectFrames(int32_t fromByte, int32_t toByte, int32_t pan) {
        const auto [left, right] = frameAt(pan);
        int bad = 0;
        for (size_t f = size_t(fromByte) / 4; f < size_t(toByte) / 4 && bad < 5; ++f) {
            if (leftAt(f) != left || rightAt(f) != right) {
                ADD_FAILURE() << "pan " << pan << ", frame " << f << ": (" << leftAt(f) << ", " << rightAt(f)
                              << ") want (" << left << ", " << right << ")";
                ++bad;
            }
        }
    }
    // Turns every track's knob back and forth on another thread while `busy` runs, then lets
    // it rest at kPanAfter, running `step` until it has.
    void turnKnobsDuring(const std::function<void()>& busy, const std::function<void()>& step) {
        std::atomic<bool> rest{false}, rested{false};
        std::thread knob([&] {
            for (int turn = 0; !rest.load(std::memory_order_acquire); ++turn)
                for (int t = 0; t < kTracks; ++t) engine->setPan(t, turn % 2 ? kPanAfter : kPanBefore);
            for (int t = 0; t < kTracks; ++t) engine->setPan(t, kPanAfter);
            rested.store(true, std::memory_order_release);
        });
        busy();
        rest.store(true, std::memory_order_release);
        while (!rested.load(std::memory_order_acquire)) step();
        knob.join();
    }
    int32_t playPos_ = 0;
};

TEST_F(PanKnob, PansTurnedOnAnotherThreadApplyFromTheNextSlice) {
    boot({4});
    ASSERT_EQ(engine->trackCount(), kTracks);
    platform.putFile("c:\\level.wav", monoWav(sg::constant(kSourceSeconds * 44100, kLevel)));
    for (int t = 0; t < kTracks; ++t) {
        engine->setPan(t, kPanBefore);
        ASSERT_EQ(r().play(1, 0, 0, 0, 0, &stateFile, "c:\\level.wav", t, 0, 0, 0, 256), 0);
    }
    startTransport();
    for (int i = 0; i < 2000 && trackPositions(true) < kLargestSlice; ++i) renderOn();
    const int32_t mixedBefore = trackPositions(true);
    ASSERT_GE(mixedBefore, kLargestSlice);
    expectFrames(0, mixedBefore, kPanBefore);

    // The knob turns back and forth while the tracks render, then rests at its new place. While
    // a slow knob thread comes to rest the tracks render on only while the source leaves room
    // for the slice checked after it.
    turnKnobsDuring([&] { for (int i = 0; i < 200; ++i) renderOn(); },
                    [&] {
                        if (trackPositions(false) + 2 * kLargestSlice < kSourceEnd) renderOn();
                        else std::this_thread::yield();
                    });

    // Everything mixed from here on is mixed after the change.
    const int32_t changedAt = trackPositions(false);
    for (int i = 0; i < 4000 && trackPositions(true) < changedAt + kLargestSlice; ++i) renderOn();
    ASSERT_GE(trackPositions(true), changedAt + kLargestSlice);
    expectFrames(changedAt, changedAt + kLargestSlice, kPanAfter);
    EXPECT_EQ(engine->status() & kStatusLate, 0);
}

// The transport's stop clears the track records while the host may be turning a knob: the
// clearing never writes a pan (ThreadSanitizer sees a race otherwise), so the last pan turned
// is the one that stays.
TEST_F(PanKnob, PansTurnedWhileTheTransportStopsAreNeverOverwritten) {
    boot({4});
    const auto stop = [&] {
        engine->stop();
        engine->runPass();  // the stop taken: the records are cleared
    };
    turnKnobsDuring(
        [&] {
            for (int cycle = 0; cycle < 20; ++cycle) {
                startTransport();
                stop();
            }
        },
        stop);
    for (int t = 0; t < kTracks; ++t) EXPECT_EQ(engine->track(t).pan, kPanAfter) << "track " << t;
}

}  // namespace
}  // namespace yx::engine::testing
