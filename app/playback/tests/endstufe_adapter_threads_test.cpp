// The player with the real output stage control, created by its ProgID: the stage fires
// PlaybackBufferFinished on its worker for both halves at the start, and the handler hands
// it ring parts 0 and 1 from the engine's ring memory.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/playback/ports_real.h"
#include "app/playback/tests/fixture.h"
#include "app/song/testing/complete_services.h"
#include "platform/com/classes.h"
#include "platform/com/tests/com_fixture.h"
#include "platform/sys/tests/eventually.h"

namespace yx::playback {
namespace {

class EndstufeAdapter : public com::testing::ComRoot {};

TEST_F(EndstufeAdapter, FeedSetUpStartsTheStageAndTheWorkerTakesPartsInRingOrder) {
    ASSERT_TRUE(com::registerLibrary(place(YX_ENDSTUFE_LIBRARY, sys::programFolder(), "Yx_Endstufe")).isOk());
    EndstufeControl stageRef;
    ASSERT_TRUE(stageRef.present());
    fake::AllCalls f;
    song::SongContext song(song::BuildEdition(song::EditionKind::Rilo3));
    song.svc = song::testing::completeServices();
    PlaybackState z;
    SongPlayer ab(song, z,
                  {f.engine, stageRef, f.visualiser, f.effectStudio, f.songPage, f.ui, f.routines, f.routines,
                   f.routines, f.routines, f.routines},
                  f.unwatchedCursor.neighbours());
    std::vector<int16_t> ring(4 * 226800 / 2, 321);
    f.engine.ringAddress = reinterpret_cast<intptr_t>(ring.data());
    f.engine.playStatus = 1;
    ab.PlayBufferUpdate();
    EXPECT_TRUE(ab.state().FeedAktiv);
    for (long i = 0; i < 20000000 && ab.state().RingTeilZaehler.load() < 2; ++i) std::this_thread::yield();
    stageRef.PlaybackStop();
    EXPECT_EQ(ab.state().RingTeilZaehler.load(), 2);  // the silent virtual device consumes no half
    EXPECT_EQ(stageRef.GetPlayTime(), 0);
}

// The stage's asks for parts reach every listener of the adapter until that listener leaves.
TEST_F(EndstufeAdapter, AListenerThatLeftIsNotAskedAtTheNextStart) {
    ASSERT_TRUE(com::registerLibrary(place(YX_ENDSTUFE_LIBRARY, sys::programFolder(), "Yx_Endstufe")).isOk());
    EndstufeControl stageRef;
    ASSERT_TRUE(stageRef.present());
    std::atomic<int> staying{0}, leaving{0};
    kit::Subscription stay = stageRef.onBufferFinished([&] { staying.fetch_add(1); });
    kit::Subscription leave = stageRef.onBufferFinished([&] { leaving.fetch_add(1); });
    stageRef.SetPlaybackBufferlen(58800);
    stageRef.PlaybackStart();
    EXPECT_TRUE(yx::testing::eventually([&] { return staying.load() >= 2 && leaving.load() >= 2; }));
    stageRef.PlaybackStop();

    leave.reset();
    const int leftAt = leaving.load(), stayedAt = staying.load();
    stageRef.PlaybackStart();
    EXPECT_TRUE(yx::testing::eventually([&] { return staying.load() >= stayedAt + 2; }));
    stageRef.PlaybackStop();
    EXPECT_EQ(leaving.load(), leftAt);
}

TEST_F(EndstufeAdapter, WithoutTheControlEveryMemberIsANoOp) {
    EndstufeControl stageRef("YX_MISSING.Nothing");
    EXPECT_FALSE(stageRef.present());
    stageRef.PlaybackStart();
    stageRef.SetPlaybackRate(44100);
    EXPECT_EQ(stageRef.GetPlayTime(), 0);
    EXPECT_EQ(stageRef.GetPeekLeft(), 0);
}

}  // namespace
}  // namespace yx::playback

