// A song player wired to recording fakes, with helpers to lay out a song in code.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/playback/song_player.h"
#include "app/playback/testing/fakes.h"

namespace yx::playback::test {

// Whether the player's cursor draws on the recording the test reads.
enum class Cursor { Unwatched, Watched };

struct PlayerFixture {
    // screen: the cursor's screen when the test brings its own (watched cursors only).
    explicit PlayerFixture(song::EditionKind art = song::EditionKind::Rilo3, Cursor cursor = Cursor::Unwatched,
                           CursorScreenPort* screen = nullptr)
        : song(song::BuildEdition(art)),
          ab(song, playState,
             {f.engine, f.endstufe, f.visualiser, f.effectStudio, f.songPage, f.ui, f.routines, f.routines,
              f.routines, f.routines, f.routines},
             cursor == Cursor::Watched
                 ? CursorNeighbours{f.cursorView, screen != nullptr ? *screen : f.screen, f.sliderWidgets}
                 : f.unwatchedCursor.neighbours()) {
        f.songPage.onStop = [this](std::string_view) { ab.stopAndExportCore(); };
        f.engine.recordFrequent = false;
    }

    // Library row n: an own file of the given bars.
    void sample(int32_t n, int32_t bars) {
        song.library.Takte[static_cast<size_t>(n)] = bars;
        song.library.Pfad[static_cast<size_t>(n)] = "c:\\waves\\s" + std::to_string(n) + ".wav";
        song.library.setLibraryState(n, 99);
    }
    // Appends a placement (callers add them in position order).
    void space(int32_t t, int32_t pos, int32_t n, int32_t left = 0, int32_t right = 0, int16_t vol = 0) {
        song::Spur& s = song.Spuren[static_cast<size_t>(t)];
        song::Platzierung& p = s.Slots[static_cast<size_t>(s.Anzahl++)];
        p.Pos = pos;
        p.SampleNr = static_cast<int16_t>(n);
        p.Links = left;
        p.Rechts = right;
        p.Volume = vol;
    }
    // Output stage position, past the first play-time changes.
    void playTimeNow(int32_t bytes) {
        PlayerInternals::of(ab).ZeitWechselZaehler = 3;
        f.endstufe.playTimeNow = bytes;
    }
    std::vector<std::string> rowsWith(std::string_view teil) const {
        std::vector<std::string> r;
        for (const auto& z : f.callLog.lineList())
            if (z.find(teil) != std::string::npos) r.push_back(z);
        return r;
    }
    size_t index(std::string_view rowIndex) const {
        const auto& z = f.callLog.lineList();
        return static_cast<size_t>(std::find(z.begin(), z.end(), rowIndex) - z.begin());
    }

    fake::AllCalls f;
    song::SongContext song;
    PlaybackState playState;
    SongPlayer ab;
};

}  // namespace yx::playback::test
