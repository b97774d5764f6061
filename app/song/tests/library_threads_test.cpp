#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/song/library_state.h"
#include "app/song/library_table.h"
#include "app/song/song_model.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::song {
namespace {

// The engine thread reads a row's state cell by address while the user-interface thread
// changes rows: every such access is atomic, so the reader sees either value, whole.
TEST(LibraryThreadsTest, StateCellReadByAddressWhileRowsChange) {
    Bibliothek b(21500);
    int16_t* zelle = b.libraryStateAddress(10200);
    std::atomic<bool> finished{false};
    std::thread engine([&] {
        while (!finished.load(std::memory_order_acquire)) {
            int16_t v = std::atomic_ref<int16_t>(*zelle).load(std::memory_order_acquire);
            ASSERT_TRUE(v == 0 || v == 99) << v;
        }
    });
    for (int i = 0; i < 20000; ++i) {
        b.Pfad[10200] = "c:\\take" + std::to_string(i % 7) + ".wav";
        b.setLibraryState(10200, 99);
        b.deleteRow(10200);
    }
    finished.store(true, std::memory_order_release);
    engine.join();
    EXPECT_EQ(b.zustand(10200), 0);
}

// The engine's reader loads cells through stateCell while the user-interface thread
// deletes rows, fills them again and loads the shipped index into fresh rows. The cells
// never move, and every value seen is one that was stored whole.
TEST(LibraryThreadsTest, CellsServedWhileRowsAreDeletedRefilledAndLoaded) {
    sys::testing::ScopedTestRoot root;
    ASSERT_TRUE(sys::createFolderTree("c:\\Yaxo\\zul\\"));
    ASSERT_TRUE(sys::createFolderTree("c:\\WINDOWS\\"));
    SongContext ctx(BuildEdition(EditionKind::Rilo3));
    ctx.WindowsOrdner = "c:\\WINDOWS\\";
    ctx.YaxoOrdner = "c:\\Yaxo\\";
    // A shipped index of rows 3000..3099 in state 2.
    {
        SongContext quelle(BuildEdition(EditionKind::Rilo3));
        for (int32_t i = 3000; i < 3100; ++i) {
            quelle.library.Name[i] = "s" + std::to_string(i);
            quelle.library.setLibraryState(i, 2);
        }
        ASSERT_TRUE(BibliothekSpeichern(quelle, indexFilePath(ctx)));
    }
    constexpr int32_t kRows[] = {10, 3050, 10200, 7300};
    int16_t* cellList[std::size(kRows)];
    for (size_t z = 0; z < std::size(kRows); ++z) cellList[z] = stateCell(ctx, kRows[z]);

    std::atomic<bool> finished{false};
    std::atomic<int> wrong{0};
    std::thread engine([&] {
        while (!finished.load(std::memory_order_acquire)) {
            for (int16_t* zelle : cellList) {
                const int16_t v = std::atomic_ref<int16_t>(*zelle).load(std::memory_order_acquire);
                if (v != 0 && v != 2 && v != 10 && v != 99) wrong.fetch_add(1, std::memory_order_relaxed);
            }
        }
    });
    for (int round = 0; round < 40; ++round) {
        for (int32_t nr : {10, 10200, 7300, 3050}) DeleteRow(ctx, nr);
        ctx.library.Pfad[10200] = "c:\\take.wav";
        ctx.library.setLibraryState(10200, 99);
        ctx.library.setLibraryState(7300, 10);
        ctx.library.setLibraryState(10, 2);
        LoadZULs(ctx);
    }
    finished.store(true, std::memory_order_release);
    engine.join();
    EXPECT_EQ(wrong.load(), 0);
    for (size_t z = 0; z < std::size(kRows); ++z) EXPECT_EQ(stateCell(ctx, kRows[z]), cellList[z]);
    EXPECT_EQ(ctx.library.zustand(3050), 2);
}

}  // namespace
}  // namespace yx::song
