// The sample library table at run time: loading it at start-up, the row rules, display
// widths, and the engine's view of a row's state cell.
#pragma once

#include <cstdint>

#include "app/song/library_state.h"

namespace yx::song {

class SongContext;

// Start-up load: the state file (WindowsOrdner + IndexDatei) when it is longer than 149
// bytes, else the shipped index YaxoOrdner + "zul\" + DatenWort + ".inf". The table is not
// emptied first. The mode word has no effect.
LoadResult LoadZULs(SongContext& ctx, std::string_view modus = "aktiv");
std::string StateFilePath(const SongContext& ctx);
std::string indexFilePath(const SongContext& ctx);

// Breite = Takte x TaktBreite for every row 0 .. SampleTabelleMax (0 when it overflows).
void RecomputeWidths(SongContext& ctx, int32_t barWidth);

// The row's state cell for the engine, which reads it only through std::atomic_ref with
// acquire ordering; the cell never moves. nullptr outside the table.
int16_t* stateCell(SongContext& ctx, int32_t nr);

// Changes that must outlive the run mark the library changed (-1).
void DeleteRow(SongContext& ctx, int32_t nr);  // rows 1 .. max; row 0 is scratch
void RenameRow(SongContext& ctx, int32_t nr, std::string name, std::string name2);
void setQuickHelp(SongContext& ctx, bool on);

}  // namespace yx::song
