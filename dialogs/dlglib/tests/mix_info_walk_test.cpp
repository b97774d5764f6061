// A large placement block is walked as two chains, the second from a guessed track
// header. Whatever the guess meets, the facts must be those of the placements: files whose
// placements look like track headers, faults on either side of the split and random damage
// all give what one chain gives.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "dialogs/dlglib/dlglib.h"
#include "dialogs/dlglib/tests/mix_fixtures.h"

namespace yx::dlglib {
namespace {

using testing::KitRange;
using testing::Placement;
using testing::SecondGeneration;

constexpr uint32_t kInstruments = 17200;

// The counts a file's placements stand for: each instrument counts by the kind of its last
// placement; kind 3 in every kit whose range L < n <= U holds it.
struct Counts {
    bool readable = true;
    int32_t normal = 0, imported = 0, third = 0;
    std::array<int32_t, kKits> kits{};
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Counts& c) {
    if (!c.readable) return o << "not readable";
    o << "n" << c.normal << " i" << c.imported << " t" << c.third;
    for (size_t k = 0; k < kKits; ++k)
        if (c.kits[k] != 0) o << " k" << k << "=" << c.kits[k];
    return o;
}

Counts countsOf(const MixInfoRecord& r) {
    if (!r.readable()) return Counts{false};
    return {true, r.normalInstruments, r.importedInstruments, r.thirdKindInstruments, r.kitCounts};
}

Counts countsOf(const SecondGeneration& g) {
    std::vector<int> last(kInstruments, -1);
    for (const auto& track : g.tracks)
        for (const Placement& p : track) last[p.instrument] = p.kind;
    Counts c;
    for (uint32_t n = 0; n < kInstruments; ++n) {
        c.normal += last[n] == 0;
        c.imported += last[n] == 1;
        c.third += last[n] == 2;
        if (last[n] == 3)
            for (size_t k = 0; k < g.kits.size(); ++k) c.kits[k] += g.kits[k].lower < n && n <= g.kits[k].upper;
    }
    return c;
}

// 17 tracks of 300 placements of every kind and timing, about 130 KB: large enough for two
// chains.
SecondGeneration large() {
    SecondGeneration g;
    g.kits = {{5000, 9000, "low"}, {8000, 17199, "high"}};
    for (size_t t = 0; t < 17; ++t)
        for (int p = 0; p < 300; ++p)
            g.tracks[t].push_back({static_cast<uint8_t>((p + t) % 4), p % 5 == 0 ? -1 : p * 3,
                                   static_cast<uint16_t>((t * 977 + static_cast<size_t>(p) * 31) % kInstruments)});
    return g;
}

// A placement of kind 0 whose start and instrument read, one byte on, as the header of
// `track` with 64 placements whose first is of kind 1.
Placement lookingLikeHeader(uint32_t track) { return {0, static_cast<int32_t>(0x4000 | track), 256}; }

// The block's offset in the file and the offset of each track's header in the block.
struct Layout {
    size_t block = 0;
    std::array<size_t, 17> header{};
};

size_t placementSize(const Placement& p) {
    return 7 + (p.start >= 0 ? 10 : 0) + (p.kind == 1 ? 3 + 4 + 2 + 8 : p.kind == 2 ? 20 + 3 + 4 : 0);
}

Layout layoutOf(const SecondGeneration& g, size_t fileSize) {
    Layout l;
    size_t at = 0;
    for (size_t t = 0; t < 17; ++t) {
        l.header[t] = at;
        at += 5;
        for (const Placement& p : g.tracks[t]) at += placementSize(p);
    }
    l.block = fileSize - 4 - at;
    return l;
}

TEST(MixInfoWalk, LargeBlocksGiveTheCountsOfTheirPlacements) {
    SecondGeneration fakes = large();
    for (size_t t = 6; t < 12; ++t)
        for (size_t p = 0; p < fakes.tracks[t].size(); p += 3) fakes.tracks[t][p] = lookingLikeHeader(4 + (p % 14));
    SecondGeneration fakeEverywhere = large();
    for (size_t t = 0; t < 17; ++t)
        for (size_t p = 1; p < fakeEverywhere.tracks[t].size(); p += 2)
            fakeEverywhere.tracks[t][p] = lookingLikeHeader(static_cast<uint32_t>(t + 2 + p % 3));
    // Later kinds past the known four take back an earlier mark; known ones give it anew.
    SecondGeneration overridden = large();
    overridden.tracks[1].push_back({1, 5, 4000});
    overridden.tracks[15].push_back({9, 5, 4000});
    overridden.tracks[2].push_back({200, -1, 4001});
    overridden.tracks[16].push_back({3, 7, 4001});
    SecondGeneration earlyTracksOnly;
    for (size_t t = 0; t < 3; ++t)
        for (int p = 0; p < 1700; ++p)
            earlyTracksOnly.tracks[t].push_back({static_cast<uint8_t>(p % 4), p, static_cast<uint16_t>(p * 7 % kInstruments)});
    SecondGeneration lastTrackLarge;
    for (int p = 0; p < 4000; ++p)
        lastTrackLarge.tracks[16].push_back({static_cast<uint8_t>(p % 4), p, static_cast<uint16_t>(p * 5 % kInstruments)});
    lastTrackLarge.tracks[0] = {{0, 1, 17199}};
    SecondGeneration unevenTracks;
    for (size_t t = 0; t < 17; ++t)
        for (size_t p = 0; p < (t % 2 == 0 ? 40u : 700u); ++p)
            unevenTracks.tracks[t].push_back({static_cast<uint8_t>(p % 3), static_cast<int32_t>(p), static_cast<uint16_t>((t * 600 + p) % kInstruments)});
    const struct {
        const char* name;
        SecondGeneration g;
    } cases[] = {
        {"every kind and timing", large()},
        {"placements looking like headers about the middle", fakes},
        {"placements looking like headers everywhere", fakeEverywhere},
        {"later kinds over earlier ones", overridden},
        {"only the first three tracks", earlyTracksOnly},
        {"one large last track", lastTrackLarge},
        {"short and long tracks in turn", unevenTracks},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = c.g.bytes();
        ASSERT_GE(bytes.size(), 64u * 1024) << c.name;
        EXPECT_EQ(countsOf(ReadMixInfoNew(bytes)), countsOf(c.g)) << c.name;
        EXPECT_EQ(countsOf(ReadMixInfoNew(bytes, PlacementWalk::OneChain)), countsOf(c.g)) << c.name;
    }
}

TEST(MixInfoWalk, FaultsOnEitherSideOfTheMiddleAreNotReadable) {
    const SecondGeneration g = large();
    const std::vector<uint8_t> whole = g.bytes();
    const Layout l = layoutOf(g, whole.size());
    const auto patched = [&](size_t at, std::vector<uint8_t> value) {
        std::vector<uint8_t> b = whole;
        std::copy(value.begin(), value.end(), b.begin() + static_cast<long>(l.block + at));
        return b;
    };
    // The first placement of track t + 1 is of kind t % 4 and starts at -1: its texts
    // begin 7 bytes in, after 20 more for kind 2; a kind 1's second text 3 bytes later.
    const size_t firstOfTrack14 = l.header[13] + 5;  // kind 1
    const size_t firstOfTrack15 = l.header[14] + 5;  // kind 2
    const size_t firstOfTrack2 = l.header[1] + 5;    // kind 1
    SecondGeneration bigInstrument = large();
    bigInstrument.tracks[15].back().instrument = 17200;
    SecondGeneration bigInstrumentEarly = large();
    bigInstrumentEarly.tracks[0][7].instrument = 17200;
    SecondGeneration moreThanThere = large();
    moreThanThere.extraInLastTrack = 1;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"instrument 17200 late", bigInstrument.bytes()},
        {"instrument 17200 early", bigInstrumentEarly.bytes()},
        {"last count one more", moreThanThere.bytes()},
        {"track 13 numbered 14", patched(l.header[12], {14})},
        {"track 10 numbered 9", patched(l.header[9], {9})},
        {"track 9 count one less", patched(l.header[8] + 1, {43, 1})},
        {"track 12 count one more", patched(l.header[11] + 1, {45, 1})},
        {"track 14 with a 257-byte second text", patched(firstOfTrack14 + 7 + 3, {1, 1})},
        {"track 15 with a 65535-byte text", patched(firstOfTrack15 + 7 + 20, {0xFF, 0xFF})},
        {"track 2 with a 257-byte text", patched(firstOfTrack2 + 7, {1, 1})},
        {"track 17 cut short", patched(l.header[16] + 1, {0xFF, 0xFF, 0, 0})},
    };
    ASSERT_EQ(whole[l.block + l.header[8]], 9);
    ASSERT_EQ(whole[l.block + l.header[8] + 1] | whole[l.block + l.header[8] + 2] << 8, 300);
    for (const auto& c : cases) {
        EXPECT_FALSE(ReadMixInfoNew(c.bytes).readable()) << c.name;
        EXPECT_FALSE(ReadMixInfoNew(c.bytes, PlacementWalk::OneChain).readable()) << c.name;
    }
}

TEST(MixInfoWalk, DamagedLargeBlocksGiveWhatOneChainGives) {
    SecondGeneration g = large();
    for (size_t t = 7; t < 11; ++t) g.tracks[t][50] = lookingLikeHeader(static_cast<uint32_t>(t + 1));
    const std::vector<uint8_t> whole = g.bytes();
    const Layout l = layoutOf(g, whole.size());
    std::mt19937 random(41);
    int readable = 0;
    for (int i = 0; i < 400; ++i) {
        std::vector<uint8_t> b = whole;
        const size_t blockSize = b.size() - 4 - l.block;
        for (int hits = 1 + static_cast<int>(random() % 3); hits > 0; --hits) {
            const size_t at = l.block + random() % blockSize;
            switch (random() % 3) {
                case 0: b[at] = static_cast<uint8_t>(random()); break;
                case 1: b[at] = static_cast<uint8_t>(4 + random() % 14); break;  // a track number
                default: b[at] = static_cast<uint8_t>(random() % 4); break;       // a kind
            }
        }
        const Counts two = countsOf(ReadMixInfoNew(b));
        EXPECT_EQ(two, countsOf(ReadMixInfoNew(b, PlacementWalk::OneChain))) << "damage " << i;
        readable += two.readable;
    }
    // Damage inside the fixed fields keeps a file readable, in a length or header not.
    EXPECT_GT(readable, 40);
    EXPECT_LT(readable, 360);
}

}  // namespace
}  // namespace yx::dlglib
