// Mix files of the two older generations, built byte by byte for the reader's tests, the
// mix load dialog's tests and the benchmark.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace yx::dlglib::testing {

struct ByteWriter {
    std::vector<uint8_t> b;
    void u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v);
        u16(v >> 16);
    }
    void text(const std::string& t) {
        u16(static_cast<uint32_t>(t.size()));
        b.insert(b.end(), t.begin(), t.end());
    }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
};

struct KitRange {
    uint32_t lower = 0, upper = 0;
    std::string name;
};

inline constexpr size_t kCells = 2808;

// Word, the grid (cell index, instrument), the skipped grid and, unless gridOnly, the kit
// section with its machine text and kits.
inline std::vector<uint8_t> firstGeneration(uint16_t word, const std::vector<std::pair<size_t, uint16_t>>& cells,
                                            bool gridOnly = true, const std::string& machine = "PC",
                                            const std::vector<KitRange>& kits = {}) {
    std::array<uint16_t, kCells> grid{};
    for (auto [i, v] : cells) grid[i] = v;
    ByteWriter w;
    w.u16(word);
    for (uint16_t c : grid) w.u16(c);
    w.zeros(2 * kCells);
    if (gridOnly) return w.b;
    w.u16(2566);
    w.u16(kits.empty() ? 1 : 2);
    w.text(machine);
    if (!kits.empty()) {
        w.u16(static_cast<uint32_t>(kits.size()));
        for (const KitRange& k : kits) {
            w.u16(k.lower);
            w.u16(k.upper);
            w.text(k.name);
        }
    }
    return w.b;
}

struct Placement {
    uint8_t kind = 0;
    int32_t start = 0;
    uint16_t instrument = 0;
};

struct SecondGeneration {
    uint32_t id = 2585, playTime = 0, tempo = 120;
    std::string composer = "Ann", title = "Tune", machine = "Box";
    std::vector<KitRange> kits = {{0, 0, "none"}};
    std::array<std::vector<Placement>, 17> tracks;
    uint32_t marker = 25852585;
    uint32_t extraInLastTrack = 0;  // a count claiming placements the block lacks
    std::vector<uint8_t> bytes() const {
        ByteWriter w;
        w.u32(id);
        w.u32(playTime);
        w.u16(0);
        w.u32(tempo);
        w.text(composer);
        w.text(title);
        w.zeros(18 * 4 + 2);
        w.text(machine);
        w.u16(static_cast<uint32_t>(kits.size() - 1));
        for (const KitRange& k : kits) {
            w.u32(k.lower);
            w.u32(k.upper);
            w.text(k.name);
        }
        for (int i = 0; i < 10; ++i) {
            w.text("s");
            w.u16(0);
            w.text("t");
            w.zeros(8);
        }
        w.zeros(18);
        ByteWriter block;
        for (size_t t = 0; t < tracks.size(); ++t) {
            block.u8(static_cast<uint32_t>(t + 1));
            block.u32(static_cast<uint32_t>(tracks[t].size()) + (t + 1 == tracks.size() ? extraInLastTrack : 0));
            for (const Placement& p : tracks[t]) {
                block.u8(p.kind);
                block.u32(static_cast<uint32_t>(p.start));
                block.u16(p.instrument);
                if (p.start >= 0) block.zeros(10);
                if (p.kind == 1) {
                    block.text("a");
                    block.text("bb");
                    block.text("");
                    block.zeros(2 + 4 + 2);
                } else if (p.kind == 2) {
                    block.zeros(20);
                    block.text("x");
                    block.text("yz");
                }
            }
        }
        w.u32(static_cast<uint32_t>(block.b.size() + 4));
        w.b.insert(w.b.end(), block.b.begin(), block.b.end());
        w.u32(marker);
        return w.b;
    }
};

}  // namespace yx::dlglib::testing
