// A sample list over a fresh song context, with every port recorded by one fake.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/song/testing/complete_services.h"
#include "app/song/ui/sample_list.h"

namespace yx::song::ui::testing {

struct RecordingPorts : ListWindow, TileDrawing, ListSliders, ListDialogs, ListMenus, ListSession {
    struct Copy {
        int32_t x, y, w, h;
    };
    struct Tile {
        int32_t set, index, width;
        std::string name, name2;
        bool selected;
    };
    struct Question {
        std::string prompt, title;
        uint32_t kind;
    };

    bool soundPage = true, mainPage = false, erase = false, answer = true;
    std::string choose;  // the menu item the popup answers
    std::optional<std::pair<std::string, std::string>> renameAnswer;

    std::vector<std::string> calls;
    std::vector<Copy> copies;
    std::vector<Tile> tiles;
    std::map<int32_t, int32_t> adders, values;
    std::vector<Question> questions;
    std::vector<ListMenuItem> menu;
    int32_t menuX = 0, menuY = 0;
    std::vector<std::string> renameShown;
    std::vector<std::string> deleted;
    std::vector<int32_t> dragged;

    bool soundGroupPageShown() const override { return soundPage; }
    bool mainPageShown() const override { return mainPage; }
    void copyListBackground() override { calls.push_back("background"); }
    void copyTile(int32_t x, int32_t y, int32_t w, int32_t h) override { copies.push_back({x, y, w, h}); }
    void invalidateListArea() override { calls.push_back("invalidate"); }
    void hourglass(bool on) override { calls.push_back(on ? "hourglass" : "pointer"); }
    void erasePointer() override { calls.push_back("erasePointer"); }

    void drawTile(int32_t set, int32_t index, int32_t width, const std::string& name, const std::string& name2,
                  bool selected) override {
        tiles.push_back({set, index, width, name, name2, selected});
    }
    void ReglerSetAdder(int32_t element, int32_t step) override { adders[element] = step; }
    void ReglerSetWert(int32_t element, int32_t value) override { values[element] = value; }

    std::string textSlot(int slot) override { return "<" + std::to_string(slot) + ">"; }
    bool askYesNo(const std::string& prompt, const std::string& title, uint32_t kind) override {
        questions.push_back({prompt, title, kind});
        return answer;
    }
    std::string popup(int32_t x, int32_t y, const std::vector<ListMenuItem>& items) override {
        menuX = x, menuY = y, menu = items;
        calls.push_back("popup");
        return choose;
    }
    std::optional<std::pair<std::string, std::string>> rename(const std::string& t1, const std::string& t2,
                                                              const std::string& label4) override {
        renameShown = {t1, t2, label4};
        return renameAnswer;
    }

    void AllStop() override { calls.push_back("AllStop"); }
    bool Radiermodus() const override { return erase; }
    void eraserOff() override { calls.push_back("eraserOff"); }
    bool deleteFile(const std::string& path) override {
        deleted.push_back(path);
        return true;
    }
    void SampiStarten(int32_t tile) override { dragged.push_back(tile); }
    void clearPreviewCompanions() override { calls.push_back("companions"); }
    void AuswahlAufheben() override { calls.push_back("AuswahlAufheben"); }
    void ZSpuren() override { calls.push_back("ZSpuren"); }
    void AlleSpurenNeu() override { calls.push_back("AlleSpurenNeu"); }
    void armRepeat(int16_t kind, int32_t intervalMs) override {
        calls.push_back("repeat" + std::to_string(kind) + "/" + std::to_string(intervalMs));
    }

    bool called(const std::string& name) const {
        for (const auto& c : calls)
            if (c == name) return true;
        return false;
    }
};

class ListTest : public ::testing::Test {
  protected:
    explicit ListTest(Edition ed = core::BuildEdition(core::EditionKind::Rilo3)) : ctx_(std::make_unique<SongContext>(ed)) {
        ctx_->svc = song::testing::completeServices();
        ctx_->TaktBreite = 10;
        ctx_->ed_.MaxSampleTakte = 4;  // tiles drawn at most 40 wide
        list_ = std::make_unique<SampleList>(*ctx_, SampleListPorts{&fake_, &fake_, &fake_, &fake_, &fake_, &fake_});
        ListGeometry g;
        g.areaX = 0, g.areaY = 100, g.areaWidth = 100, g.gap = 2, g.tileHeight = 20, g.layoutX = 5, g.layoutY = 7;
        list_->setGeometry(g);
    }
    // A present row of a group, width in pixels.
    void row(int32_t nr, int16_t gruppe, int32_t breite, std::string name = "", int16_t herkunft = 0,
             int16_t zustand = 1) {
        auto& b = ctx_->library;
        const auto n = static_cast<size_t>(nr);
        b.Gruppe[n] = gruppe;
        b.Breite[n] = breite;
        b.Takte[n] = breite / 10;
        b.Name[n] = std::move(name);
        b.Herkunft[n] = herkunft;
        b.setLibraryState(nr, zustand);
    }
    // The samples of a slot in the displayed order.
    std::vector<int32_t> slot(int j) const {
        std::vector<int32_t> out;
        for (int32_t p = list_->SlotEnde[static_cast<size_t>(j - 1)] + 1; p <= list_->SlotEnde[static_cast<size_t>(j)]; ++p)
            out.push_back(list_->SampleListe[static_cast<size_t>(p)]);
        return out;
    }
    void build() {
        list_->SampleListeAufbauen(0);
        list_->sorting(0);
    }
    std::vector<int32_t> drawnSamples() const {
        return {list_->KachelSample.begin(), list_->KachelSample.begin() + list_->KachelAnzahl};
    }

    RecordingPorts fake_;
    std::unique_ptr<SongContext> ctx_;
    std::unique_ptr<SampleList> list_;
};

}  // namespace yx::song::ui::testing
