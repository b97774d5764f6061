// The engine's side of the matrix read while the user-interface thread rebuilds and edits
// it: every cell a reader loads is a value some writer stored whole.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "app/drum_pads/tests/drum_fixture.h"

namespace yx::drum_pads::test {
namespace {

TEST(DrumMatrixThreadsTest, AReaderSeesWholeCellsWhileTheMatrixIsRebuiltAndEdited) {
    DrumFixture d;
    // Two grooves with every cell 0x1111 or 0x2222, placed alternately on 64 bars, so any whole
    // cell a rebuild stores is one of these or 0.
    const int32_t drum = d.song.ed().DrumSpur;
    for (int32_t g = 7200; g < 7202; ++g) {
        d.song.library.setLibraryState(g, 10);
        d.song.GrooveZellen[size_t(g - 7200)].fill(int16_t(g == 7200 ? 0x1111 : 0x2222));
    }
    for (int32_t bar = 0; bar < 64; ++bar) d.song.PlatzierungEinfuegen(drum, bar * 128, 7200 + bar % 2);
    d.f.ui.seiten = int32_t(core::PageBit::Matrix);

    std::atomic<bool> stop{false};
    std::atomic<int64_t> loads{0};
    std::set<int16_t> seen;
    // The reader loads the first cell of each of the 64 rows through atomic_ref, as the engine's
    // side would, while this thread rewrites them.
    auto* cells = static_cast<int16_t*>(d.drums.matrix().address());
    std::thread reader([&] {
        while (!stop.load(std::memory_order_acquire)) {
            for (int row = 0; row < 64; ++row) {
                seen.insert(std::atomic_ref<int16_t>(cells[row * kDrumCells]).load(std::memory_order_relaxed));
                loads.fetch_add(1, std::memory_order_relaxed);
            }
        }
    });
    for (int pass = 0; pass < 200; ++pass) {
        // Set on every pass so ReadDrumSpur rebuilds the matrix each time.
        d.song.DrumSpurGeaendert = true;
        d.drums.ReadDrumSpur();
        d.drums.GetTaktLeds(pass % 64, 1);
    }
    while (loads.load(std::memory_order_relaxed) == 0) std::this_thread::yield();
    stop.store(true, std::memory_order_release);
    reader.join();
    // A cell stored in halves would show up here as a value that mixes the two patterns.
    for (int16_t v : seen) EXPECT_TRUE(v == 0 || v == 0x1111 || v == 0x2222) << v;
}

}  // namespace
}  // namespace yx::drum_pads::test
