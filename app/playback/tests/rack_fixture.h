// A small world for the effect rack, the booster and the editor host: element states, page
// bits, texts and equaliser bands in maps, every call recorded in one CallLog.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/playback/wave_editor_ports.h"
#include "app/playback/effect_rack.h"
#include "app/playback/output_stage_settings.h"
#include "app/playback/testing/fakes.h"
#include "app/playback/testing/recording_effect_rack.h"

namespace yx::playback::testing {

// The neighbour queries read from public maps, and the setters write into them and also pass the
// call on to the recording base, so every change also appears as a row in log.
// std::map::operator[] inserts a default on first read, so an unset element state reads 0, an
// unset band 0.0 and an unset text empty.
class RackWorld : public RecordingRackNeighbours {
  public:
    // The log is attached in the constructor, before any call can record a row.
    RackWorld() { setCallLog(&log); }

    core::EditionKind edition() override { return ed; }
    int32_t baseTempo() override { return tempo; }
    bool pageShown(int32_t bit) override { return (pages & bit) != 0; }
    int16_t elementState(int32_t onr) override { return states[onr]; }
    void setElement(int32_t onr, int16_t state) override {
        states[onr] = state;
        RecordingRackNeighbours::setElement(onr, state);
    }
    // A slider set from a store: its state, logged as "slider(onr,value)".
    void setSlider(int32_t onr, int32_t value) override {
        states[onr] = static_cast<int16_t>(value);
        log.enter("slider(" + std::to_string(onr) + "," + std::to_string(value) + ")");
    }
    std::string languageText(std::string_view key) override { return texts[std::string(key)]; }
    double eqBand(int32_t i) override { return bands[i]; }
    void setEqBand(int32_t i, double g) override {
        bands[i] = g;
        RecordingRackNeighbours::setEqBand(i, g);
    }
    LibrarySample librarySample(int32_t n) override { return library[n]; }
    int32_t archiveHandle(int32_t zustand) override { return archives[zustand]; }
    bool stretchPreviewPlays() override { return stretchPlays; }
    std::string workFile() override { return work; }
    std::string workFileNew() override { return fresh; }
    std::string workFileBackup() override { return backup; }
    bool renameFile(const std::string& from, const std::string& to) override {
        // A countdown: with failRename set to 2, the first rename passes (2 to 1), the second
        // fails (1 to 0), and later ones pass. Zero means no rename fails.
        if (failRename > 0 && --failRename == 0) return false;
        return RecordingRackNeighbours::renameFile(from, to);
    }

    bool called(const std::string& row) const {
        return std::find(log.lineList().begin(), log.lineList().end(), row) != log.lineList().end();
    }
    size_t count(const std::string& prefix) const {
        // Counts rows that begin with the prefix; rfind at position 0 only matches at the start.
        return static_cast<size_t>(std::count_if(log.lineList().begin(), log.lineList().end(),
                                                 [&](const std::string& r) { return r.rfind(prefix, 0) == 0; }));
    }
    // Position of a row, or the log's size when it is missing.
    size_t at(const std::string& row) const {
        return static_cast<size_t>(std::find(log.lineList().begin(), log.lineList().end(), row) -
                                   log.lineList().begin());
    }

    core::CallLog log;
    // Defaults: edition Rilo3, tempo 140 and the effect page shown; tests change them as needed.
    core::EditionKind ed = core::EditionKind::Rilo3;
    int32_t tempo = 140;
    int32_t pages = core::pageBitNumber(core::PageBit::Effect);
    std::map<int32_t, int16_t> states;
    std::map<std::string, std::string> texts;
    std::map<int32_t, double> bands;
    std::map<int32_t, LibrarySample> library;
    std::map<int32_t, int32_t> archives;
    bool stretchPlays = false;
    std::string work, fresh, backup;
    int failRename = 0;  // the n-th rename from now fails
};

}  // namespace yx::playback::testing
