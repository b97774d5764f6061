/*
 * Checks readMixInfoBytes on files built with the fixtures: files it must reject, first-generation
 * defaults, instrument and kit counting, play time, second-generation fields, and truncation at
 * every length. Each test builds bytes, reads them through read and compares fields of the
 * returned MixInfoRecord. The random test computes its expected counts independently, range by
 * range, from the same cells it writes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "dialogs/dlglib/dlglib.h"
#include "dialogs/dlglib/tests/mix_fixtures.h"

namespace yx::dlglib {
namespace {

using testing::firstGeneration;
using testing::KitRange;
using testing::Placement;
using testing::SecondGeneration;

// Passes "Default machine" as the machine name a file without a kit section gets, as the grid-only
// test expects.
MixInfoRecord read(const std::vector<uint8_t>& b) { return readMixInfoBytes(b, "Default machine"); }

TEST(MixInfoReader, FilesOutsideTheFormatsOrTheModelsLimitsAreNotReadable) {
    SecondGeneration wrongMarker;
    wrongMarker.marker = 25852586;
    SecondGeneration manyKits;
    manyKits.kits.assign(33, KitRange{1, 2, "k"});
    SecondGeneration longText;
    longText.title = std::string(257, 't');
    SecondGeneration bigInstrument;
    // One past 17199, the highest instrument the sound file at the end of this test reads with.
    bigInstrument.tracks[3] = {{0, 0, 17200}};
    SecondGeneration pastBlock;
    pastBlock.tracks[16] = {{0, 5, 900}};
    // The last track's count claims two placements while its block holds one.
    pastBlock.extraInLastTrack = 1;
    SecondGeneration wrongTrackOrder;
    std::vector<uint8_t> swapped = wrongTrackOrder.bytes();
    std::vector<uint8_t> current = firstGeneration(9585, {{0, 1000}}, false);
    // Index 11234 is the first byte past the word and both grids, the low byte of the section word
    // written by firstGeneration.
    current[11234] = 0x71;  // what follows the grids in a current mix is no kit section
    std::vector<KitRange> kits33(33, KitRange{3000, 3100, "k"});
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"100 bytes", [] {
             std::vector<uint8_t> b(100, 0);
             // Starts with a first-generation word but is far shorter than its 11234-byte grid.
             b[0] = 2566 & 0xFF, b[1] = 2566 >> 8;
             return b;
         }()},
        {"empty", {}},
        {"wrong end marker", wrongMarker.bytes()},
        {"33 kits", manyKits.bytes()},
        {"33 kits, first generation", firstGeneration(2566, {{0, 1000}}, false, "PC", kits33)},
        {"257-byte text", longText.bytes()},
        {"instrument 17200", bigInstrument.bytes()},
        {"track record past its block", pastBlock.bytes()},
        {"current format", current},
    };
    for (const auto& c : cases) EXPECT_FALSE(read(c.bytes).readable()) << c.name;
    // The sound file itself reads.
    SecondGeneration sound;
    sound.tracks[3] = {{0, 0, 17199}};
    EXPECT_TRUE(read(sound.bytes()).readable());
}

TEST(MixInfoReader, FirstGenerationGridOnlyTakesTempoAndMachineFromItsDefaults) {
    const struct {
        uint16_t word;
        int32_t tempo;
    } cases[] = {{2566, 140}, {2567, 180}, {2581, 180}, {2568, 96}, {2582, 96}, {4711, 140}};
    for (const auto& c : cases) {
        std::vector<uint8_t> b = firstGeneration(c.word, {});
        // 2 bytes of word plus two grids of 2808 cells of 2 bytes each, with no kit section.
        ASSERT_EQ(b.size(), 11234u);
        MixInfoRecord r = read(b);
        ASSERT_TRUE(r.readable()) << c.word;
        EXPECT_EQ(r.formatWord, c.word);
        EXPECT_EQ(r.tempo, c.tempo) << c.word;
        EXPECT_EQ(r.machine, "Default machine");
        // With no kit section every kit count stays zero.
        EXPECT_EQ(r.kitCounts, (std::array<int32_t, kKits>{}));
    }
}

TEST(MixInfoReader, FirstGenerationCountsEachInstrumentOnceInItsRange) {
    std::vector<std::pair<size_t, uint16_t>> cells;
    // Fifty cells with the same number count as one normal instrument.
    for (size_t i = 0; i < 50; ++i) cells.emplace_back(i * 3, 1000);  // normal, 50 times
    cells.emplace_back(200, 2082);   // normal: the upper bound is inside
    cells.emplace_back(201, 2083);   // at the exclusive lower bound of imported: nowhere
    cells.emplace_back(207, 2084);   // imported
    cells.emplace_back(202, 2999);   // imported up to the smallest kit bound
    cells.emplace_back(203, 3050);   // kit 0
    cells.emplace_back(204, 3060);   // kit 0 again, a second instrument
    cells.emplace_back(205, 3150);   // in both kits: counts in the first only
    cells.emplace_back(206, 729);    // at the exclusive lower bound: nowhere
    // Expected: normal holds 1000 and 2082, imported holds 2084 and 2999, and kit 0 holds 3050,
    // 3060 and 3150, so kit 1 gets nothing.
    MixInfoRecord r = read(firstGeneration(2566, cells, false, "Studio", {{3000, 3200, "Drums"}, {3100, 3300, "Bass"}}));
    ASSERT_TRUE(r.readable());
    EXPECT_EQ(r.normalInstruments, 2);
    EXPECT_EQ(r.importedInstruments, 2);
    EXPECT_EQ(r.kitCounts[0], 3);
    EXPECT_EQ(r.kitCounts[1], 0);
    EXPECT_EQ(r.kitNames[0], "Drums");
    EXPECT_EQ(r.kitNames[1], "Bass");
    EXPECT_EQ(r.machine, "Studio");
}

// Random grids and kit tables, counted against each distinct number's first range taken
// one by one: kits overlapping each other and the normal and imported ranges, kits that
// take no part (upper 0, or lower not below upper), numbers up to 65535 and dense runs.
TEST(MixInfoReader, FirstGenerationCountsOfRandomGridsAreThoseOfEachNumbersFirstRange) {
    // A fixed seed keeps all 300 rounds the same on every run.
    std::mt19937 random(41);
    const auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (int round = 0; round < 300; ++round) {
        const uint16_t word = round % 3 == 0 ? 2567 : 2566;
        // The top of the normal range depends on the word: 1879 for 2567, 2082 otherwise.
        const int64_t normalTop = word == 2567 ? 1879 : 2082;
        std::vector<KitRange> kits;
        // Every fifth round has no kits at all.
        const uint32_t kitCount = round % 5 == 0 ? 0 : 1 + below(32);
        for (uint32_t k = 0; k < kitCount; ++k) {
            const uint32_t lower = below(4) == 0 ? below(65536) : 1500 + below(8000);
            // One kit in eight gets upper 0; of the rest, about one in eight gets an upper at or
            // just below its lower, so it takes no part. The clamp to 65535 matches the 16-bit
            // bounds the first generation writes.
            const uint32_t upper = below(8) == 0 ? 0 : below(8) == 0 ? lower - below(3) : lower + below(3000);
            kits.push_back({lower, std::min<uint32_t>(upper, 65535), "K"});
        }
        std::vector<std::pair<size_t, uint16_t>> cells;
        const uint32_t start = below(12000);
        for (size_t i = 0; i < testing::kCells; ++i) {
            if (below(3) == 0) continue;
            // A third of the cells stay empty; of the rest, half get any 16-bit number and half a
            // number from a 600-wide run, so numbers repeat and ranges are hit densely.
            cells.emplace_back(i, static_cast<uint16_t>(below(2) == 0 ? below(65536) : start + below(600)));
        }
        // The expected counts, number by number.
        int64_t importedTop = 32767;
        // The imported range ends at 32767 or at the smallest lower bound of any kit, including
        // kits that take no part.
        for (const KitRange& k : kits) importedTop = std::min<int64_t>(importedTop, k.lower);
        int32_t normal = 0, imported = 0;
        std::array<int32_t, kKits> kitCounts{};
        size_t lastCell = 0;
        bool anyNote = false;
        // A set so each distinct number counts once; zero cells are empty and never enter it.
        std::set<uint16_t> numbers;
        for (auto [i, c] : cells)
            if (c != 0) {
                numbers.insert(c);
                // Cells come in increasing index order, so lastCell ends as the highest index
                // holding a note.
                lastCell = i, anyNote = true;
            }
        for (uint16_t c : numbers) {
            if (729 < c && c <= normalTop) {
                ++normal;
            } else if (normalTop + 1 < c && c <= importedTop) {
                ++imported;
            } else {
                // Only the first kit whose range lower < c <= upper holds the number gets it; a
                // kit with upper 0 or lower not below upper is skipped.
                for (size_t k = 0; k < kits.size(); ++k)
                    if (kits[k].upper != 0 && kits[k].lower < kits[k].upper && kits[k].lower < c && c <= kits[k].upper) {
                        ++kitCounts[k];
                        break;
                    }
            }
        }
        const MixInfoRecord r = read(firstGeneration(word, cells, false, "PC", kits));
        ASSERT_TRUE(r.readable()) << round;
        EXPECT_EQ(r.normalInstruments, normal) << round;
        EXPECT_EQ(r.importedInstruments, imported) << round;
        EXPECT_EQ(r.kitCounts, kitCounts) << round;
        // Bars run to the last bar with a note, at 8 cells a bar and 240 / tempo seconds a bar,
        // cut to whole seconds: last cell 2800 at 140 gives 351 * 240 / 140 = 601.
        const uint32_t seconds = (anyNote ? static_cast<uint32_t>(lastCell / 8 + 1) : 0) * 240 / (word == 2567 ? 180 : 140);
        EXPECT_EQ(r.minutes, static_cast<int32_t>(seconds / 60 % 60)) << round;
        // The seconds field rounds up to the next ten, the remainder 1 of 601 giving 10 and the 51
        // of 171 giving 60.
        EXPECT_EQ(r.seconds, static_cast<int32_t>((seconds % 60 / 10 + 1) * 10)) << round;
    }
}

TEST(MixInfoReader, FirstGenerationPlayTimeRunsToTheEndOfTheLastBarWithANote) {
    const struct {
        uint16_t word;
        size_t cell;
        int32_t hours, minutes, seconds;
    } cases[] = {
        {2566, 0, 0, 0, 10},         // bar 0 only: 1 s
        {2566, 99 * 8 + 7, 0, 2, 60},  // 100 bars at 140 BPM: 171 s
        {2566, 2800, 0, 10, 10},     // the last bar counts: 351 bars, 601 s
        {2568, 2807, 0, 14, 40},     // 351 bars at 96 BPM: 877 s
    };
    for (const auto& c : cases) {
        // One note of instrument 1000 in the given cell; the file is grid-only, so the tempo comes
        // from the word.
        MixInfoRecord r = read(firstGeneration(c.word, {{c.cell, 1000}}));
        EXPECT_EQ(r.hours, c.hours) << c.cell;
        EXPECT_EQ(r.minutes, c.minutes) << c.cell;
        EXPECT_EQ(r.seconds, c.seconds) << c.cell;
    }
}

TEST(MixInfoReader, SecondGenerationFillsTimeTextsAndEachPlacementKind) {
    // 3725 seconds of play time read as 1 hour, 2 minutes and 5 seconds.
    SecondGeneration g;
    g.playTime = 3725;
    g.tempo = 133;
    g.kits = {{4000, 6000, "Kit A"}, {6000, 7000, "Kit B"}};
    g.tracks[0] = {{0, 0, 800}, {0, 10, 801}};
    g.tracks[1] = {{1, -1, 900}};
    g.tracks[5] = {{2, 3, 1000}};
    // Kind 3 counts by kit range: 5000 lies in Kit A, 6500 in Kit B and 3000 in none. Instrument
    // 801 first placed as kind 0 is last placed as kind 1, so it leaves normal for imported.
    g.tracks[16] = {{3, 0, 5000}, {3, 1, 6500}, {3, 2, 3000}, {1, 4, 801}};  // 801 ends imported
    MixInfoRecord r = read(g.bytes());
    ASSERT_TRUE(r.readable());
    EXPECT_EQ(r.formatWord, 2585);
    EXPECT_EQ(r.tempo, 133);
    EXPECT_EQ((std::array<int32_t, 3>{r.hours, r.minutes, r.seconds}), (std::array<int32_t, 3>{1, 2, 5}));
    EXPECT_EQ(r.title, "Tune");
    EXPECT_EQ(r.composer, "Ann");
    EXPECT_EQ(r.machine, "Box");
    EXPECT_EQ(r.kitNames[1], "Kit B");
    EXPECT_EQ(r.normalInstruments, 1);
    EXPECT_EQ(r.importedInstruments, 2);
    // Per these expectations kind 0 counts as normal, 1 as imported and 2 as third kind: 800, then
    // 900 and 801, then 1000.
    EXPECT_EQ(r.thirdKindInstruments, 1);
    EXPECT_EQ(r.kitCounts[0], 1);
    EXPECT_EQ(r.kitCounts[1], 1);
    // Other ids also read, and formatWord reports the id as stored.
    for (uint32_t id : {2185u, 4585u}) {
        g.id = id;
        EXPECT_EQ(read(g.bytes()).formatWord, static_cast<int32_t>(id));
    }
}

TEST(MixInfoReader, EveryTruncationIsSafeAndNotReadableButTheGridOnlyCut) {
    std::vector<uint8_t> first = firstGeneration(2567, {{0, 1000}, {16, 3001}}, false, "PC", {{3000, 3100, "Kit"}});
    // Every shorter prefix of a first-generation file fails except a cut at exactly 11234 bytes,
    // which reads as a grid-only file.
    for (size_t n = 0; n < first.size(); ++n) {
        std::vector<uint8_t> cut(first.begin(), first.begin() + static_cast<long>(n));
        EXPECT_EQ(read(cut).readable(), n == 11234) << n;
    }
    EXPECT_TRUE(read(first).readable());
    SecondGeneration g;
    // Covers kinds 1 and 2, one with a negative start and its shorter record, and a kind 3 on
    // another track.
    g.tracks[0] = {{1, 0, 900}, {2, -5, 901}};
    g.tracks[9] = {{3, 1, 902}};
    std::vector<uint8_t> second = g.bytes();
    // A second-generation file has no shorter form that reads, so every prefix fails.
    for (size_t n = 0; n < second.size(); ++n) {
        std::vector<uint8_t> cut(second.begin(), second.begin() + static_cast<long>(n));
        EXPECT_FALSE(read(cut).readable()) << n;
    }
    EXPECT_TRUE(read(second).readable());
}

}  // namespace
}  // namespace yx::dlglib
