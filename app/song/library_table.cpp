/*
 * Finds the two library file paths, picks one at start-up and applies small edits to ctx.library.
 * Each edit that must be saved sets BibliothekGeaendert. Row edits ignore row 0 and any row past
 * max(), and such calls leave the flag unset. RecomputeWidths refills Breite from Takte, and
 * stateCell gives a row's cell pointer, or nullptr for a row outside the table.
 */
#include "app/song/library_table.h"

#include "app/song/song_model.h"
#include "platform/sys/files.h"

namespace yx::song {

std::string StateFilePath(const SongContext& ctx) {
    return ctx.WindowsOrdner + ctx.ed().IndexDatei;
}

std::string indexFilePath(const SongContext& ctx) {
    return ctx.YaxoOrdner + "zul\\" + ctx.ed().DatenWort + ".inf";
}

LoadResult LoadZULs(SongContext& ctx, std::string_view /*modus*/) {
    const std::string zustand = StateFilePath(ctx);
    const auto byteSize = sys::fileSizeOf(zustand);
    // The state file wins only when its size could be read and is over 149 bytes. A missing,
    // unsizable or 100-byte state file falls back to the shipped index.
    if (byteSize && *byteSize > 149) return BibliothekLaden(ctx, zustand);
    return BibliothekLaden(ctx, indexFilePath(ctx));
}

void RecomputeWidths(SongContext& ctx, int32_t barWidth) {
    Bibliothek& b = ctx.library;
    for (int32_t i = 0; i <= b.max(); ++i) {
        const int64_t w = static_cast<int64_t>(b.Takte[i]) * barWidth;
        // The product is formed in 64 bits, so 70000 bars at width 40000 (2.8e9, above INT32_MAX)
        // store 0 instead of wrapping.
        b.Breite[i] = w >= INT32_MIN && w <= INT32_MAX ? static_cast<int32_t>(w) : 0;
    }
}

int16_t* stateCell(SongContext& ctx, int32_t nr) {
    return ctx.library.valid(nr) ? ctx.library.libraryStateAddress(nr) : nullptr;
}

void DeleteRow(SongContext& ctx, int32_t nr) {
    if (nr < 1 || nr > ctx.library.max()) return;
    ctx.library.deleteRow(nr);
    ctx.BibliothekGeaendert = true;
}

void RenameRow(SongContext& ctx, int32_t nr, std::string name, std::string name2) {
    if (nr < 1 || nr > ctx.library.max()) return;
    ++ctx.library.rowWrites;
    ctx.library.Name[nr] = std::move(name);
    ctx.library.Name2[nr] = std::move(name2);
    ctx.BibliothekGeaendert = true;
}

void setQuickHelp(SongContext& ctx, bool on) {
    if (ctx.LibHeader.SchnellHilfe == on) return;
    ctx.LibHeader.SchnellHilfe = on;
    ctx.BibliothekGeaendert = true;
}

}  // namespace yx::song
