// The built order of each group's slot in every edition, and the sort modes, including a
// slot larger than the engine sorter's capacity and keys past its length.
#include <algorithm>
#include <random>

#include "app/song/ui/tests/list_fixture.h"
#include "engine/sorter.h"

namespace yx::song::ui::testing {
namespace {

// One edition and the order its slot 3 must have after the build; the cases below differ only in
// where entry 13001 lands.
struct BuildCase {
    core::EditionKind art;
    std::vector<int32_t> slot3;
};

class BuildOrder : public ListTest, public ::testing::WithParamInterface<BuildCase> {
  protected:
    // Each case builds its list under its own edition, so GetParam() is read here in the
    // constructor, before any row exists.
    BuildOrder() : ListTest(core::BuildEdition(GetParam().art)) {}
};

TEST_P(BuildOrder, TakesStandBesideTheirOriginsAndTheExtendedPartMovesWithTheEdition) {
    row(5, 3, 40);              // library
    row(10201, 3, 40, "", 5);   // take of 5
    row(10202, 3, 40);          // user, no origin
    row(10203, 7, 40, "", 5);   // take of 5 in group 7
    row(10204, 3, 40, "", 10202);  // take of 10202
    row(13001, 3, 40);          // extended part (Rilo3) or main library (E above it)
    build();
    EXPECT_EQ(slot(3), GetParam().slot3);
    // The take 10203 of group 7 is listed twice: in slot 3 after its origin 5, and in the slot of
    // its own group 7.
    EXPECT_EQ(slot(7), (std::vector<int32_t>{10203}));
    // In both slots the counter is one more than the number of entries listed: six entries give 7,
    // and one entry gives 2.
    EXPECT_EQ(list_->SlotZaehler[3], 7);
    EXPECT_EQ(list_->SlotZaehler[7], 2);
    EXPECT_TRUE(slot(1).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Editions, BuildOrder,
    ::testing::Values(BuildCase{core::EditionKind::Rilo3, {10204, 10202, 13001, 5, 10201, 10203}},
                      BuildCase{core::EditionKind::Rilo4, {10204, 10202, 5, 10201, 10203, 13001}},
                      BuildCase{core::EditionKind::Vimsa, {10204, 10202, 5, 10201, 10203, 13001}}));

using SortModes = ListTest;

TEST_F(SortModes, ByNamesStarsLengthAndBuiltOrder) {
    row(1, 1, 40, "x");
    row(2, 1, 20, "*y");
    row(3, 1, 30, "**z");
    row(4, 1, 20, "*a");
    ctx_->library.Name2[2] = "b";
    // The list is built once, and each later sort reorders the built slot without a rebuild.
    list_->SampleListeAufbauen(0);
    const std::vector<int32_t> built = {1, 2, 3, 4};
    struct Case {
        int16_t art;
        std::vector<int32_t> order;
    } cases[] = {{1, built}, {2, {3, 4, 2, 1}}, {4, {4, 2, 3, 1}}, {8, {4, 2, 3, 1}}};
    for (const Case& c : cases) {
        // The cases run on the same list one after another, so each sort must fully reorder
        // whatever the previous one left.
        list_->AlleListenSortieren(c.art);
        EXPECT_EQ(slot(1), c.order) << c.art;
    }
    // Art 8 puts length first: a short "x" comes before the longer starred names.
    ctx_->library.Takte[1] = 1;
    list_->AlleListenSortieren(8);
    EXPECT_EQ(slot(1), (std::vector<int32_t>{1, 4, 2, 3}));
    // An unknown art leaves the order alone.
    list_->AlleListenSortieren(3);
    EXPECT_EQ(slot(1), (std::vector<int32_t>{1, 4, 2, 3}));
}

TEST_F(SortModes, ASlotBeyondTheSortersCapacityKeepsEveryEntryInOneSortsOrder) {
    // A fixed seed keeps the 6500 names reproducible. Six characters from a seven-character set
    // make repeated names likely, so ties are part of the check.
    std::mt19937 rng(35);
    constexpr int32_t kCount = 6500;
    for (int32_t i = 1; i <= kCount; ++i) {
        std::string name;
        for (int c = 0; c < 6; ++c) name += static_cast<char>("aAbB*cd"[rng() % 7]);
        row(i, 2, 40, name);
    }
    list_->SampleListeAufbauen(0);
    for (int16_t art : {2, 4}) {
        list_->AlleListenSortieren(art);
        std::vector<int32_t> expected(kCount);
        for (int32_t i = 0; i < kCount; ++i) expected[static_cast<size_t>(i)] = i + 1;
        const auto& names = ctx_->library.Name;
        // stable_sort over ascending entry numbers with the engine's own comparators gives one
        // sort over all 6500 entries in which equal keys keep list order; the slot must match it
        // exactly.
        std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
            return art == 4 ? engine::starOrderLess(names[static_cast<size_t>(a)], names[static_cast<size_t>(b)])
                            : engine::compareFolded(names[static_cast<size_t>(a)], names[static_cast<size_t>(b)]) < 0;
        });
        EXPECT_EQ(slot(2), expected) << art;
    }
}

TEST_F(SortModes, KeysAreCutAt127BytesAndEqualKeysKeepListOrder) {
    // Both names are exactly 127 bytes of 'm', so they compare equal within the cut.
    const std::string longName(127, 'm');
    row(10201, 4, 40, longName);
    row(10202, 4, 40, longName);
    row(10203, 4, 40, "n");
    ctx_->library.Name2[10201] = "z";  // beyond the cut: no longer decides
    // If Name2 decided, "a" would put 10202 before 10201; instead list order holds, and "n"
    // follows because 'n' sorts after 'm'.
    ctx_->library.Name2[10202] = "a";
    list_->SampleListeAufbauen(0);
    list_->AlleListenSortieren(2);
    EXPECT_EQ(slot(4), (std::vector<int32_t>{10201, 10202, 10203}));
}

TEST_F(SortModes, SortingFromTheMenuScrollsToTheTopAndRedraws) {
    row(1, 1, 40, "b");
    row(2, 1, 40, "a");
    list_->SampleListeAufbauen(0);
    // The scroll row and the pressed entry start non-zero so that the reset to 0 shows.
    list_->ErsteZeile = 3;
    list_->ListeGedruecktSample = 2;
    list_->SortierModus = 2;
    // sorting(-1) is expected to sort by the stored SortierModus 2, which puts "a" (entry 2)
    // before "b".
    list_->sorting(-1);
    EXPECT_EQ(slot(1), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(list_->ErsteZeile, 0);
    EXPECT_EQ(list_->ListeGedruecktSample, 0);
    EXPECT_EQ(fake_.values[core::elementNumber(core::Element::ListSlider)], 32767);
    // The hourglass must be the first call and the pointer the last, so the whole sort runs under
    // the busy cursor.
    EXPECT_EQ(fake_.calls.front(), "hourglass");
    EXPECT_EQ(fake_.calls.back(), "pointer");
    EXPECT_TRUE(fake_.called("background"));
}

TEST_F(SortModes, TheGrooveSlotIsRebuiltFromTheDrumRange) {
    row(7300, 11, 10);
    row(7201, 11, 10);
    row(7202, 4, 10);
    list_->SampleListeAufbauen(0);
    // The group of 7202 changes only after the build, so it can reach slot 18 only if
    // GrooveListeAktualisieren reads the current groups.
    ctx_->library.Gruppe[7202] = 11;
    list_->GrooveListeAktualisieren();
    // ListeSortieren(1) then leaves the rebuilt slot in ascending entry order.
    list_->ListeSortieren(1);
    EXPECT_EQ(slot(18), (std::vector<int32_t>{7201, 7202, 7300}));
}

}  // namespace
}  // namespace yx::song::ui::testing
