#include "app/song/archives.h"

#include <sys/stat.h>

#include <cassert>

#include "app/song/library_state.h"
#include "app/song/song_model.h"
#include "platform/sys/paths.h"

namespace yx::song {

sys::FileHandle ArchivDateien::oeffnen(std::string_view pfad, uint32_t zugriff, uint32_t teilen, sys::Disposition disp,
                                       bool /*sequentiell*/) {
    // Linux reads ahead on its own; the hint has nothing to map to.
    return sys::fileOpen(pfad, zugriff, teilen, disp);
}

void ArchivDateien::schliessen(sys::FileHandle h) {
    sys::fileClose(h);
}

ArchivDateien::Art ArchivDateien::art(std::string_view pfad) {
    const auto nativ = sys::toNative(pfad);
    struct stat st {};
    if (!nativ || ::stat(nativ->c_str(), &st) != 0) return Art::Fehlt;
    return S_ISREG(st.st_mode) ? Art::Datei : Art::Anderes;
}

namespace {

void stopPruefen(const ArchivTabelle& a) {
    // The engine reads through these handles; they change only while it is stopped.
    assert(!a.engineGestoppt || a.engineGestoppt());
    (void)a;
}

// Read-only, sharing reads, and only a regular file: paths here may come from files.
sys::FileHandle nurLesen(ArchivDateien& d, std::string_view pfad, bool sequentiell) {
    if (pfad.empty() || d.art(pfad) != ArchivDateien::Art::Datei) return 0;
    const sys::FileHandle h = d.oeffnen(pfad, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting, sequentiell);
    return h > 0 ? h : 0;
}

}  // namespace

AltAusgabe AltAusgabeFuer(const SongContext& ctx) {
    const Edition& ed = ctx.ed();
    if (ed.Vimsa) return {{"r_yaxo2.inf", "t_yaxo2.inf", "t_yaxo.inf"}, "vimsa20"};
    if (ed.Kolbo) return {{"h_yaxo2.inf"}, "kolbo20"};
    return {{"d_yaxo2.inf"}, "rilo20"};
}

void ArchiveSchliessen(SongContext& ctx) {
    ArchivTabelle& a = ctx.Archive;
    stopPruefen(a);
    ArchivDateien& d = *a.dateien;
    if (a.ZweitArchiv == a.HauptArchiv) a.ZweitArchiv = 0;
    for (sys::FileHandle* slot :
         {&a.HauptArchiv, &a.AltArchiv, &a.KitArchiv1, &a.KitArchiv2, &a.KitArchiv3, &a.ZweitArchiv, &a.ExtraArchiv}) {
        if (*slot != 0) d.schliessen(*slot);
        *slot = 0;
    }
}

void ArchiveOeffnen(SongContext& ctx, std::string_view zweitPfad, std::string_view hauptPfad) {
    ArchiveSchliessen(ctx);
    ArchivTabelle& a = ctx.Archive;
    ArchivDateien& d = *a.dateien;
    a.HauptArchivPfad = hauptPfad;
    a.ZweitArchivPfad = zweitPfad;

    a.ZweitArchiv = nurLesen(d, zweitPfad, false);

    sys::FileHandle h = 0;
    if (!hauptPfad.empty()) {
        h = d.oeffnen(hauptPfad, sys::kReadWrite, sys::kShareReadWrite, sys::Disposition::OpenAlways, true);
        if (h <= 0) h = nurLesen(d, hauptPfad, false);
    }
    a.HauptArchiv = h > 0 ? h : 0;

    const AltAusgabe alt = AltAusgabeFuer(ctx);
    for (const std::string& name : alt.dateien) {
        const std::string zustand = ctx.WindowsOrdner + name;
        if (d.art(zustand) != ArchivDateien::Art::Datei) continue;
        const auto e = ErsteEintraege(zustand, 1);
        if (!e.empty() && !e[0].empty()) a.AltArchiv = nurLesen(d, e[0] + alt.datenWort, false);
        break;
    }

    const BibliothekKopf& k = ctx.BibKopf;
    a.KitArchiv1 = nurLesen(d, k.KitArchivPfad1, true);
    a.KitArchiv2 = nurLesen(d, k.KitArchivPfad2, true);
    a.KitArchiv3 = nurLesen(d, k.KitArchivPfad3, true);
    a.ExtraArchiv = nurLesen(d, k.ExtraArchivPfad, true);
}

std::optional<ArchivOrt> ArchiveForRow(const SongContext& ctx, int32_t nr, ArchivePurpose zweck) {
    const Bibliothek& b = ctx.Bib;
    if (!b.gueltig(nr)) return std::nullopt;
    const ArchivTabelle& a = ctx.Archive;
    sys::FileHandle h = 0;
    switch (b.zustand(nr)) {
        case 1: h = a.AltArchiv != 0 || zweck == ArchivePurpose::Messen ? a.AltArchiv : a.HauptArchiv; break;
        case 2: h = a.HauptArchiv; break;
        case 3: h = a.KitArchiv1; break;
        case 4: h = a.KitArchiv2; break;
        case 5: h = a.KitArchiv3; break;
        case 6: h = a.ZweitArchiv != 0 ? a.ZweitArchiv : a.HauptArchiv; break;
        case 9: h = a.ExtraArchiv; break;
        case 99: return ArchivOrt{0, 0, 0, b.Pfad[static_cast<size_t>(nr)]};
        default: return std::nullopt;
    }
    if (h == 0) return std::nullopt;
    const auto i = static_cast<size_t>(nr);
    return ArchivOrt{h, b.Offset[i], b.Groesse[i], {}};
}

}  // namespace yx::song
