// A generated stage tree as the program sees it: the shipped index read by the program's
// library loader and the archives opened by its opener, for the demo library's tests.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/song/library_state.h"
#include "app/song/song_model.h"

namespace yx::demo::testing {

std::vector<uint8_t> readBytes(const std::filesystem::path& p);

// A row of the library table, as the program loaded it.
struct Row {
    int nr = 0, state = 0, bars = 0, group = 0, origin = 0;
    std::string fileText, name, name2, path;
    int32_t offset = 0, byteSize = 0;
    std::array<int16_t, 16> cells{};
};

struct StageLibrary {
    std::unique_ptr<song::SongContext> ctx;
    song::LoadResult load;
    std::vector<Row> rows;  // ascending numbers
    bool ok = false;        // the index read whole
};

// Loads the stage's index into a context of the edition (drive C: on the stage for the
// start-up load and the archive opener) and opens its archives. The handles stay open until
// the context closes them; the path service's root is put back afterwards.
StageLibrary openStage(const std::filesystem::path& stage, song::EditionKind art);

// An entry's bytes, read from the handle the program picks for the row with positional
// reads; empty when the row has no archive or the read falls short.
std::vector<uint8_t> entryBytes(const song::SongContext& ctx, int32_t nr);

}  // namespace yx::demo::testing
