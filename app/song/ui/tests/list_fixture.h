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
#include "app/song/ui/testing/recording_list_ports.h"

namespace yx::song::ui::testing {

class ListTest : public ::testing::Test {
  protected:
    explicit ListTest(Edition ed = core::BuildEdition(core::EditionKind::Rilo3)) : ctx_(std::make_unique<SongContext>(ed)) {
        ctx_->svc = song::testing::completeServices();
        ctx_->TaktBreite = 10;
        ctx_->ed_.MaxSampleTakte = 4;  // tiles drawn at most 40 wide
        list_ = std::make_unique<SampleList>(*ctx_, SampleListPorts{fake_, fake_, fake_, fake_, fake_, fake_});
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
