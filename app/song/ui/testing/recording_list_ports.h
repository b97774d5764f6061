// One fake for every port of the sample list: it records what the list draws, asks and starts,
// and answers the questions as the test sets them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/song/ui/sample_list.h"

namespace yx::song::ui::testing {

// One object can be passed as all six ports, so the calls of every interface land in the same logs
// in the order the list made them.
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
        // kind is the message-box style as passed, kept so a test can check which buttons were
        // asked for.
        uint32_t kind;
    };

    // The defaults show the sound group page, hide the main page, keep the eraser off and answer
    // Yes to every question.
    bool soundPage = true, mainPage = false, erase = false, answer = true;
    std::string choose;  // the menu item the popup answers
    // Left empty, rename answers nullopt; a test sets a pair to have the dialog return it.
    std::optional<std::pair<std::string, std::string>> renameAnswer;

    // Names in call order; hourglass(true) logs "hourglass" and hourglass(false) logs "pointer".
    std::vector<std::string> calls;
    std::vector<Copy> copies;
    std::vector<Tile> tiles;
    // Keyed by element, so a later set for the same element overwrites the earlier value and only
    // the last one is kept.
    std::map<int32_t, int32_t> adders, values;
    std::vector<Question> questions;
    std::vector<ListMenuItem> menu;
    int32_t menuX = 0, menuY = 0;
    // The three texts of the last rename dialog, replaced on each call.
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

    // The slot number in angle brackets, e.g. slot 12 gives "<12>", so a test can match prompts
    // without any text table.
    std::string textSlot(int slot) override { return "<" + std::to_string(slot) + ">"; }
    bool askYesNo(const std::string& prompt, const std::string& title, uint32_t kind) override {
        questions.push_back({prompt, title, kind});
        return answer;
    }
    // Only the last popup's position and items are kept; the answer is choose, which is empty
    // unless the test sets it.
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
    // Every path is logged and reported as deleted; no file is touched.
    bool deleteFile(const std::string& path) override {
        deleted.push_back(path);
        return true;
    }
    void SampiStarten(int32_t tile) override { dragged.push_back(tile); }
    void clearPreviewCompanions() override { calls.push_back("companions"); }
    void AuswahlAufheben() override { calls.push_back("AuswahlAufheben"); }
    void ZSpuren() override { calls.push_back("ZSpuren"); }
    void AlleSpurenNeu() override { calls.push_back("AlleSpurenNeu"); }
    // Kind and interval are joined into one entry, e.g. kind 2 every 50 ms logs "repeat2/50".
    void armRepeat(int16_t kind, int32_t intervalMs) override {
        calls.push_back("repeat" + std::to_string(kind) + "/" + std::to_string(intervalMs));
    }

    // True when the exact name was logged at least once; a linear scan that does not count
    // repeats.
    bool called(const std::string& name) const {
        for (const auto& c : calls)
            if (c == name) return true;
        return false;
    }
};

}  // namespace yx::song::ui::testing
