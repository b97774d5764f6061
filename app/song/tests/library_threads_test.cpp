#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/song/song_model.h"

namespace yx::song {
namespace {

// The engine thread reads a row's state cell by address while the user-interface thread
// changes rows: every such access is atomic, so the reader sees either value, whole.
TEST(LibraryThreadsTest, StateCellReadByAddressWhileRowsChange) {
    Bibliothek b(21500);
    int16_t* zelle = b.zustandAdresse(10200);
    std::atomic<bool> ende{false};
    std::thread engine([&] {
        while (!ende.load(std::memory_order_acquire)) {
            int16_t v = std::atomic_ref<int16_t>(*zelle).load(std::memory_order_acquire);
            ASSERT_TRUE(v == 0 || v == 99) << v;
        }
    });
    for (int i = 0; i < 20000; ++i) {
        b.Pfad[10200] = "c:\\take" + std::to_string(i % 7) + ".wav";
        b.setZustand(10200, 99);
        b.zeileLoeschen(10200);
    }
    ende.store(true, std::memory_order_release);
    engine.join();
    EXPECT_EQ(b.zustand(10200), 0);
}

}  // namespace
}  // namespace yx::song
