// The sample archives: seven slots of open file handles, the rule that picks a row's
// handle, and how they are opened and closed. The engine reads through the handles on its
// own thread with positional reads; the slots themselves change only on the user-interface
// thread, and only while the engine is stopped (asserted in debug builds).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/files.h"

namespace yx::song {

class SongContext;

// How an archive is opened; the system's opener, or a test's recorder.
class ArchiveFiles {
  public:
    enum class Art { Missing, Datei, Other };  // missing, regular file, folder/device/FIFO
    virtual ~ArchiveFiles() = default;
    virtual sys::FileHandle openArchive(std::string_view path, uint32_t access, uint32_t parts, sys::Disposition disp,
                                    bool sequential);
    virtual void closeArchive(sys::FileHandle h);
    virtual Art art(std::string_view path);
};

struct ArchiveTable {
    sys::FileHandle AltArchiv = 0, HauptArchiv = 0, KitArchiv1 = 0, KitArchiv2 = 0, KitArchiv3 = 0, ZweitArchiv = 0,
                    ExtraArchiv = 0;
    std::string HauptArchivPfad, ZweitArchivPfad;
    std::shared_ptr<ArchiveFiles> fileList = std::make_shared<ArchiveFiles>();
    // True while the engine plays nothing (before its start, or stopped with no preview).
    std::function<bool()> engineStopped;
};

// What a caller hands the engine for a row: a handle with the row's offset and size, or,
// for an own file (state 99), no handle, the path and 0 for both.
enum class ArchivePurpose { Playback, Measure };  // playback; pad rendering and tempo measuring
struct ArchiveLocation {
    sys::FileHandle handle = 0;
    int32_t offset = 0;
    int32_t byteSize = 0;
    std::string_view path;  // the row's Pfad; valid until the row changes
};

// The handle rule; nothing for an empty or unknown state, or when no slot serves the row.
std::optional<ArchiveLocation> ArchiveForRow(const SongContext& ctx, int32_t nr, ArchivePurpose use);

// Closes every slot, then opens the second archive (zweitPfad, empty for none), the local
// main archive (created when missing), the previous edition's archive and the kit and
// extra archives named in the library header.
void ArchiveOeffnen(SongContext& ctx, std::string_view zweitPfad, std::string_view hauptPfad);
void ArchiveSchliessen(SongContext& ctx);

// The previous edition's state file names (tried in order) and data word.
struct OldOutput {
    std::vector<std::string> fileList;
    std::string dataWord;
};
OldOutput OldOutputFor(const SongContext& ctx);

}  // namespace yx::song
