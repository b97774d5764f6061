// DrumMatrix: the step masks per bar that the engine's drum machine reads without a lock.
// 1003 rows of 17 signed 16-bit cells, row after row: cells 0..15 are the masks of pads
// 1..16 (bit s = sixteenth s, step 15 is the sign bit), cell 16 the groove's library
// sample number (0 or below: no groove). Rows 0..999 are the song's bars, row 1002 the
// groove preview. Allocated once and never moved; the user-interface thread writes each
// cell whole with a relaxed atomic store, so a reader sees the old or the new value.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace yx::playback {

inline constexpr int kDrumRows = 1003, kDrumCells = 17, kSongBars = 1000, kPreviewRow = 1002;
inline constexpr int kGrooveCell = 16;

using StepRow = std::array<int16_t, 16>;

class DrumMatrix {
  public:
    DrumMatrix() : cells_(std::make_unique<int16_t[]>(size_t(kDrumRows) * kDrumCells)) {}
    DrumMatrix(const DrumMatrix&) = delete;
    DrumMatrix& operator=(const DrumMatrix&) = delete;

    static bool validRow(int row) { return row >= 0 && row < kDrumRows; }
    int16_t cell(int row, int c) const {
        return std::atomic_ref<int16_t>(at(row, c)).load(std::memory_order_relaxed);
    }
    void setCell(int row, int c, int16_t v) { std::atomic_ref<int16_t>(at(row, c)).store(v, std::memory_order_relaxed); }
    StepRow steps(int row) const {
        StepRow r{};
        for (int c = 0; c < 16; ++c) r[size_t(c)] = cell(row, c);
        return r;
    }
    void setSteps(int row, const StepRow& r) {
        for (int c = 0; c < 16; ++c) setCell(row, c, r[size_t(c)]);
    }
    void clearRow(int row) {
        for (int c = 0; c < kDrumCells; ++c) setCell(row, c, 0);
    }
    int16_t groove(int row) const { return cell(row, kGrooveCell); }
    // Row 0, cell 0: what the engine is handed ("Adrum").
    void* address() { return cells_.get(); }

  private:
    int16_t& at(int row, int c) const { return cells_[size_t(row) * kDrumCells + size_t(c)]; }
    std::unique_ptr<int16_t[]> cells_;
};

}  // namespace yx::playback
