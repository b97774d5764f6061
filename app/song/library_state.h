// The library state file: 14 header items and one 12-item record per row in use, CP1252
// text with CR LF. The same layout serves the state file the program writes at shut-down
// and the index shipped with the sample archives.
//
// Quoted texts double an inner quote ("a""b"). A record that does not parse (sample number
// outside 1..SampleTabelleMax, a number that is not one or does not fit its width, an item
// missing at the end) stops the reading: the rows read so far stay, the byte offset is
// logged, and the file is copied aside as <name>.damaged-N so that the next save cannot
// lose the unread rows. A record is taken into its row only once it parsed whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/status.h"
#include "platform/sys/files.h"

namespace yx::song {

class SongContext;

enum class LoadStatus { Complete, Damaged, NotReadable };
struct LoadResult {
    LoadStatus status = LoadStatus::NotReadable;
    int32_t lineList = 0;            // records taken into the table
    size_t errorOffset = 0;       // byte offset of the record that did not parse
    std::string copyPath;         // the ".damaged-N" copy, when one was made
};

LoadResult BibliothekLaden(SongContext& ctx, std::string_view pfad);
// The same from bytes in memory (no copy aside is made).
LoadResult LibraryFromText(SongContext& ctx, std::string bytes);

// The file's bytes; rows with a Pfad get Offset 0 first.
std::string LibraryText(SongContext& ctx);
// Writes a sibling, checks every write, flushes and renames it over pfad; on failure the
// old file stays and the failure is logged. writeOut makes each write (a test gives one that
// fails); by default the plain write of writeToFile.
using FileWriter = std::function<bool(sys::FileHandle h, const char* dataBytes, size_t n)>;
bool writeToFile(sys::FileHandle h, const char* dataBytes, size_t n);
kit::Status BibliothekSpeichern(SongContext& ctx, std::string_view pfad, const FileWriter& writeOut = writeToFile);

// Items 4 and 5 of the file into KitStempel1/2, each only when not empty.
bool KitStempelLesen(SongContext& ctx, std::string_view pfad);
// The first n items of such a file (fewer when it ends early; none when unreadable).
std::vector<std::string> FirstEntries(std::string_view pfad, int n);

}  // namespace yx::song
