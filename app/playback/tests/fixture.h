// A song player wired to recording fakes, with helpers to lay out a song in code.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/playback/abspieler.h"
#include "app/playback/fakes/fakes.h"

namespace yx::playback::test {

struct Spieler {
    explicit Spieler(song::EditionArt art = song::EditionArt::Rilo3)
        : song(song::EditionBauen(art)),
          ab(song, zustand, {f.engine, f.endstufe, f.visualiser, f.effektStudio, f.songSeite, f.ui}) {
        f.songSeite.beiStop = [this](std::string_view) { ab.stopUndExportKern(); };
        f.engine.haeufigeAufzeichnen = false;
    }

    // Library row n: an own file of the given bars.
    void sample(int32_t n, int32_t takte) {
        song.Bib.Takte[static_cast<size_t>(n)] = takte;
        song.Bib.Pfad[static_cast<size_t>(n)] = "c:\\waves\\s" + std::to_string(n) + ".wav";
        song.Bib.setZustand(n, 99);
    }
    // Appends a placement (callers add them in position order).
    void platz(int32_t t, int32_t pos, int32_t n, int32_t links = 0, int32_t rechts = 0, int16_t vol = 0) {
        song::Spur& s = song.Spuren[static_cast<size_t>(t)];
        song::Platzierung& p = s.Slots[static_cast<size_t>(s.Anzahl++)];
        p.Pos = pos;
        p.SampleNr = static_cast<int16_t>(n);
        p.Links = links;
        p.Rechts = rechts;
        p.Volume = vol;
    }
    // Output stage position, past the first play-time changes.
    void spielZeit(int32_t bytes) {
        ab.ZeitWechselZaehler = 3;
        f.endstufe.spielZeit = bytes;
    }
    std::vector<std::string> zeilenMit(std::string_view teil) const {
        std::vector<std::string> r;
        for (const auto& z : f.aufzeichnung.zeilen())
            if (z.find(teil) != std::string::npos) r.push_back(z);
        return r;
    }
    size_t index(std::string_view zeile) const {
        const auto& z = f.aufzeichnung.zeilen();
        return static_cast<size_t>(std::find(z.begin(), z.end(), zeile) - z.begin());
    }

    fake::Alle f;
    song::SongContext song;
    WiedergabeZustand zustand;
    Abspieler ab;
};

}  // namespace yx::playback::test
