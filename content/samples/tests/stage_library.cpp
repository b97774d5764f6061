// Opening a generated stage tree through the program's library loader and archive opener.
#include "content/samples/tests/stage_library.h"

#include <gtest/gtest.h>

#include "app/song/archives.h"
#include "app/song/library_table.h"
#include "app/song/testing/complete_services.h"
#include "content/samples/mixes.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::demo::testing {

namespace fs = std::filesystem;

// Returns an empty vector when the native read fails, so a missing file and an empty file look the
// same to callers.
std::vector<uint8_t> readBytes(const fs::path& p) { return sys::readNativeFile(p.string()).value_or(std::vector<uint8_t>{}); }

// If the stage cannot become the path service's root, the result comes back with `ok` false and no
// rows, though the context is already built.
StageLibrary openStage(const fs::path& stage, song::EditionKind art) {
    StageLibrary s;
    // The context lives behind a pointer, so its address stays the same when the StageLibrary is
    // moved out of this function and handed on.
    s.ctx = std::make_unique<song::SongContext>(demo::editionFor(art));
    s.ctx->svc = song::testing::completeServices();
    song::SongContext& ctx = *s.ctx;
    const std::string before = sys::configuredRoot();
    if (!sys::configureRoot(stage.string())) return s;
    // No state file on the stage: the start-up load takes the shipped index.
    EXPECT_FALSE(sys::fileExists(song::StateFilePath(ctx)));
    // The index load and then the archive opener both run while the stage is the root. The
    // opener's folder is the program folder, then "zul\", then the edition's data word.
    s.load = song::BibliothekLaden(ctx, song::indexFilePath(ctx));
    song::ArchiveOeffnen(ctx, "", ctx.YaxoOrdner + "zul\\" + ctx.ed().DatenWort);
    // The root is put back before the table is copied, because the copy below only reads memory.
    sys::configureRoot(before);
    const song::Bibliothek& b = ctx.library;
    // Row numbers run from 1 to max() inclusive. Rows in state 0 are skipped, so `rows` holds only
    // occupied numbers, in ascending order.
    for (int32_t i = 1; i <= b.max(); ++i) {
        if (b.zustand(i) == 0) continue;
        const size_t n = size_t(i);
        Row r;
        r.nr = i, r.state = b.zustand(i), r.bars = b.Takte[n], r.group = b.Gruppe[n], r.origin = b.Herkunft[n];
        r.fileText = b.Datei[n], r.name = b.Name[n], r.name2 = b.Name2[n], r.path = b.Pfad[n];
        r.offset = b.Offset[n], r.byteSize = b.Groesse[n];
        // Only rows in the drum range carry groove cells, indexed from kDrumFrom. For example, row
        // kDrumFrom + 2 takes GrooveZellen[2]. Other rows keep all-zero cells.
        if (i >= song::kDrumFrom && i <= song::kDrumTo) r.cells = ctx.GrooveZellen[size_t(i - song::kDrumFrom)];
        s.rows.push_back(r);
    }
    // `ok` reflects only the index load's status. How the archive opener fared does not change it.
    s.ok = s.load.status == song::LoadStatus::Complete;
    return s;
}

std::vector<uint8_t> entryBytes(const song::SongContext& ctx, int32_t nr) {
    const auto place = song::ArchiveForRow(ctx, nr, song::ArchivePurpose::Playback);
    // No read is made without a place, with handle 0, with a negative offset or with a
    // non-positive size.
    if (!place || place->handle == 0 || place->offset < 0 || place->byteSize <= 0) return {};
    std::vector<uint8_t> b(size_t(place->byteSize));
    // A short positional read yields an empty vector, never a partial entry.
    if (sys::fileReadAt(place->handle, uint64_t(place->offset), b.data(), b.size()) != int64_t(b.size())) return {};
    return b;
}

}  // namespace yx::demo::testing
