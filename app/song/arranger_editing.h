// The editing operations on many placements at once: selection, the placement clipboard in
// the private temp folder, moving or copying dragged placements, dropping a sample onto a
// row, the erase hit, the undo copy and the song tempo's mapping to the pitch controls.
// No user interface: the arranger's geometry and drag state come in as plain values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/song/mix_file.h"
#include "app/song/song_model.h"

namespace yx::song {

// The clipboard and undo files inside the private temp folder.
inline constexpr std::string_view kClipboardName = "seltemp";
inline constexpr std::string_view kUndoName = "R3JUNDO.TMP";
inline constexpr size_t kClipboardRecordSize = 28;

// Where the arranger draws its rows, in window pixels.
struct ArrangerGeometry {
    int32_t UrsprungX = 0, UrsprungY = 0;
    int32_t ZeilenHoehe = 0, ZeilenAbstand = 0;
    double p = 1;            // pixels per tick
    double T = 0;            // the view's left tick
    int32_t ErsteSpur = 0;   // the track shown in the first row
};

// The placement a drag started on, as it was at the press.
struct DragState {
    int32_t BearbeiteteSpur = -1, BearbeitetePlatzierung = -1;
    Platzierung BearbeitungsKopie;
};

// A track and tick under a point of the rows.
struct RowHit {
    int32_t track = -1;
    int32_t tick = 0;
};

class ArrangerEditor {
  public:
    explicit ArrangerEditor(SongContext& song);

    void AllesMarkieren();
    // True when at least one placement was marked.
    bool AuswahlAufheben();
    void SpurAuswahlAufheben(int32_t t);
    void MarkierenImRechteck(const ArrangerGeometry& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             bool vorherLeeren);
    void AuswahlLoeschen();
    // Writes the marked placements to TempOrdner + name, whole (an atomic replace). False
    // when the file could not be written.
    bool AuswahlKopieren(std::string_view name);
    bool AuswahlAusschneiden(std::string_view name);
    // Inserts the clipboard's placements; records that fail the checks are skipped and
    // counted in the log. Returns the placements inserted.
    int32_t AuswahlEinfuegen(std::string_view name, int32_t ersteSpur, int32_t tickVersatz);
    // Move (verschieben) or copy of the dragged placement or of the whole selection.
    void PlatzierungenVerschieben(const DragState& drag, int32_t zielSpur, int32_t zielTick, bool verschieben);
    // Inserts a sample dropped at (x, y); the insert's index, -1 when nothing was placed.
    int32_t SampleAbwerfen(const ArrangerGeometry& g, int32_t x, int32_t y, int32_t sample, int32_t raster,
                           bool matrixPage);
    // The track and tick the eraser hits at (x, y); nothing outside the rows and 22 bars.
    std::optional<RowHit> eraseHit(const ArrangerGeometry& g, int32_t x, int32_t y) const;
    // Deletes the placement under (x, y); true when one was deleted.
    bool eraseAt(const ArrangerGeometry& g, int32_t x, int32_t y);

    int16_t ErsteKopierteSpur = 0;

  private:
    void flag(int32_t t);
    void putBack(int32_t t, const Platzierung& p);
    void moveGroup(const DragState& drag, int32_t zielSpur, int32_t zielTick, bool verschieben);
    void moveSingle(const DragState& drag, int32_t zielSpur, int32_t zielTick, bool verschieben);

    SongContext& s_;
    // A track's worth of placements, allocated on first use and kept between moves.
    struct TrackBuffer {
        std::unique_ptr<Platzierung[]> slots;
        int32_t size = 0;
        // Arrivals not copied yet: source track's slots [first, first + size), positions
        // moved by shift (a whole marked track, when nothing stays on the target).
        int32_t source = -1, first = 0, shift = 0;
        Platzierung* room();
    };
    // Per track: what stays on it (ZiehPuffer 1) and what arrives (ZiehPuffer 0); kept
    // between calls so a move allocates only once.
    std::vector<TrackBuffer> bleibt_, kommt_;
    std::vector<char> staysSet_;
};

// The song tempo as the pitch controls take it.
struct TempoMapping {
    int32_t tempo = 0;     // the tempo used (clamped to half .. twice the base tempo)
    int32_t p = 0;         // the engine's pitch
    int32_t s = 0;         // the tempo slider, 0 .. 32767
    int32_t rate = 0;      // the output stage's rate in Hz: the tempo as played
    bool changed = false;  // the tempo was clamped: the song differs from its file
};
TempoMapping tempoMapping(int32_t tempo, int32_t basis);

// The single-step undo copy: a mix without user samples in the temp folder. It belongs to
// the song it was taken from: a song opened or loaded drops it, so an undo can never bring one
// song's arrangement into another.
std::string undoPath(const SongContext& ctx);
bool UndoSpeichern(SongContext& ctx);
// True when no undo copy is left.
bool dropUndoCopy(const SongContext& ctx);
// Loads the undo copy when it exists (Missing otherwise, nothing touched); the song then
// differs from its file.
ReadResult UndoLaden(SongContext& ctx);

}  // namespace yx::song
