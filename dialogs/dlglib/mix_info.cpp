// The mix information reader: title, composer, tempo, play time and instrument counts of
// mix files of the two older generations of the song format.
#include <algorithm>
#include <bitset>
#include <memory>

#include "dialogs/dlglib/dlglib.h"
#include "platform/sys/files.h"

namespace yx::dlglib {

namespace {

constexpr size_t kGridCells = 2808;
constexpr size_t kGridEnd = 2 + 2 * 2 * kGridCells;  // 11234: the word and both grids
constexpr uint32_t kEndMarker = 25852585;
constexpr uint32_t kInstrumentLimit = 17200;
constexpr size_t kTracks = 17;
constexpr size_t kTextLimit = 256;

bool newGeneration(uint32_t w) { return w == 2585 || w == 2185 || w == 4585; }

// Reads little-endian numbers and texts from a byte range; any read past its end fails
// the reader for good.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> b) : b_(b) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ >= b_.size(); }
    size_t left() const { return ok_ ? b_.size() - pos_ : 0; }
    uint32_t u8() { return static_cast<uint32_t>(take(1)); }
    uint32_t u16() { return static_cast<uint32_t>(take(2)); }
    uint32_t u32() { return static_cast<uint32_t>(take(4)); }
    void skip(size_t n) {
        if (!ok_ || n > b_.size() - pos_) {
            ok_ = false;
            return;
        }
        pos_ += n;
    }
    // A 16-bit length (at most 256) and that many bytes.
    std::string text() {
        const size_t n = u16();
        if (!ok_ || n > kTextLimit || n > b_.size() - pos_) {
            ok_ = false;
            return {};
        }
        std::string t(reinterpret_cast<const char*>(b_.data() + pos_), n);
        pos_ += n;
        return t;
    }
    void skipText() {
        const size_t n = u16();
        if (!ok_ || n > kTextLimit || n > b_.size() - pos_) {
            ok_ = false;
            return;
        }
        pos_ += n;
    }
    std::span<const uint8_t> bytes(size_t n) {
        if (!ok_ || n > b_.size() - pos_) {
            ok_ = false;
            return {};
        }
        std::span<const uint8_t> s = b_.subspan(pos_, n);
        pos_ += n;
        return s;
    }

  private:
    uint64_t take(size_t n) {
        if (!ok_ || n > b_.size() - pos_) {
            ok_ = false;
            return 0;
        }
        const uint8_t* p = b_.data() + pos_;
        pos_ += n;
        switch (n) {
            case 1: return p[0];
            case 2: return uint64_t(p[0]) | uint64_t(p[1]) << 8;
            default: return uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16 | uint64_t(p[3]) << 24;
        }
    }
    std::span<const uint8_t> b_;
    size_t pos_ = 0;
    bool ok_ = true;
};

MixInfoRecord notReadable() { return MixInfoRecord{}; }

struct Ranges {
    int64_t N0 = 729, N1 = 0, I0 = 0, I1 = 32767;
    std::array<int64_t, kKits> L{}, U{};
};

void setPlayTime(MixInfoRecord& r, uint32_t seconds) {
    r.hours = static_cast<int32_t>(seconds / 3600);
    r.minutes = static_cast<int32_t>((seconds / 60) % 60);
    r.seconds = static_cast<int32_t>(seconds % 60);
}

// Play time and counts of a first-generation grid.
void gridStatistics(MixInfoRecord& r, const std::array<uint16_t, kGridCells>& cells, const Ranges& g) {
    // Bars of 8 cells, the last bar included: the play time runs to the end of the last
    // bar that holds a note.
    uint32_t lastBar = 0;
    for (size_t i = 0; i < kGridCells; ++i)
        if (cells[i] != 0) lastBar = static_cast<uint32_t>(i / 8 + 1);
    const uint32_t total = lastBar * 240 / static_cast<uint32_t>(r.tempo);
    r.hours = static_cast<int32_t>(total / 3600);
    r.minutes = static_cast<int32_t>((total / 60) % 60);
    r.seconds = static_cast<int32_t>(((total % 60) / 10 + 1) * 10);
    // The kits that take part, in order.
    std::array<uint8_t, kKits> kitOf{};
    std::array<int64_t, kKits> lower{}, upper{};
    size_t active = 0;
    for (size_t k = 0; k < kKits; ++k)
        if (g.U[k] != 0 && g.L[k] < g.U[k]) {
            kitOf[active] = static_cast<uint8_t>(k);
            lower[active] = g.L[k];
            upper[active++] = g.U[k];
        }
    // Each distinct instrument number counts once, in the first range that holds it.
    std::bitset<65536> seen;
    for (uint16_t c : cells) {
        if (c == 0 || seen[c]) continue;
        seen[c] = true;
        if (g.N0 < c && c <= g.N1) {
            ++r.normalInstruments;
        } else if (g.I0 < c && c <= g.I1) {
            ++r.importedInstruments;
        } else {
            for (size_t i = 0; i < active; ++i)
                if (lower[i] < c && c <= upper[i]) {
                    ++r.kitCounts[kitOf[i]];
                    break;
                }
        }
    }
}

}  // namespace

MixInfoRecord ReadMixInfoOld(std::span<const uint8_t> bytes, std::string_view defaultMachine) {
    MixInfoRecord r;
    ByteReader in(bytes);
    if (bytes.size() < kGridEnd) return notReadable();
    const uint32_t word = in.u16();
    std::array<uint16_t, kGridCells> cells{};
    std::span<const uint8_t> grid = in.bytes(2 * kGridCells);
    for (size_t i = 0; i < kGridCells; ++i) cells[i] = static_cast<uint16_t>(grid[2 * i] | grid[2 * i + 1] << 8);
    in.skip(2 * kGridCells);
    r.formatWord = static_cast<int32_t>(word);
    Ranges g;
    if (word == 2567 || word == 2581) {
        r.tempo = 180, g.N1 = 1879, g.I0 = 1880;
    } else if (word == 2568 || word == 2582) {
        r.tempo = 96, g.N1 = 2071, g.I0 = 2072;
    } else {
        r.tempo = 140, g.N1 = 2082, g.I0 = 2083;
    }
    if (in.atEnd()) {
        r.machine = cutText(defaultMachine);
        gridStatistics(r, cells, g);
        return r;
    }
    const uint32_t section = in.u16();
    const uint32_t sections = in.u16();
    r.machine = in.text();
    if (!in.ok() || section < 2566 || section > 2568 || sections < 1) return notReadable();
    if (sections > 1) {
        const uint32_t kits = in.u16();
        if (!in.ok() || kits < 1 || kits > kKits) return notReadable();
        int64_t smallest = 32767;
        for (uint32_t k = 0; k < kits; ++k) {
            g.L[k] = in.u16();
            g.U[k] = in.u16();
            r.kitNames[k] = in.text();
            if (!in.ok()) return notReadable();
            smallest = std::min(smallest, g.L[k]);
        }
        g.I1 = smallest;
    }
    gridStatistics(r, cells, g);
    return r;
}

MixInfoRecord ReadMixInfoNew(std::span<const uint8_t> bytes) {
    MixInfoRecord r;
    ByteReader in(bytes);
    const uint32_t id = in.u32();
    const uint32_t playTime = in.u32();
    in.skip(2);
    const uint32_t tempo = in.u32();
    r.composer = in.text();
    r.title = in.text();
    in.skip(18 * 4 + 2);
    r.machine = in.text();
    const uint32_t kits = in.u16() + 1;
    if (!in.ok() || kits > kKits) return notReadable();
    Ranges g;
    for (uint32_t k = 0; k < kits; ++k) {
        g.L[k] = in.u32();
        g.U[k] = in.u32();
        r.kitNames[k] = in.text();
    }
    for (int i = 0; i < 10; ++i) {
        in.skipText();
        in.skip(2);
        in.skipText();
        in.skip(8);
    }
    in.skip(18);
    const uint32_t blockLength = in.u32();
    if (!in.ok() || blockLength < 4) return notReadable();
    std::span<const uint8_t> block = in.bytes(blockLength - 4);
    const uint32_t marker = in.u32();
    if (!in.ok() || marker != kEndMarker) return notReadable();

    // Marks by instrument number: the kind of its last placement plus one.
    auto marks = std::make_unique<std::array<uint16_t, kInstrumentLimit>>();
    marks->fill(0);
    ByteReader t(block);
    for (uint32_t track = 1; track <= kTracks; ++track) {
        if (t.u8() != track) return notReadable();
        const uint32_t count = t.u32();
        for (uint32_t p = 0; p < count && t.ok(); ++p) {
            std::span<const uint8_t> fixed = t.bytes(7);
            if (!t.ok()) return notReadable();
            const uint32_t kind = fixed[0];
            const int32_t s = static_cast<int32_t>(fixed[1] | uint32_t(fixed[2]) << 8 | uint32_t(fixed[3]) << 16 |
                                                   uint32_t(fixed[4]) << 24);
            const uint32_t instrument = fixed[5] | uint32_t(fixed[6]) << 8;
            if (s >= 0) t.skip(10);
            if (kind == 1) {
                t.skipText();
                t.skipText();
                t.skipText();
                t.skip(2 + 4 + 2);
            } else if (kind == 2) {
                t.skip(20);
                t.skipText();
                t.skipText();
            }
            if (!t.ok() || instrument >= kInstrumentLimit) return notReadable();
            (*marks)[instrument] = static_cast<uint16_t>(kind + 1);
        }
        if (!t.ok()) return notReadable();
    }
    for (uint32_t n = 0; n < kInstrumentLimit; ++n) {
        switch ((*marks)[n]) {
            case 1: ++r.normalInstruments; break;
            case 2: ++r.importedInstruments; break;
            case 3: ++r.thirdKindInstruments; break;
            case 4:
                for (size_t k = 0; k < kKits; ++k)
                    if (g.U[k] != 0 && g.L[k] < n && n <= g.U[k]) ++r.kitCounts[k];
                break;
            default: break;
        }
    }
    r.formatWord = static_cast<int32_t>(id);
    r.tempo = static_cast<int32_t>(tempo);
    setPlayTime(r, playTime);
    return r;
}

MixInfoRecord readMixInfoBytes(std::span<const uint8_t> bytes, std::string_view defaultMachine) {
    if (bytes.size() < 2) return notReadable();
    const uint32_t word = bytes[0] | (uint32_t(bytes[1]) << 8);
    if (newGeneration(word)) return ReadMixInfoNew(bytes);
    if (bytes.size() < kGridEnd) return notReadable();
    return ReadMixInfoOld(bytes, defaultMachine);
}

MixInfoRecord ReadMixInfo(std::string_view path) {
    std::optional<std::vector<uint8_t>> bytes = sys::readWholeFile(path);
    if (!bytes) return notReadable();
    return readMixInfoBytes(*bytes, state().machineText);
}

}  // namespace yx::dlglib
