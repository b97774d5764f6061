// Tile layout, the rows hidden from a page, drawing into the tile context and the scrolling
// of the sound-group page.
#include <functional>
#include <ostream>
#include <string>

#include "app/song/library_table.h"
#include "app/song/ui/tests/list_fixture.h"

namespace yx::song::ui::testing {
namespace {

using Layout = ListTest;

TEST_F(Layout, ATileThatFitsOnlyAtItsDrawnWidthStartsTheNextRow) {
    row(1, 1, 48, "first");
    row(2, 1, 60, "second");
    build();
    list_->SampleListeZeichnen(0);
    ASSERT_EQ(drawnSamples(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(list_->KachelX[0], 28);
    EXPECT_EQ(list_->KachelY[0], 100);
    EXPECT_EQ(list_->KachelX[1], 28);
    EXPECT_EQ(list_->KachelY[1], 122);
    EXPECT_EQ(list_->ZeilenAnzahl, 1);
    // Both copied at their drawn width, at the page position plus the layout offset.
    ASSERT_EQ(fake_.copies.size(), 2u);
    EXPECT_EQ(fake_.copies[0].x, 33);
    EXPECT_EQ(fake_.copies[0].y, 107);
    EXPECT_EQ(fake_.copies[0].w, 40);
    EXPECT_EQ(fake_.copies[1].w, 40);
    EXPECT_EQ(fake_.copies[1].h, 20);
    EXPECT_EQ(fake_.adders[core::elementNumber(core::Element::ListSlider)], 131068);
    EXPECT_EQ(fake_.tiles[0].name, "first");
    EXPECT_EQ(fake_.tiles[0].width, 48);  // the whole tile is drawn, only its first 40 px copied
}

TEST_F(Layout, AnEmptyPageDrawsNothingAndAllowsNoScrolling) {
    build();
    list_->SampleListeZeichnen(3);
    EXPECT_EQ(list_->KachelAnzahl, 0);
    EXPECT_EQ(list_->ZeilenAnzahl, 1);
    EXPECT_TRUE(fake_.copies.empty());
    list_->ListeRunter();
    EXPECT_EQ(list_->ErsteZeile, 0);
    // Nothing is drawn while another page is shown, and a group page past 17 draws nothing.
    row(1, 1, 40);
    build();
    fake_.soundPage = false;
    list_->SampleListeZeichnen(0);
    EXPECT_EQ(list_->KachelAnzahl, 0);
    fake_.soundPage = true;
    list_->SButt(25);
    EXPECT_TRUE(fake_.copies.empty());
}

TEST_F(Layout, TilesAreChosenFromTheirGroupsTextureSet) {
    list_->setTextureSets({11, 12, 13});
    row(1, 4, 30, "lib");
    row(13005, 14, 30, "ext");
    row(7201, 11, 30, "drum");
    ctx_->TaktBreite = 10;
    list_->SampleToHdc(1, 1);
    list_->SampleToHdc(13005, 1);
    list_->SampleToHdc(7201, 0);
    list_->SampleToHdc(7201, 0);  // unchanged: not drawn again
    ASSERT_EQ(fake_.tiles.size(), 3u);
    EXPECT_EQ(fake_.tiles[0].set, 11);
    EXPECT_EQ(fake_.tiles[0].index, 3);
    EXPECT_TRUE(fake_.tiles[0].selected);
    EXPECT_EQ(fake_.tiles[1].set, 12);
    EXPECT_EQ(fake_.tiles[1].index, 1);
    EXPECT_FALSE(fake_.tiles[1].selected);  // the extended set has one look
    EXPECT_EQ(fake_.tiles[2].set, 13);
    EXPECT_EQ(fake_.tiles[2].width, 10);  // one bar
    // A row write in between (a rename) makes the same tile draw again.
    RenameRow(*ctx_, 7201, "new", "");
    list_->SampleToHdc(7201, 0);
    ASSERT_EQ(fake_.tiles.size(), 4u);
    EXPECT_EQ(fake_.tiles[3].name, "new");
}

TEST_F(Layout, NewestOwnSampleComesFirstInBuiltOrder) {
    row(10201, 12, 40);
    row(10202, 12, 40);
    row(10203, 12, 40);
    build();
    list_->SampleListeZeichnen(11);
    EXPECT_EQ(drawnSamples(), (std::vector<int32_t>{10203, 10202, 10201}));
    list_->SortierModus = 2;
    list_->sorting(0);
    list_->SampleListeZeichnen(11);
    EXPECT_EQ(drawnSamples(), (std::vector<int32_t>{10201, 10202, 10203}));
}

TEST_F(Layout, HiddenRowsKeepTheirWidthAndState) {
    row(7201, 11, 40);
    ctx_->library.Datei[7201] = "HYP01";
    row(7202, 11, 40);
    ctx_->library.Datei[7202] = "GRV01";
    row(7203, 11, 40, "", 0, 250);  // damaged state
    build();
    list_->SampleListeZeichnen(10);
    EXPECT_EQ(drawnSamples(), (std::vector<int32_t>{7202}));
    EXPECT_EQ(ctx_->library.Breite[7201], 40);
    EXPECT_EQ(ctx_->library.Breite[7203], 40);
    EXPECT_EQ(ctx_->library.zustand(7203), 250);
    EXPECT_FALSE(ctx_->BibliothekGeaendert);
    // On another page the Hyper prefix does not hide.
    ctx_->library.Gruppe[7201] = 1;
    build();
    list_->SampleListeZeichnen(0);
    EXPECT_EQ(drawnSamples(), (std::vector<int32_t>{7201}));
}

class StyleFilter : public ListTest {
  protected:
    StyleFilter() : ListTest(core::BuildEdition(core::EditionKind::Special)) {
        ctx_->ed_.StilNummer = 2;
        ctx_->ed_.MaxSampleTakte = 4;
    }
};

TEST_F(StyleFilter, OnlyTheStylesFilesAndOwnFilesWithoutOriginShow) {
    const auto prefix = core::stylePrefixes(2).front();
    row(1, 3, 40);
    ctx_->library.Datei[1] = prefix + "x";
    row(2, 3, 40);
    ctx_->library.Datei[2] = "ZZx";
    row(10201, 3, 40, "", 0, 99);  // own file, no origin
    row(10202, 3, 40, "", 1, 99);  // own file made from a library sample
    build();
    list_->SampleListeZeichnen(2);
    EXPECT_EQ(drawnSamples(), (std::vector<int32_t>{10201, 1}));
    EXPECT_EQ(ctx_->library.Breite[2], 40);
    // Pages 5 and 11 are not filtered.
    ctx_->library.Gruppe[2] = 6;
    build();
    list_->SampleListeZeichnen(5);
    EXPECT_EQ(drawnSamples(), (std::vector<int32_t>{2}));
}

// One tile per row: each is as wide as the area (drawn 40, but its full width never fits
// beside another).
class Scrolling : public ListTest {
  protected:
    void rows(int count) {
        for (int32_t i = 1; i <= 20; ++i) ctx_->library.deleteRow(i);
        for (int32_t i = 1; i <= count; ++i) row(i, 1, 100);
        build();
        list_->SampleListeZeichnen(0);
    }
};

TEST_F(Scrolling, ListeRunterStopsThreeRowsBeforeTheEndAndNotAtAllWithFewRows) {
    rows(5);
    EXPECT_EQ(list_->ZeilenAnzahl, 4);
    list_->ListeRunter();
    EXPECT_EQ(list_->ErsteZeile, 0);
    EXPECT_TRUE(fake_.called("repeat4/500"));
    for (int32_t i = 6; i <= 10; ++i) row(i, 1, 100);
    build();
    list_->SampleListeZeichnen(0);
    ASSERT_EQ(list_->ZeilenAnzahl, 9);
    EXPECT_TRUE(list_->WeitereZeilen);
    EXPECT_EQ(list_->KachelAnzahl, 5);
    for (int i = 0; i < 10; ++i) list_->ListeRunter();
    EXPECT_EQ(list_->ErsteZeile, 6);
    EXPECT_EQ(list_->ZielZeile, 6);
    EXPECT_EQ(drawnSamples(), (std::vector<int32_t>{7, 8, 9, 10}));
    EXPECT_EQ(list_->KachelY[0], 100);
    list_->ListeHoch();
    EXPECT_EQ(list_->ErsteZeile, 5);
    EXPECT_TRUE(fake_.called("repeat3/500"));
    list_->ListeNachOben();
    EXPECT_EQ(list_->ErsteZeile, 0);
}

TEST_F(Scrolling, TheSliderValueFollowsTheFirstRowWithoutDividingByZero) {
    rows(10);
    list_->ErsteZeile = 2;
    list_->SetVScroll();
    EXPECT_EQ(fake_.values[core::elementNumber(core::Element::ListSlider)], 21844);
    EXPECT_EQ(list_->ZielZeile, 2);
    rows(4);  // ZeilenAnzahl 3; ErsteZeile stays within the rows there are
    list_->SetVScroll();
    EXPECT_EQ(list_->ZeilenAnzahl, 3);
    EXPECT_EQ(fake_.values[core::elementNumber(core::Element::ListSlider)], 32767);
    // A list shrunk under a deep first row brings the row back into range.
    list_->ErsteZeile = 8;
    list_->SampleListeZeichnen(0);
    EXPECT_EQ(list_->ErsteZeile, 3);
    EXPECT_EQ(list_->ZielZeile, 3);
    list_->SetVScroll();
    EXPECT_GE(fake_.values[core::elementNumber(core::Element::ListSlider)], 0);
}

TEST_F(Scrolling, TheSliderAsksForARowAndTheTimerScrollsThere) {
    rows(10);
    list_->sliderMoved(0);
    EXPECT_EQ(list_->ZielZeile, 6);
    EXPECT_EQ(list_->ErsteZeile, 0);
    list_->timerTick();
    EXPECT_EQ(list_->ErsteZeile, 6);
    EXPECT_EQ(list_->KachelSample[0], 7);
    list_->sliderMoved(32767);
    list_->timerTick();
    EXPECT_EQ(list_->ErsteZeile, 0);
    rows(4);
    list_->sliderMoved(0);
    EXPECT_EQ(list_->ZielZeile, 0);
}

TEST_F(Scrolling, ScrollingAwayFromTheSelectionRowClearsItAtTheNextDraw) {
    rows(10);
    list_->SelSa(0, 0, 100, 100, 5);
    ASSERT_TRUE(list_->AuswahlVorhanden);
    list_->ListeRunter();
    EXPECT_FALSE(list_->AuswahlVorhanden);
    EXPECT_EQ(list_->KachelAuswahl[0], 0);
}


// The rows worked out for a page are kept between draws. After every kind of change a page
// drawn by the list that kept them must equal the page a new list draws from scratch over
// the same library, order and view.
class KeptRows;
struct ListChange {
    const char* name;
    std::function<void(KeptRows&)> apply;
};
void PrintTo(const ListChange& c, std::ostream* os) { *os << c.name; }

class KeptRows : public ListTest, public ::testing::WithParamInterface<ListChange> {
  public:
    SampleList& list() { return *list_; }
    SongContext& song() { return *ctx_; }
    void addRow(int32_t nr, int16_t gruppe, int32_t breite, std::string name) { row(nr, gruppe, breite, std::move(name)); }
    void editGeometry(const std::function<void(ListGeometry&)>& edit) {
        ListGeometry g = list_->geometry();
        edit(g);
        list_->setGeometry(g);
    }

  protected:
    void SetUp() override {
        // Widths 10..60 (the long ones capped at 40), names running against the numbers, so a
        // sort by name moves tiles between rows.
        for (int32_t i = 0; i < 40; ++i) row(kUserFrom + i, 1, 10 + 10 * (i * 7 % 6), "n" + std::to_string(100 - i));
        row(1, 2, 30, "other group");
        row(2, 2, 50, "other group 2");
        build();
        list_->ListeRunter();  // the view starts one row down
    }
    // The page as drawn: every copy with the tile it copies, the row count and the scroll state.
    static std::string page(SampleList& list, RecordingPorts& ports) {
        ports.copies.clear();
        ports.tiles.clear();
        list.SampleListeZeichnen(list.currentPage);
        std::string out = "rows " + std::to_string(list.ZeilenAnzahl) + " more " + std::to_string(list.WeitereZeilen) +
                          " first " + std::to_string(list.ErsteZeile) + " adder " +
                          std::to_string(ports.adders[core::elementNumber(core::Element::ListSlider)]) + "\n";
        EXPECT_EQ(ports.copies.size(), ports.tiles.size());
        for (size_t i = 0; i < ports.copies.size() && i < ports.tiles.size(); ++i) {
            const auto& c = ports.copies[i];
            const auto& t = ports.tiles[i];
            out += std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w) + "x" +
                   std::to_string(c.h) + " " + t.name + "|" + t.name2 + " " + std::to_string(t.width) +
                   (t.selected ? " sel" : "") + "\n";
        }
        return out;
    }
    std::string keptPage() { return page(*list_, fake_); }
    // A new list over the same library, built and sorted as the kept one, at the same view.
    std::string freshPage() {
        RecordingPorts ports;
        SampleList fresh(*ctx_, SampleListPorts{ports, ports, ports, ports, ports, ports});
        fresh.setGeometry(list_->geometry());
        fresh.SortierModus = list_->SortierModus;
        fresh.SampleListeAufbauen(0);
        fresh.AlleListenSortieren(fresh.SortierModus);
        fresh.ErsteZeile = fresh.ZielZeile = list_->ErsteZeile;
        fresh.currentPage = list_->currentPage;
        return page(fresh, ports);
    }
};

TEST_P(KeptRows, APageFromKeptRowsEqualsAFreshDrawing) {
    const std::string before = keptPage();
    ASSERT_EQ(before, freshPage());
    GetParam().apply(*this);
    const std::string after = freshPage();
    ASSERT_NE(after, before) << "the change shows on the page";
    EXPECT_EQ(keptPage(), after);
    EXPECT_EQ(keptPage(), after) << "drawn again";
}

const ListChange kListChanges[] = {
    {"Rename", [](KeptRows& t) { t.list().VorhoerSample = kUserFrom + 3, t.list().msgok("renamed", "x"); }},
    {"SampleAddedAndListRebuilt",
     [](KeptRows& t) {
         t.addRow(kUserFrom + 40, 1, 60, "added");
         t.list().SampleListeAufbauen(0);
         t.list().sorting(0);
     }},
    {"SelectedTilesDeletedWithoutRebuild",
     [](KeptRows& t) {
         SampleList& l = t.list();
         l.KachelAuswahl[0] = 1;
         l.AuswahlVorhanden = true;
         l.AuswahlZeile = static_cast<int16_t>(l.ErsteZeile);
         l.imloe();
     }},
    {"SampleMovedToAnotherGroup",
     [](KeptRows& t) {
         t.song().library.Gruppe[kUserFrom + 1] = 2;
         ++t.song().library.rowWrites;
         t.list().SampleListeAufbauen(0);
         t.list().sorting(0);
     }},
    {"AnotherGroupsPage", [](KeptRows& t) { t.list().SButt(1); }},
    {"SortedByName", [](KeptRows& t) { t.list().menuItem("sortalpha"); }},
    {"SortedByLength", [](KeptRows& t) { t.list().menuItem("sortlang"); }},
    {"WiderListArea", [](KeptRows& t) { t.editGeometry([](ListGeometry& g) { g.areaWidth = 140; }); }},
    {"MovedListArea", [](KeptRows& t) { t.editGeometry([](ListGeometry& g) { g.areaX = 30; }); }},
    {"WiderGap", [](KeptRows& t) { t.editGeometry([](ListGeometry& g) { g.gap = 6; }); }},
    {"NewTileHeight", [](KeptRows& t) { t.editGeometry([](ListGeometry& g) { g.tileHeight = 26; }); }},
    {"NewBarWidth", [](KeptRows& t) { t.list().setBarWidth(7); }},
    {"ShorterLongestTile", [](KeptRows& t) { t.song().ed_.MaxSampleTakte = 2; }},
    {"ScrolledDown", [](KeptRows& t) { t.list().ListeRunter(); }},
};
INSTANTIATE_TEST_SUITE_P(Changes, KeptRows, ::testing::ValuesIn(kListChanges),
                         [](const ::testing::TestParamInfo<ListChange>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace yx::song::ui::testing
