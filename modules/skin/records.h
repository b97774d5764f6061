// The records and text tables of the skin store, shared by the skin reader, the element
// values, the scenes and the tools. Field names and order follow the skin description's
// own names, so a reader can trace each field to the rule that fills it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/numbers.h"

namespace yx::skin {

using kit::Long;

// A text table with rows 0..2 and columns 0..n; an empty table is "not allocated". Row 0
// and column 0 stay empty.
struct TextTable {
    std::vector<std::array<std::string, 3>> columns;

    bool allocated() const { return !columns.empty(); }
    Long lastColumn() const { return static_cast<Long>(columns.size()) - 1; }
    // Allocates the single column 0 (a new element's table).
    void reset() { columns.assign(1, {}); }
    // Adds the next column and returns its number.
    Long addColumn() {
        if (columns.empty()) columns.resize(1);
        columns.emplace_back();
        return lastColumn();
    }
    std::string& cell(int row, Long column) { return columns[static_cast<std::size_t>(column)][row]; }
    const std::string& cell(int row, Long column) const { return columns[static_cast<std::size_t>(column)][row]; }
    bool operator==(const TextTable&) const = default;
};

struct SkinApplikation {
    std::string title;
    std::string textpath;
    std::string skinfile;
    std::string quicktipfont;
    Long quicktipfontsize = 0;
    std::string quicktipbackcolor;
    std::string quicktipforecolor;

    bool operator==(const SkinApplikation&) const = default;
};

// Element-name lists keep the empty entry 0; an empty vector is a list never dimensioned.
using NameList = std::vector<std::string>;

struct SkinSzene {
    std::string name;
    std::string path;
    Long started = 0;
    NameList firstelements;
    NameList secondelements;
    NameList lastelements;
    std::string windowname;
    std::string mask;
    Long width = 0;
    Long top = 0;
    Long height = 0;
    Long left = 0;
    std::string inifile;

    bool operator==(const SkinSzene&) const = default;
};

struct SkinBitmap {
    std::string scene;
    std::string subtyp;
    std::string name;
    std::string font;
    Long size = 0;
    std::string color;
    std::string alignment;
    std::string style;
    std::string orientation;
    std::string text;
    Long left = 0;
    Long top = 0;
    Long width = 0;
    Long height = 0;
    std::string path;
    Long loaded = 0;
    std::intptr_t handle = 0;  // picture handle from the picture loader
    std::intptr_t pixels = 0;  // address of the pixel rows, 3 bytes a pixel
    Long rowbytes = 0;

    bool operator==(const SkinBitmap&) const = default;
};

struct SkinElement {
    std::string name;
    std::string scene;
    std::string subtyp;
    std::string quicktip;
    Long quicktipwait = 0;
    std::string cursor;
    std::string state;
    Long resizeleft = 0;
    Long resizetop = 0;
    Long patternx = 0;
    Long patterny = 0;
    std::string clickmask;
    std::string active;
    std::string passive;
    std::string passiverollover;
    std::string activerollover;
    Long left = 0;
    Long top = 0;
    Long width = 0;
    Long height = 0;
    std::string functionname;
    std::string functionvalue;
    TextTable shortcuts;
    Long pointerposition = 0;
    Long phases = 0;
    Long defaultphase = 0;
    Long min = 0;
    Long max = 0;
    Long med = 0;
    Long pointermin = 0;
    Long pointermax = 0;
    Long pointermed = 0;
    std::string orientation;
    Long pointerwidth = 0;
    Long pointerheight = 0;
    std::string uppercurve;
    std::string lowercurve;
    TextTable values;
    std::string radiogroup;
    std::string direction;
    Long startwert = 0;
    std::string persistent;
    std::string behave;
    std::string order;
    float pressposition = 0;
    std::int32_t reserved1 = 0;  // kept for the record's layout; never read or written
    std::int32_t reserved2 = 0;
    Long fadestart = 0;
    std::string scrollercornerlt;
    std::string scrollercornerrb;
    std::string scrollerbackground;
    std::string scrollerheadlt;
    std::string scrollerheadrb;
    std::string scrollerhead;
    Long grabposition = 0;
    Long scrollheadminsize = 0;
    Long specialindex = 0;

    bool operator==(const SkinElement&) const = default;
};

}  // namespace yx::skin
