/*
 * Checks how the song player turns an arrangement into play events. Each test fills a
 * PlayerFixture with library samples and placements, calls PlayInit("Normal") on its player, and
 * compares what the fake engine recorded, or the player's state, with expected values. Positions
 * are in ticks of 128 per bar and events in bytes of 302400 per bar, so a placement's tick times
 * 2362.5 gives its byte offset. Later tests drive PlayUpdate with a faked play time to follow loop
 * passes and the five-bar hand-over window.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/playback/tests/fixture.h"

using namespace yx::playback;
using yx::playback::fake::PlayEvent;
using yx::playback::test::PlayerFixture;
using yx::song::EditionKind;

namespace {

// Builds the expected event from the six fields the tests check; the remaining fields are zero or
// empty.
PlayEvent ev(int32_t sample, int32_t track, int32_t start, int32_t length, int32_t skip, int32_t gain) {
    return PlayEvent{sample, track, start, length, skip, gain, 0, 0, 0, {}, 0};
}

// Prints only those six fields of each event, so a failure message shows the whole schedule at a
// glance.
std::string show(const std::vector<PlayEvent>& v) {
    std::string s;
    for (const auto& e : v)
        s += "(" + std::to_string(e.sample) + "," + std::to_string(e.track) + "," + std::to_string(e.start) + "," +
             std::to_string(e.length) + "," + std::to_string(e.skip) + "," + std::to_string(e.gain) + ") ";
    return s;
}

// One named arrangement: setup fills a fresh fixture, and expected lists the events PlayInit must
// produce, in order.
struct Case {
    const char* name;
    void (*setup)(PlayerFixture&);
    std::vector<PlayEvent> expected;
};

}  // namespace

// 302400 bytes per bar: 2362.5 bytes per tick.
TEST(Sequencer, ArrangementBecomesPlayEvents) {
    const std::vector<Case> cases = {
        {"placement before the cursor is skipped up to it",
         [](PlayerFixture& s) {
             // A four-bar sample placed at tick 200 with the cursor at bar 2 (tick 256): 56 ticks
             // × 2362.5 = 132300 bytes are skipped, leaving 1209600 − 132300 = 1077300, played at
             // once.
             s.sample(20, 4);
             s.space(0, 200, 20);
             s.ab.placeRedBar(2);
         },
         {ev(20, 0, 0, 1077300, 132300, 256)}},
        {"a shorter gap cuts the sample at the next placement",
         [](PlayerFixture& s) {
             // Two placements of a two-bar sample one bar apart: the first is cut to 302400 bytes
             // where the second starts, and the second plays whole.
             s.sample(20, 2);
             s.space(0, 0, 20);
             s.space(0, 128, 20);
         },
         {ev(20, 0, 0, 302400, 0, 256), ev(20, 0, 302400, 604800, 0, 256)}},
        {"a left trim of one tick skips 2362 bytes",
         [](PlayerFixture& s) {
             // One tick of trim is 2362.5 bytes, taken as 2362, so the event plays 604800 − 2362 =
             // 602438.
             s.sample(20, 2);
             s.space(0, 0, 20, 1);
         },
         {ev(20, 0, 0, 602438, 2362, 256)}},
        {"a left trim of three ticks skips 7088 bytes",
         [](PlayerFixture& s) {
             // Three ticks are 7087.5 bytes, taken as 7088; with the one-tick case, both half-byte
             // results land on an even count.
             s.sample(20, 2);
             s.space(0, 0, 20, 3);
         },
         {ev(20, 0, 0, 597712, 7088, 256)}},
        {"a right trim shortens the last placement",
         [](PlayerFixture& s) {
             // Track 1 at tick 64 starts 151200 bytes in; a right trim of 128 ticks drops one of
             // the sample's two bars.
             s.sample(20, 2);
             s.space(1, 64, 20, 0, 128);
         },
         {ev(20, 1, 151200, 302400, 0, 256)}},
    };
    // Each case gets a fresh fixture, so no events or state carry over between cases.
    for (const auto& f : cases) {
        PlayerFixture s;
        f.setup(s);
        s.ab.PlayInit("Normal");
        EXPECT_EQ(s.f.engine.events, f.expected) << f.name << ": " << show(s.f.engine.events);
    }
}

// Each row fits gain = 256 × (16384 + volume) / 16384 × level / 1000 with halves rounded to even:
// −16352 gives 0.5 → 0, −16288 gives 1.5 → 2, −16224 gives 2.5 → 2, 16383 gives 511.98 → 512.
TEST(Sequencer, GainFromVolumeAndSongLevelRoundsHalvesToEven) {
    struct G {
        int16_t volume;
        int32_t levelValue;
        int32_t gain;
    };
    const G tabelle[] = {{0, 1000, 256},     {-16352, 1000, 0}, {-16288, 1000, 2},
                         {-16224, 1000, 2},  {16383, 1000, 512}, {0, 500, 128}};
    for (const auto& g : tabelle) {
        PlayerFixture s;
        s.sample(20, 1);
        s.space(0, 0, 20, 0, 0, g.volume);
        s.ab.setSongLevel(g.levelValue);
        s.ab.PlayInit("Normal");
        ASSERT_EQ(s.f.engine.events.size(), 1u);
        EXPECT_EQ(s.f.engine.events[0].gain, g.gain) << g.volume << " at " << g.levelValue;
    }
}

TEST(Sequencer, PlayEventCarriesTheStateCellAndATerminatedNameOfAtLeast260Bytes) {
    PlayerFixture s;
    s.sample(20, 1);
    s.space(0, 0, 20);
    size_t space = 0;
    // The callback writes the buffer's byte at index 259, which stays inside it only if the player
    // hands over at least 260 bytes, then writes a name together with its terminator.
    s.f.engine.writeName = [&](char* name) {
        space = 260;
        name[259] = 'x';  // the buffer holds 260 bytes
        std::memcpy(name, "c:\\neu.wav", 11);
    };
    s.ab.PlayInit("Normal");
    ASSERT_EQ(s.f.engine.events.size(), 1u);
    EXPECT_EQ(space, 260u);
    EXPECT_EQ(s.f.engine.events[0].zustand, 99);
    EXPECT_EQ(s.f.engine.events[0].dataLength, 0);
    EXPECT_EQ(s.song.library.Pfad[20], "c:\\neu.wav");  // copied back up to the terminator
}

TEST(Sequencer, ArchiveSamplesUseTheirContainerAndOtherStatesMakeNoEvent) {
    struct A {
        int16_t zustand;
        bool event;
        int32_t handle;
    };
    // States 2, 1 and 6 take the main archive's handle 7, state 9 the extra archive's 9 and state
    // 3 the first kit archive's 3; states 4, 0 and 10 make no event.
    const A tabelle[] = {{2, true, 7},  {1, true, 7},  {6, true, 7},   {9, true, 9},
                         {3, true, 3},  {4, false, 0}, {0, false, 0}, {10, false, 0}};
    for (const auto& a : tabelle) {
        PlayerFixture s;
        s.sample(20, 1);
        s.song.library.setLibraryState(20, a.zustand);
        // The size and offset inside the container must reach the event as its data length and
        // data offset.
        s.song.library.Groesse[20] = 5000;
        s.song.library.Offset[20] = 44;
        s.song.Archive.HauptArchiv = 7;  // also serves states 1 and 6 while their own archives are closed
        s.song.Archive.ExtraArchiv = 9;
        s.song.Archive.KitArchiv1 = 3;
        s.space(0, 0, 20);
        s.ab.PlayInit("Normal");
        ASSERT_EQ(s.f.engine.events.size(), a.event ? 1u : 0u) << a.zustand;
        if (a.event) {
            EXPECT_EQ(s.f.engine.events[0].handle, a.handle) << a.zustand;
            EXPECT_EQ(s.f.engine.events[0].dataLength, 5000);
            EXPECT_EQ(s.f.engine.events[0].dataOffset, 44);
        }
    }
}

TEST(Sequencer, LoopModeCutsAtTheLoopEndAndReplaysFromTheLoopStart) {
    PlayerFixture s;
    s.sample(20, 2);
    s.space(0, 0, 20);    // begins before the loop start (bar 2)
    s.space(1, 256, 20);  // runs past the loop end (bar 3)
    s.ab.setLoopSwitch(true);
    s.ab.setLoopRange(2, 3);
    s.ab.placeRedBar(1);
    s.ab.PlayInit("Normal");
    // The range 2..3 is a pass of two bars (604800 bytes) starting at tick 128: track 0's two-bar
    // placement is entered one bar in, track 1's is cut after one bar, and the pattern repeats
    // every 604800 bytes while it fits the five bars (1512000) handed over at start.
    const std::vector<PlayEvent> expected = {
        ev(20, 0, 0, 302400, 302400, 256),        // from the loop start on
        ev(20, 1, 302400, 302400, 0, 256),        // cut at the loop end
        ev(20, 0, 604800, 302400, 302400, 256),   // the second pass, again from the loop start
        ev(20, 1, 907200, 302400, 0, 256),
        ev(20, 0, 1209600, 302400, 302400, 256),  // the third pass is within five bars too
        ev(20, 1, 1512000, 302400, 0, 256),
    };
    EXPECT_EQ(s.f.engine.events, expected) << show(s.f.engine.events);
    EXPECT_EQ(s.ab.state().LoopTabelle[1].load(), 604800);
}

TEST(Sequencer, WholeSongLoopRestartsFromTickZeroNotFromTheCursor) {
    PlayerFixture s;
    s.sample(20, 1);
    s.space(0, 0, 20);
    s.space(0, 256, 20);
    s.ab.setLoopSwitch(true);
    s.ab.placeRedBar(2);
    s.ab.PlayInit("Normal");
    // The cursor at tick 256 leaves one bar to the song's end, so the first pass lasts 302400
    // bytes; each later pass replays ticks 0 to 383 in 907200 bytes, so its tick-256 placement
    // lands at 302400 + 604800 = 907200.
    const std::vector<PlayEvent> expected = {
        ev(20, 0, 0, 302400, 0, 256),
        ev(20, 0, 302400, 302400, 0, 256),  // tick 0 of the second pass
        ev(20, 0, 907200, 302400, 0, 256),
        ev(20, 0, 1209600, 302400, 0, 256),  // the third pass
    };
    EXPECT_EQ(s.f.engine.events, expected) << show(s.f.engine.events);
    EXPECT_EQ(s.ab.state().LoopTabelle[1].load(), 302400);
}

TEST(Sequencer, LoopRangeMovesACursorOutsideItToTheLoopStart) {
    PlayerFixture s;
    s.sample(20, 3);
    s.space(0, 256, 20);
    s.space(1, 1280, 20);
    s.ab.setLoopSwitch(true);
    s.ab.setLoopRange(3, 5);
    s.ab.placeRedBar(7);
    s.ab.PlayInit("Normal");
    // The range 3..5 moves the cursor from 7 to bar 2 and gives a three-bar pass of 907200 bytes,
    // which the three-bar placement at tick 256 fills from its first byte.
    EXPECT_EQ(s.ab.state().RotTakt, 2);
    EXPECT_EQ(s.ab.state().LoopTabelle[1].load(), 907200);
    ASSERT_FALSE(s.f.engine.events.empty());
    EXPECT_EQ(s.f.engine.events[0], ev(20, 0, 0, 907200, 0, 256));
}

TEST(Sequencer, PassHundredWrapsTheIndexAndWritesEntryZero) {
    PlayerFixture s;
    s.sample(20, 1);
    s.space(0, 0, 20);
    s.ab.setLoopSwitch(true);
    s.ab.PlayInit("Normal");
    int runCount = 0;
    // Each update reports play time one bar further, closing one one-bar pass; after 100 passes
    // the index has wrapped to 1, so entry 0 holds the hundredth pass's end while entry 99 still
    // holds the ninety-ninth. The count of 500 only bounds a loop that never wraps.
    while (s.ab.state().LoopIndex != 1 && runCount < 500) {
        ++runCount;
        s.playTimeNow(runCount * 302400);
        s.ab.PlayUpdate(0);
    }
    EXPECT_EQ(s.ab.state().LoopIndex, 1);
    EXPECT_EQ(s.ab.state().LoopTabelle[0].load(), 100 * 302400);
    EXPECT_EQ(s.ab.state().FadenTabelle[0], 100 * 302400);
    EXPECT_EQ(s.ab.state().LoopTabelle[99].load(), 99 * 302400);
}

TEST(Sequencer, DrumTrackAdvancesButMakesNoEvents) {
    PlayerFixture s;
    s.sample(7300, 1);
    s.space(32, 0, 7300);
    s.space(32, 128, 7300);
    s.ab.PlayInit("Normal");
    EXPECT_TRUE(s.f.engine.events.empty());
    // Two one-bar placements at ticks 0 and 128 are planned through tick 255, even though track 32
    // sends nothing to the engine.
    EXPECT_EQ(s.ab.state().GeplantBis[32], 255);
}

TEST(Sequencer, SoloMuteAndTheDrumChannel) {
    struct S {
        const char* name;
        EditionKind art;
        std::vector<int32_t> solo, mute;
        std::vector<std::pair<int32_t, int16_t>> speakers;
        std::vector<int32_t> tracksSounding;
        intptr_t drumMute;
    };
    const std::vector<S> cases = {
        {"no solo", EditionKind::Rilo3, {}, {}, {}, {0, 1, 16, 17, 31}, 0},
        {"only solo tracks sound", EditionKind::Rilo3, {1, 17}, {}, {}, {1, 17}, 1},
        {"mute silences", EditionKind::Rilo3, {}, {0, 31}, {}, {1, 16, 17}, 0},
        {"drum track solo keeps the drums", EditionKind::Rilo3, {1, 32}, {}, {}, {1}, 0},
        {"track 31 solo mutes the drums", EditionKind::Rilo3, {31}, {}, {}, {31}, 1},
        {"track 31 solo in Vimsa mutes the drums", EditionKind::Vimsa, {31}, {}, {}, {31}, 1},
        {"track 31 solo in special mutes the drums", EditionKind::Special, {31}, {}, {}, {31}, 1},
        {"special: speakers for tracks below 16, Mute above", EditionKind::Special, {}, {16},
         {{970 + 1, 1}, {987 + 31, 0}}, {1, 17, 31}, 0},
    };
    // Tracks 0, 1, 16, 17 and 31 each get a placement; DrumMute is 1 whenever solo is on and drum
    // track 32 is not among the solo tracks, and mute alone never sets it.
    for (const auto& f : cases) {
        PlayerFixture s(f.art);
        s.sample(20, 1);
        for (int32_t t : {0, 1, 16, 17, 31}) s.space(t, 0, 20);
        for (int32_t t : f.solo) s.song.Header.Solo[static_cast<size_t>(t)] = 1;
        for (int32_t t : f.mute) s.song.Header.Mute[static_cast<size_t>(t)] = 1;
        // In the Special edition, tracks below 16 follow their speaker element at 970 plus the
        // track: track 1's is set to 1 and sounds, while track 0's is not set and stays silent.
        // Tracks from 16 up follow Mute, so the 0 at element 987 + 31 leaves track 31 sounding.
        for (auto [onr, v] : f.speakers) s.f.ui.elements[onr] = v;
        s.f.engine.recordFrequent = true;
        s.ab.PlayInit("Normal");
        std::vector<int32_t> trackList;
        for (const auto& e : s.f.engine.events) trackList.push_back(e.track);
        EXPECT_EQ(trackList, f.tracksSounding) << f.name;
        // The last DrumMute row sent is the one that must carry the expected value.
        const auto dm = s.rowsWith("REffekt(DrumMute");
        ASSERT_FALSE(dm.empty());
        EXPECT_EQ(dm.back(), "REffekt(DrumMute," + std::to_string(f.drumMute) + ")") << f.name;
    }
}

TEST(Sequencer, StartLimitIsFourThousandBarsOnlyWhenTheSongFitsTheFirstWindow) {
    {
        PlayerFixture s;
        s.sample(20, 1);
        s.space(0, 0, 20);
        // A one-bar placement at tick 600 starts inside the first 640 ticks (five bars), so the
        // song fits and the limit is 4000 bars: 4000 × 302400 = 1209600000 bytes.
        s.space(1, 600, 20);
        s.ab.PlayInit("Normal");
        EXPECT_EQ(s.rowsWith("AStart"), std::vector<std::string>{"AStart(1209600000)"});
    }
    {
        PlayerFixture s;
        s.sample(20, 1);
        s.space(0, 0, 20);
        // At tick 700 the placement lies past the first window, so AStart gets 0.
        s.space(1, 700, 20);
        s.ab.PlayInit("Normal");
        EXPECT_EQ(s.rowsWith("AStart"), std::vector<std::string>{"AStart(0)"});
        // The first run of a start never closes a pass, however often it runs.
        s.playState.Spielt = PlayState::Stopped;
        for (int i = 0; i < 3; ++i) s.ab.PlayUpdate(1);
        EXPECT_EQ(s.ab.state().FadenTabelle[1], 0);
        EXPECT_EQ(s.ab.state().StartGrenze, 0);
    }
}

TEST(Sequencer, PlacementsAreHandedOverExactlyWhenTheyEnterTheFiveBarWindow) {
    PlayerFixture s;
    s.sample(20, 1);
    std::vector<int32_t> positions;
    // Placements every 96 ticks across 40 bars, so a new one enters the window every three
    // quarters of a bar.
    for (int32_t pos = 0; pos < 40 * 128; pos += 96) {
        s.space(0, pos, 20);
        positions.push_back(pos);
    }
    s.ab.PlayInit("Normal");
    int32_t lastApos = 0;
    // Every 37000 bytes, about 15.7 ticks, the window grows to 640 ticks plus the elapsed ticks.
    // At 37000 it ends at 655.7, so exactly the seven placements at ticks 0 to 576 must have been
    // handed over, none early and none late.
    for (int32_t zeit = 0; zeit < 36 * 302400; zeit += 37000) {
        s.playTimeNow(zeit);
        s.ab.PlayUpdate(0);
        const double mainWindow = 640 + (static_cast<double>(zeit) + 0) * 128 / 302400;
        size_t due = 0;
        for (int32_t p : positions)
            if (p <= mainWindow) ++due;
        ASSERT_EQ(s.f.engine.events.size(), due) << "at " << zeit;
        // Positions handed to the engine must never go back across updates: lastApos carries over,
        // while the list is emptied each round.
        for (int32_t a : s.f.engine.aposValues) {
            if (a == 4000 * 302400) continue;  // a closed song pass opens the limit once per run
            ASSERT_GE(a, lastApos);
            lastApos = a;
        }
        s.f.engine.aposValues.clear();
    }
}
