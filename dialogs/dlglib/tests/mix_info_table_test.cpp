// Every fact the mix information reader gives for a table of files of both generations:
// whole, cut short and claiming more than they hold. The expected lines were taken from the
// reader before its placement walk was rewritten for speed and must stay as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dlglib/dlglib.h"
#include "dialogs/dlglib/tests/mix_fixtures.h"

namespace yx::dlglib {
namespace {

using testing::firstGeneration;
using testing::KitRange;
using testing::SecondGeneration;

// A text as it stands, or a long one as its first letter and its length.
std::string shortText(const std::string& t) {
    return t.size() <= 16 ? t : t.substr(0, 1) + "*" + std::to_string(t.size());
}

// One line with every field of a record; kits only where they count or are named.
std::string describeRecord(const MixInfoRecord& r) {
    std::string s = std::to_string(r.formatWord) + " tempo " + std::to_string(r.tempo) + " n" +
                    std::to_string(r.normalInstruments) + " i" + std::to_string(r.importedInstruments) +
                    " t" + std::to_string(r.thirdKindInstruments) + " time " + std::to_string(r.hours) + ":" +
                    std::to_string(r.minutes) + ":" + std::to_string(r.seconds) + " date " +
                    std::to_string(r.day) + "." + std::to_string(r.month) + "." + std::to_string(r.year) +
                    " [" + shortText(r.machine) + "|" + shortText(r.composer) + "|" + shortText(r.title) +
                    "]";
    for (size_t k = 0; k < kKits; ++k)
        if (r.kitCounts[k] != 0 || !r.kitNames[k].empty())
            s += " k" + std::to_string(k) + "=" + std::to_string(r.kitCounts[k]) + ":" + r.kitNames[k];
    return s;
}

std::vector<uint8_t> cutTo(std::vector<uint8_t> b, size_t n) {
    b.resize(std::min(n, b.size()));
    return b;
}

// The placement block follows its 32-bit length (block plus 4) and runs to the end marker;
// its first track's count follows the track number.
std::vector<uint8_t> withFirstTrackCount(std::vector<uint8_t> b, uint32_t count) {
    for (size_t at = 0; at + 9 <= b.size(); ++at) {
        const uint32_t v =
            b[at] | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
        if (v >= 4 && at + v + 4 == b.size() && b[at + 4] == 1) {
            for (size_t i = 0; i < 4; ++i) b[at + 5 + i] = static_cast<uint8_t>(count >> (8 * i));
            return b;
        }
    }
    ADD_FAILURE() << "no placement block";
    return b;
}

// The first text of the first track's second placement (kind 1, starting at 1) given the
// length n, in a file whose block is long enough that the walk is far from its end.
std::vector<uint8_t> withFirstTextLength(std::vector<uint8_t> b, uint32_t n) {
    b = withFirstTrackCount(b, 300);
    for (size_t at = 0; at + 9 <= b.size(); ++at) {
        const uint32_t v =
            b[at] | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
        if (v >= 4 && at + v + 4 == b.size() && b[at + 4] == 1) {
            const size_t text = at + 4 + 5 + 7 + 7 + 10;
            b[text] = static_cast<uint8_t>(n);
            b[text + 1] = static_cast<uint8_t>(n >> 8);
            return b;
        }
    }
    return b;
}

// A file whose last track ends in a kind 1 and a kind 2 placement (both starting at 0)
// and then 60 placements of kind 0, about 1000 bytes: the two lie far enough from the
// block's end for the unchecked walk, yet a text length of 65535 in them would lead past
// it. text 0 to 2 are the kind 1 texts, 3 and 4 the kind 2 texts.
std::vector<uint8_t> withTextLengthBeforeTheEnd(size_t text, uint32_t n) {
    SecondGeneration g;
    g.tracks[16].push_back({1, 0, 20});
    g.tracks[16].push_back({2, 0, 21});
    for (int i = 0; i < 60; ++i) g.tracks[16].push_back({0, i, 22});
    std::vector<uint8_t> b = g.bytes();
    const size_t kindTwo = b.size() - 4 - 60 * 17 - (17 + 20 + 3 + 4);
    const size_t kindOne = kindTwo - (17 + 3 + 4 + 2 + 8);
    const size_t at[] = {kindOne + 17, kindOne + 20, kindOne + 24, kindTwo + 37, kindTwo + 40};
    b[at[text]] = static_cast<uint8_t>(n);
    b[at[text] + 1] = static_cast<uint8_t>(n >> 8);
    return b;
}

SecondGeneration manyPlacements() {
    SecondGeneration g;
    g.playTime = 4000;
    g.tempo = 141;
    g.kits.clear();
    for (uint32_t k = 0; k < 32; ++k)
        g.kits.push_back({6000 + k * 100, 6150 + k * 100, "Kit " + std::to_string(k)});
    for (size_t t = 0; t < 17; ++t)
        for (int p = 0; p < 300; ++p)
            g.tracks[t].push_back({static_cast<uint8_t>(p % 4), p % 5 == 0 ? -1 : p,
                                   static_cast<uint16_t>((t * 1013 + static_cast<size_t>(p) * 7) % 17200)});
    return g;
}

SecondGeneration oddKitRanges() {
    SecondGeneration g;
    g.kits = {{0, 4294967295u, "all"}, {17000, 17199, "top"},
              {17198, 17199, "last"},  {5, 5, "empty"},
              {10, 5, "reversed"},     {0, 0, "none"},
              {100, 200, "middle"},    {4294967294u, 4294967295u, "beyond"}};
    for (uint16_t n : {0, 1, 5, 6, 10, 11, 100, 101, 150, 200, 201, 16999, 17000, 17001, 17198, 17199})
        g.tracks[n % 17].push_back({3, static_cast<int32_t>(n), n});
    // Kinds past the known four end an instrument's earlier kind without counting it.
    g.tracks[16].push_back({7, 0, 101});
    g.tracks[16].push_back({255, -1, 17199});
    g.tracks[16].push_back({0, -1, 17199});
    g.tracks[16].push_back({200, 3, 200});
    return g;
}

SecondGeneration longTexts() {
    SecondGeneration g;
    g.composer = std::string(256, 'c');
    g.title = "";
    g.machine = std::string(255, 'm');
    g.tracks[2] = {{1, 5, 10}, {2, -1, 11}, {1, -2, 12}, {2, 9, 13}};
    return g;
}

TEST(MixInfoReader, TableOfFilesGivesTheSameFactsAsBefore) {
    const char* const kUnreadable = "65535 tempo 0 n0 i0 t0 time 0:0:0 date 0.0.0 [||]";
    std::vector<KitRange> kits32;
    for (uint32_t k = 0; k < 32; ++k)
        kits32.push_back({6000 + k * 100, 6100 + k * 100, "Kit " + std::to_string(k)});
    std::vector<std::pair<size_t, uint16_t>> everyCell;
    for (size_t i = 0; i < testing::kCells; ++i)
        everyCell.emplace_back(i, static_cast<uint16_t>(730 + i * 3));
    const std::vector<uint8_t> first = firstGeneration(2566, everyCell, false, "PC", kits32);
    const std::vector<uint8_t> many = manyPlacements().bytes();
    const std::vector<uint8_t> odd = oddKitRanges().bytes();
    const std::vector<uint8_t> texts = longTexts().bytes();
    SecondGeneration hugeLast = manyPlacements();
    hugeLast.extraInLastTrack = 0xFFFFFFFFu - 300;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* facts;
    } cases[] = {
        {"first generation, every cell", first,
         "2566 tempo 140 n451 i1305 t0 time 0:10:10 date 0.0.0 [PC||] k0=34:Kit 0 k1=33:Kit 1 k2=33:Kit 2 "
         "k3=34:Kit 3 k4=33:Kit 4 k5=33:Kit 5 k6=34:Kit 6 k7=33:Kit 7 k8=33:Kit 8 k9=34:Kit 9 k10=33:Kit 10 "
         "k11=33:Kit 11 k12=34:Kit 12 k13=33:Kit 13 k14=33:Kit 14 k15=34:Kit 15 k16=33:Kit 16 k17=33:Kit 17 "
         "k18=34:Kit 18 k19=33:Kit 19 k20=33:Kit 20 k21=34:Kit 21 k22=33:Kit 22 k23=33:Kit 23 k24=34:Kit 24 "
         "k25=33:Kit 25 k26=33:Kit 26 k27=34:Kit 27 k28=33:Kit 28 k29=33:Kit 29 k30=34:Kit 30 k31=17:Kit 31"},
        {"first generation, grid only", firstGeneration(2582, everyCell),
         "2582 tempo 96 n448 i2360 t0 time 0:14:40 date 0.0.0 [Default machine||]"},
        {"first generation, overlapping kits",
         firstGeneration(2567, everyCell, false, "PC",
                         {{3000, 5000, "wide"},
                          {4000, 4500, "inside"},
                          {4400, 6000, "across"},
                          {7000, 6000, "reversed"},
                          {6999, 7000, "one"},
                          {8000, 8000, "empty"},
                          {2, 65535, "rest"},
                          {0, 0, "none"}}),
         "2567 tempo 180 n384 i0 t0 time 0:7:50 date 0.0.0 [PC||] k0=667:wide k1=0:inside k2=333:across "
         "k3=0:reversed k4=1:one k5=0:empty k6=1423:rest k7=0:none"},
        {"first generation, cut in its kits", cutTo(first, first.size() - 40), kUnreadable},
        {"first generation, one short of the grid", cutTo(first, 11233), kUnreadable},
        {"second generation, 17 x 300", many,
         "2585 tempo 141 n1275 i1275 t1275 time 1:6:40 date 0.0.0 [Box|Ann|Tune] k0=14:Kit 0 k1=12:Kit 1 "
         "k2=11:Kit 2 k3=10:Kit 3 k4=12:Kit 4 k5=10:Kit 5 k6=11:Kit 6 k7=11:Kit 7 k8=10:Kit 8 k9=11:Kit 9 "
         "k10=12:Kit 10 k11=14:Kit 11 k12=10:Kit 12 k13=12:Kit 13 k14=10:Kit 14 k15=11:Kit 15 k16=10:Kit 16 "
         "k17=10:Kit 17 k18=11:Kit 18 k19=10:Kit 19 k20=13:Kit 20 k21=13:Kit 21 k22=12:Kit 22 k23=10:Kit 23 "
         "k24=11:Kit 24 k25=10:Kit 25 k26=11:Kit 26 k27=11:Kit 27 k28=10:Kit 28 k29=12:Kit 29 k30=11:Kit 30 "
         "k31=14:Kit 31"},
        {"second generation, odd kit ranges", odd,
         "2585 tempo 120 n1 i0 t0 time 0:0:0 date 0.0.0 [Box|Ann|Tune] k0=12:all k1=2:top k2=0:last "
         "k3=0:empty k4=0:reversed k5=0:none k6=1:middle k7=0:beyond"},
        {"second generation, longest texts", texts,
         "2585 tempo 120 n0 i2 t2 time 0:0:0 date 0.0.0 [m*255|c*256|] k0=0:none"},
        {"second generation, cut before the marker", cutTo(many, many.size() - 1), kUnreadable},
        {"second generation, cut in a text", cutTo(texts, 20), kUnreadable},
        {"second generation, cut in the block", cutTo(many, many.size() / 2), kUnreadable},
        {"second generation, huge last count", hugeLast.bytes(), kUnreadable},
        {"second generation, huge first count", withFirstTrackCount(many, 0xFFFFFFFFu), kUnreadable},
        {"second generation, first count one more", withFirstTrackCount(many, 301), kUnreadable},
        {"second generation, first count one less", withFirstTrackCount(many, 299), kUnreadable},
        {"second generation, 257-byte text far from the end", withFirstTextLength(many, 257), kUnreadable},
        {"second generation, 256-byte text far from the end", withFirstTextLength(many, 256), kUnreadable},
        {"second generation, 3-byte text far from the end", withFirstTextLength(many, 3), kUnreadable},
        {"second generation, 65535-byte first text of kind 1 before the end", withTextLengthBeforeTheEnd(0, 65535), kUnreadable},
        {"second generation, 65535-byte second text of kind 1 before the end", withTextLengthBeforeTheEnd(1, 65535), kUnreadable},
        {"second generation, 65535-byte third text of kind 1 before the end", withTextLengthBeforeTheEnd(2, 65535), kUnreadable},
        {"second generation, 65535-byte first text of kind 2 before the end", withTextLengthBeforeTheEnd(3, 65535), kUnreadable},
        {"second generation, 65535-byte second text of kind 2 before the end", withTextLengthBeforeTheEnd(4, 65535), kUnreadable},
        {"second generation, kinds 1 and 2 before the end", withTextLengthBeforeTheEnd(4, 2),
         "2585 tempo 120 n1 i1 t1 time 0:0:0 date 0.0.0 [Box|Ann|Tune] k0=0:none"},
    };
    for (const auto& c : cases) {
        const std::string got = describeRecord(readMixInfoBytes(c.bytes, "Default machine"));
        EXPECT_EQ(got, c.facts) << c.name;
    }
    // The patch above lands on that text: its own length leaves the file as it was.
    EXPECT_EQ(withFirstTextLength(many, 1), many);
}

}  // namespace
}  // namespace yx::dlglib
