// The groove matrix: rebuilt from the drum track's placements, edited bar by bar on the
// matrix page (an edited bar becomes a groove entry of the library and a placement on the
// drum track), previewed through row 1002; and the pad page's display.
#include <algorithm>

#include "app/core/command_words.h"
#include "app/drum_pads/drums.h"
#include "app/playback/mixer_controls.h"
#include "app/playback/song_player.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"
#include "platform/sys/paths.h"

namespace yx::drum_pads {

using namespace playback;

namespace E = drum_elements;

namespace {

bool emptyRow(const StepRow& r) {
    return std::all_of(r.begin(), r.end(), [](int16_t c) { return c == 0; });
}

// A placement at tick 104 plays in bar 1: bars are rounded up from three quarters.
int32_t barOf(int32_t pos) {
    const int64_t p = int64_t(pos) + 32;
    return int32_t(p >= 0 ? p / song::kTicksPerBar : -((-p + song::kTicksPerBar - 1) / song::kTicksPerBar));
}

}  // namespace

// The drum-track placement whose bar is t (its position rounded as ReadDrumSpur rounds it).
int32_t Drums::placementOfBar(int32_t t) const {
    const auto& track = song_.Spuren[size_t(drumTrack())];
    for (int32_t i = 0; i < track.Anzahl && i < song::kTrackSlots; ++i)
        if (barOf(track.Slots[size_t(i)].Pos) == t) return i;
    return -1;
}

// Rebuilds the matrix rows from the drum-track placements. Placements at bars 2 and 5 clear the
// groove rows 0 to 1, fill row 2, clear rows 3 to 4, fill row 5, and leave rows 6 onwards to the
// final clear. Rows without a groove cell (groove below 1) are never cleared here.
void Drums::ReadDrumSpur() {
    // Returns without touching the matrix, and DrumSpurGeaendert stays as it was.
    if (song_.ed().Vimsa()) return;
    const auto& track = song_.Spuren[size_t(drumTrack())];
    // Clears only rows in [from, to) that hold a groove, clamped to the song's bars; an empty or
    // reversed range clears nothing.
    auto clearGrooveRows = [this](int32_t from, int32_t to) {
        for (int32_t r = std::max(from, 0); r < std::min(to, kSongBars); ++r)
            if (matrix_.groove(r) >= 1) matrix_.clearRow(r);
    };
    // The highest bar filled so far. Because of the max, a placement earlier than one already read
    // still fills its row but clears nothing, and a second placement in the same bar overwrites
    // the first.
    int32_t previous = -1;
    bool skipped = false;
    for (int32_t i = 0; i < track.Anzahl && i < song::kTrackSlots; ++i) {
        const song::Platzierung& p = track.Slots[size_t(i)];
        const int32_t sample = p.SampleNr;
        const int32_t bar = barOf(p.Pos);
        // A damaged mix may hold other samples on the drum track: they have no groove cells.
        if (sample < song::kDrumFrom || sample > song::kDrumTo || bar < 0 || bar >= kSongBars) {
            skipped = true;
            continue;
        }
        clearGrooveRows(previous + 1, bar);
        // The cells come from the groove's stored cells, indexed from the start of the drum range;
        // the groove cell then holds the sample number itself.
        matrix_.setSteps(bar, song_.GrooveZellen[size_t(sample - song::kDrumFrom)]);
        matrix_.setCell(bar, kGrooveCell, int16_t(sample));
        previous = std::max(previous, bar);
    }
    // Clears the groove rows after the last filled bar, or every groove row when no placement was
    // used.
    clearGrooveRows(previous + 1, kSongBars);
    // Logged once per rebuild, however many placements were skipped.
    if (skipped) log("ReadDrumSpur: a drum-track placement outside the drum range was skipped");
    SetTaktLeds(rotTakt());
    song_.DrumSpurGeaendert = false;
}

// The current mix's file name without its folder and from its first dot on, so
// "songs/party.v2.mix" gives "party"; "Groove" when that leaves nothing.
std::string Drums::grooveName() const {
    std::string name = song_.currentMixFile;
    if (const size_t s = name.find_last_of("\\/"); s != std::string::npos) name = name.substr(s + 1);
    if (const size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    return name.empty() ? std::string("Groove") : name;
}

// No free groove entry: the library, the groove cells and the placements stay as they are.
void Drums::grooveRangeFull(int32_t t, int16_t groove, int imode) {
    // With a groove in the bar, the bar and the working row go back to that groove's stored cells,
    // so the edit that found no free entry is dropped. The LEDs are redrawn only for an LED edit
    // (imode 0) on the matrix page.
    if (groove >= 1) {
        const StepRow& cells = song_.GrooveZellen[size_t(groove - song::kDrumFrom)];
        matrix_.setSteps(t, cells);
        working_ = cells;
        if (imode == 0 && n_.ui.pageActive(core::PageBit::Matrix)) n_.widgets.MatrixSetLeds(cells);
    }
    std::string text = hooks_.languageText("M_GROOVES_FULL");
    if (text.empty()) text = "No free groove slot left";
    n_.ui.Textanzeige("Status", text);
    // During a merge only the first full library is logged; outside a merge every one is.
    if (!mergeRunning || !fullLoggedInMerge_) log("GetTaktLeds: no free groove entry left for bar " + std::to_string(t));
    if (mergeRunning) fullLoggedInMerge_ = true;
}

// Turns bar t's cells into library state. imode 0 reads the matrix page's LEDs and copies the
// differing step cells into row t. Any other imode takes row t as it stands and always counts as
// changed, so it can never empty a bar.
void Drums::GetTaktLeds(int32_t t, int imode) {
    if (t < 0 || t >= kSongBars) return;
    // Outside a merge the once-per-merge log flag starts over on each call.
    if (!mergeRunning) fullLoggedInMerge_ = false;
    bool changed = false, empty = false;
    if (imode != 0) {
        working_ = matrix_.steps(t);
        changed = true;
    } else {
        working_ = n_.widgets.MatrixGetLeds();
        for (int c = 0; c < 16; ++c) {
            if (working_[size_t(c)] != matrix_.cell(t, c)) {
                matrix_.setCell(t, c, working_[size_t(c)]);
                changed = true;
            }
        }
        empty = emptyRow(working_);
    }
    const int16_t groove = matrix_.groove(t);
    // Only a groove cell inside the drum range counts as a groove; any other non-zero value is
    // treated as none.
    const bool hasGroove = groove >= song::kDrumFrom && groove <= song::kDrumTo;
    // Only "used by more than one bar" matters: the count stops at two.
    int32_t uses = 0;
    if (!empty && hasGroove)
        for (int32_t r = 0; r < kSongBars && uses < 2; ++r) uses += matrix_.groove(r) == groove ? 1 : 0;
    auto& lib = song_.library;
    // A new groove entry is made for a bar with no groove, or for a changed bar whose groove other
    // bars share, so that those bars keep their cells.
    if (!empty && (!hasGroove || (changed && uses > 1))) {
        // freeGrooveEntry gives 0 when the library has no free groove entry.
        const int32_t n = song::freeGrooveEntry(song_);
        if (n == 0) return grooveRangeFull(t, hasGroove ? groove : int16_t(0), imode);
        const std::string name = grooveName();
        // The new entry is numbered one past the largest number among entries of the same name
        // whose state is 10, the state it gets below. Numbers "1" and "3" give "4"; no such entry
        // gives "1".
        double largest = 0;
        for (int32_t g = song::kDrumFrom; g <= song::kDrumTo; ++g) {
            if (lib.zustand(g) != 10 || !kit::equalText(lib.Name[size_t(g)], name)) continue;
            largest = std::max(largest, kit::val(lib.Name2[size_t(g)]));
        }
        // The cells are stored under the new entry before the bar's groove cell points at it.
        song_.GrooveZellen[size_t(n - song::kDrumFrom)] = working_;
        matrix_.setCell(t, kGrooveCell, int16_t(n));
        lib.Breite[size_t(n)] = song_.TaktBreite;
        lib.Takte[size_t(n)] = 1;
        lib.Pfad[size_t(n)].clear();
        lib.Name[size_t(n)] = name;
        lib.Name2[size_t(n)] = std::to_string(kit::saturatingCast<int64_t>(largest + 1));  // largest >= 0
        lib.Herkunft[size_t(n)] = 0;
        lib.Gruppe[size_t(n)] = 11;
        lib.setLibraryState(n, 10);
        song_.BibliothekGeaendert = true;
        // The bar's placement of the old groove gives way to the new one.
        if (const int32_t old = placementOfBar(t); old >= 0) song_.PlatzierungLoeschen(drumTrack(), old);
        song_.PlatzierungEinfuegen(drumTrack(), t * song::kTicksPerBar, n);
        // During a merge the arranger is not redrawn per edit; the sample list rebuild can still
        // be deferred by holdListRebuild.
        if (!mergeRunning) n_.songPage.arrangerNew();
        sortingDrum();
    } else if (!empty && hasGroove) {
        song_.BibliothekGeaendert = true;
        song_.GrooveZellen[size_t(groove - song::kDrumFrom)] = working_;
        // Every bar of that groove changes with it (row t already holds the cells).
        if (uses > 1)
            for (int32_t r = 0; r < kSongBars; ++r)
                if (r != t && matrix_.groove(r) == groove) matrix_.setSteps(r, working_);
    } else if (empty && matrix_.groove(t) != 0) {
        matrix_.setCell(t, kGrooveCell, 0);
        if (const int32_t idx = placementOfBar(t); idx >= 0) song_.PlatzierungLoeschen(drumTrack(), idx);
        n_.songPage.arrangerNew();
    }
}

// Loads bar t into the working row and, with loop play on, restarts the engine's drum machine at
// rotTakt(), not at t.
void Drums::SetTaktLeds(int32_t t) {
    if (!DrumMatrix::validRow(t)) return;
    working_ = matrix_.steps(t);
    if (n_.ui.pageActive(core::PageBit::Matrix)) n_.widgets.MatrixSetLeds(working_);
    if (n_.ui.elementState(core::elementNumber(core::Element::MatrixLoopPlay)) == 1)
        n_.engine.RDrum(core::engine_drum::StartTakt, rotTakt(), 0);
}

// With loop play off while the song plays, the song is stopped and loop play switched on. The
// drums are started only when not already running, but the running flags are set on every call.
void Drums::PlayMatrix() {
    auto& ui = n_.ui;
    if (ui.elementState(core::elementNumber(core::Element::MatrixLoopPlay)) == 0 && state_.playing()) {
        loopRequest_ = true;
        player_().AllStop(core::stop_word::Normal);
        ui.setElementNow(core::elementNumber(core::Element::MatrixLoopPlay), 1);
    }
    if (!running_) {
        if (ui.elementState(core::elementNumber(core::Element::MatrixLoopPlay)) != 1) {
            ui.setElementNow(core::elementNumber(core::Element::MatrixLoopPlay), 1);
            loopRequest_ = true;
        }
        DrumPlay("normal");
    }
    running_ = true;
    player_().setDrumRunning(true);
}

// True only on the matrix page with loop play on, for a sample inside the third sample range,
// bounds included.
bool Drums::DrumDoppelTest(int32_t SampleNummer) {
    return n_.ui.pageActive(core::PageBit::Matrix) &&
           n_.ui.elementState(core::elementNumber(core::Element::MatrixLoopPlay)) == 1 &&
           SampleNummer >= song_.SampleBereiche[2].Von && SampleNummer <= song_.SampleBereiche[2].Bis;
}

// Acts only when the element is off. Filter and echo are stored as -1 and distortion as 1, which
// ZeigeDrums shows as lit. Any other element is switched on but nothing is recalculated.
void Drums::DLedAktivieren(std::string_view, int32_t onum) {
    auto& ui = n_.ui;
    if (ui.elementState(onum) != 0) return;
    ui.setElementNow(onum, 1);
    auto& d = song_.Drums;
    if (onum == core::elementNumber(core::Element::DrumFilter)) {
        d.FilterLed = -1;
        n_.engine.RDrum(core::engine_drum::DFilterLed, -1, 0);
    } else if (onum == core::elementNumber(core::Element::DrumEcho)) {
        d.EchoLed = -1;
        n_.engine.RDrum(core::engine_drum::DEchoLed, -1, 0);
    } else if (onum == core::elementNumber(core::Element::DrumDistortion)) {
        d.DistortionLed = 1;
        n_.engine.RDrum(core::engine_drum::DDistortionLed, 1, 0);
    } else {
        return;
    }
    DrumNeuberechnung();
}

// Shows the song's pad and drum settings. The reverse LEDs, the drum LEDs and the mixer's drum
// slider are always set, the pan knobs only with the mixer page, and the pitch, name and volume
// controls and the drum knobs only with the pad page.
void Drums::ZeigeDrums() {
    const auto& ed = song_.ed();
    if (ed.Vimsa() || ed.Special()) return;
    auto& ui = n_.ui;
    auto& w = n_.widgets;
    const bool padPage = ui.pageActive(core::PageBit::Pads);
    const bool mixer = ui.pageActive(core::PageBit::Mixer);
    for (int pad = 1; pad <= 16; ++pad) {
        const song::Pad& p = song_.PadTabelle[size_t(pad)];
        ui.setElementNow(E::kFirstReverseLed + pad, p.Reverse != 0 ? 1 : 0);
        if (mixer) w.setPanKnob(E::kFirstPanKnob + pad, p.Pan / 255.0);
        if (padPage) {
            // +12 semitones gives 32768, one past the slider's range.
            w.setSlider(E::kFirstPitchSlider + pad, std::min(32767, kit::roundedOrZero(p.Pitch * 16384.0 / 12) + 16384));
            w.showText("PadPitch", pad - 1, std::to_string(p.Pitch));
            w.showText("PadNamen", pad - 1, p.Name);
            w.setSlider(E::kFirstVolumeSlider + pad, p.Volume);
        }
    }
    const auto& d = song_.Drums;
    ui.setElementNow(core::elementNumber(core::Element::DrumFilter), d.FilterLed != 0 ? 1 : 0);
    ui.setElementNow(core::elementNumber(core::Element::DrumEcho), d.EchoLed != 0 ? 1 : 0);
    ui.setElementNow(core::elementNumber(core::Element::DrumDistortion), d.DistortionLed == 1 ? 1 : 0);
    if (padPage) {
        for (auto [onr, value] :
             {std::pair<int32_t, int32_t>{core::elementNumber(core::Element::DrumCutOff), d.CutOff},
              {core::elementNumber(core::Element::DrumResonance), d.Resonanz},
              {core::elementNumber(core::Element::DrumEchoTime), d.EchoZeit},
              {core::elementNumber(core::Element::DrumFeedback), d.Feedback},
              {core::elementNumber(core::Element::DrumDistortionAmount), d.Distortion},
              {core::elementNumber(core::Element::PadDrumVolume), d.DrumVolume}})
            w.setKnob(onr, value, 32767 - value);
    }
    w.setSlider(core::elementNumber(core::Element::MixerDrumVolume), drumBusSlider(d.DrumVolume));
}

// The first pad whose name field holds the point is handled. True means the click was on a name
// field, whether or not the pad played; false leaves the click to other handlers.
bool Drums::DrumTextKlick(int32_t, int32_t, int32_t X, int32_t Y) {
    if (!n_.ui.pageActive(core::PageBit::Matrix)) return false;
    for (int pad = 1; pad <= 16; ++pad) {
        if (!n_.widgets.elementHolds(core::elementNumber(core::Element::PadNameFieldBase) + pad, X, Y))
            continue;
        song::Pad& p = song_.PadTabelle[size_t(pad)];
        if (p.Gerendert != -1 || p.Geaendert != 0) {
            n_.ui.hourglass(true);
            CalcDrum(pad);
            n_.ui.hourglass(false);
        }
        // Plays only a pad with a play file and a sample, recording the hit first, on the engine
        // channel pad + 9.
        if (!p.Second.empty() && p.Sample > 0) {
            hooks_.onPadHit(pad);
            n_.engine.DPlayFile(p.Second, 0, pad + 9);
            AktuellesPad = pad;
        }
        n_.widgets.showText("MatrixNamen", pad - 1, p.Name);
        return true;
    }
    return false;
}

// Releasing the hold runs one rebuild if any was asked for while it was held.
void Drums::holdListRebuild(bool hold) {
    holdListRebuild_ = hold;
    if (hold || !listRebuildPending_) return;
    listRebuildPending_ = false;
    sortingDrum();
}

void Drums::sortingDrum() {
    if (holdListRebuild_) {
        listRebuildPending_ = true;
        return;
    }
    n_.ui.hourglass(true);
    n_.songPage.rebuildSampleList();
    n_.ui.hourglass(false);
}

}  // namespace yx::drum_pads
