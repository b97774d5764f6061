/*
 * Opens, closes and picks the sample-archive handles of a song context. ArchiveOeffnen first
 * closes every slot through ArchiveSchliessen, then fills the second, main, previous-edition, kit
 * and extra slots, each left 0 when its file cannot be opened. ArchiveForRow then maps a library
 * row's state number to one of these handles plus the row's offset and size. All opening goes
 * through the table's ArchiveFiles, so a replacement can record it.
 */
#include "app/song/archives.h"

#include <sys/stat.h>

#include <cassert>

#include "app/song/library_state.h"
#include "app/song/song_model.h"
#include "platform/sys/paths.h"

namespace yx::song {

sys::FileHandle ArchiveFiles::openArchive(std::string_view path, uint32_t access, uint32_t parts, sys::Disposition disp,
                                       bool /*sequential*/) {
    // Linux reads ahead on its own; the hint has nothing to map to.
    return sys::fileOpen(path, access, parts, disp);
}

void ArchiveFiles::closeArchive(sys::FileHandle h) {
    sys::fileClose(h);
}

ArchiveFiles::Art ArchiveFiles::art(std::string_view path) {
    const auto native = sys::toNative(path);
    struct stat st {};
    // A path that does not convert or cannot be stat'ed counts as Missing; stat follows links, so
    // a link to a regular file counts as Datei.
    if (!native || ::stat(native->c_str(), &st) != 0) return Art::Missing;
    return S_ISREG(st.st_mode) ? Art::Datei : Art::Other;
}

namespace {

void checkStop(const ArchiveTable& a) {
    // The engine reads through these handles; they change only while it is stopped.
    assert(!a.engineStopped || a.engineStopped());
    (void)a;
}

// Read-only, sharing reads, and only a regular file: paths here may come from files.
sys::FileHandle readOnly(ArchiveFiles& d, std::string_view path, bool sequential) {
    // An empty path, a non-regular file or a failed open all give 0, the value every slot uses for
    // no archive.
    if (path.empty() || d.art(path) != ArchiveFiles::Art::Datei) return 0;
    const sys::FileHandle h = d.openArchive(path, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting, sequential);
    return h > 0 ? h : 0;
}

}  // namespace

OldOutput OldOutputFor(const SongContext& ctx) {
    const Edition& ed = ctx.ed();
    if (ed.Vimsa()) return {{"r_yaxo2.inf", "t_yaxo2.inf", "t_yaxo.inf"}, "vimsa20"};
    if (ed.Kolbo()) return {{"h_yaxo2.inf"}, "kolbo20"};
    return {{"d_yaxo2.inf"}, "rilo20"};
}

void ArchiveSchliessen(SongContext& ctx) {
    ArchiveTable& a = ctx.Archive;
    checkStop(a);
    ArchiveFiles& d = *a.fileList;
    // When the second slot holds the main slot's handle it is cleared first, so that handle is
    // closed once, not twice.
    if (a.ZweitArchiv == a.HauptArchiv) a.ZweitArchiv = 0;
    for (sys::FileHandle* slot :
         {&a.HauptArchiv, &a.AltArchiv, &a.KitArchiv1, &a.KitArchiv2, &a.KitArchiv3, &a.ZweitArchiv, &a.ExtraArchiv}) {
        if (*slot != 0) d.closeArchive(*slot);
        *slot = 0;
    }
}

void ArchiveOeffnen(SongContext& ctx, std::string_view zweitPfad, std::string_view hauptPfad) {
    ArchiveSchliessen(ctx);
    ArchiveTable& a = ctx.Archive;
    ArchiveFiles& d = *a.fileList;
    a.HauptArchivPfad = hauptPfad;
    a.ZweitArchivPfad = zweitPfad;

    a.ZweitArchiv = readOnly(d, zweitPfad, false);

    sys::FileHandle h = 0;
    if (!hauptPfad.empty()) {
        // The main archive is opened read-write and created when missing; if that fails, a
        // read-only open of an existing regular file is tried.
        h = d.openArchive(hauptPfad, sys::kReadWrite, sys::kShareReadWrite, sys::Disposition::OpenAlways, true);
        if (h <= 0) h = readOnly(d, hauptPfad, false);
    }
    a.HauptArchiv = h > 0 ? h : 0;

    const OldOutput alt = OldOutputFor(ctx);
    // The first state file that exists as a regular file decides: its first entry plus the data
    // word is the previous archive's path, and an empty entry leaves AltArchiv at 0 and still ends
    // the search.
    for (const std::string& name : alt.fileList) {
        const std::string stateFile = ctx.WindowsOrdner + name;
        if (d.art(stateFile) != ArchiveFiles::Art::Datei) continue;
        const auto e = FirstEntries(stateFile, 1);
        if (!e.empty() && !e[0].empty()) a.AltArchiv = readOnly(d, e[0] + alt.dataWord, false);
        break;
    }

    const LibraryHeader& k = ctx.LibHeader;
    // An empty path in the library header leaves its slot at 0.
    a.KitArchiv1 = readOnly(d, k.KitArchivPfad1, true);
    a.KitArchiv2 = readOnly(d, k.KitArchivPfad2, true);
    a.KitArchiv3 = readOnly(d, k.KitArchivPfad3, true);
    a.ExtraArchiv = readOnly(d, k.ExtraArchivPfad, true);
}

std::optional<ArchiveLocation> ArchiveForRow(const SongContext& ctx, int32_t nr, ArchivePurpose use) {
    const Bibliothek& b = ctx.library;
    if (!b.valid(nr)) return std::nullopt;
    const ArchiveTable& a = ctx.Archive;
    sys::FileHandle h = 0;
    switch (b.zustand(nr)) {
        // With no previous archive open, playback falls back to the main archive, but Measure
        // keeps the 0, so the row gets nothing.
        case 1: h = a.AltArchiv != 0 || use == ArchivePurpose::Measure ? a.AltArchiv : a.HauptArchiv; break;
        case 2: h = a.HauptArchiv; break;
        case 3: h = a.KitArchiv1; break;
        case 4: h = a.KitArchiv2; break;
        case 5: h = a.KitArchiv3; break;
        // With no second archive open, the main archive serves the row.
        case 6: h = a.ZweitArchiv != 0 ? a.ZweitArchiv : a.HauptArchiv; break;
        case 9: h = a.ExtraArchiv; break;
        // The row's own file: no handle, zero offset and size, and a view of the row's Pfad.
        case 99: return ArchiveLocation{0, 0, 0, b.Pfad[static_cast<size_t>(nr)]};
        default: return std::nullopt;
    }
    // A state whose slot is closed yields nothing rather than a zero handle.
    if (h == 0) return std::nullopt;
    const auto i = static_cast<size_t>(nr);
    return ArchiveLocation{h, b.Offset[i], b.Groesse[i], {}};
}

}  // namespace yx::song
