/*
 * Plays previews outside song playback. Each entry point first silences whatever might be
 * sounding, then readies engine track 0 and starts the engine with kPreviewLimit as its bound.
 * SampleVorhoeren reads the selection through the hooks. It hands grooves to the drum machine's
 * preview row and plays other library rows through SongPlayer::PlaySample. PlayWaveSample plays
 * any file through a temporary copy kept in listenCopy_, which is removed on the next listen or on
 * destruction. Clicks and spoken words use direct voices 7 and 6; spokenFile_ remembers the spoken
 * temp so SprecherWaveStop can delete it.
 */
#include "app/playback/previews.h"

#include <optional>
#include <vector>

#include "app/core/bound_hooks.h"
#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/playback/drum_ports.h"
#include "app/playback/song_player.h"
#include "app/song/library_table.h"
#include "app/song/sound_intake.h"
#include "platform/kit/numbers.h"
#include "platform/sys/files.h"

namespace yx::playback {

namespace {

constexpr int32_t kTrackZeroGain = 26214;

}  // namespace

// Cuts after the last backslash, slash or colon, then at the first dot: "C:\\a\\hello.x.wav" gives
// "hello". A name that starts with "." or ".." gives an empty stem, which SprecherWavePlay treats
// as nothing to play.
std::string spokenWordStem(std::string_view waveFile) {
    const size_t cut = waveFile.find_last_of("\\/:");
    std::string_view name = cut == std::string_view::npos ? waveFile : waveFile.substr(cut + 1);
    name = name.substr(0, name.find('.'));
    return std::string(name);
}

Previews::Previews(DrumMachinePort& drums, SongPlayer& player, PlaybackState& state, PreviewNeighbours n,
                   PreviewHooks hooks)
    : drums_(drums), player_(player), state_(state), n_(n), hooks_(std::move(hooks)) {
    // Every hook is called later without a check, so an empty one is refused here by name.
    core::requireAll("PreviewHooks", {{"selection", hooks_.selection},
                                      {"stopScrollRepeat", hooks_.stopScrollRepeat},
                                      {"endSampleDrag", hooks_.endSampleDrag},
                                      {"cancelEditView", hooks_.cancelEditView},
                                      {"loadStretchSample", hooks_.loadStretchSample}});
}

void Previews::stopEngine() {
    // The stage stops before the engine clears its ring: no part is copied while it is cleared.
    n_.endstufe.PlaybackStop();
    n_.engine.AStop();
}

// Stops the stage again, centres track 0's pan at 128 and sets its volume, parameter 60 + track,
// to kTrackZeroGain.
void Previews::prepareTrackZero() {
    n_.endstufe.PlaybackStop();
    n_.engine.AMitte(0, 128);
    n_.engine.RWaveParam(60, kTrackZeroGain);
}

void Previews::SampleVorhoeren() {
    auto& ui = n_.ui;
    auto& e = n_.engine;
    state_.NachrichtenPause = 24;
    hooks_.stopScrollRepeat();
    ui.hourglass(true);
    hooks_.endSampleDrag();
    hooks_.cancelEditView();
    // With a word other than QuickSliderOnly, SofortAus also ends a running recording through
    // AllStop.
    player_.SofortAus(core::stop_word::None);
    if (player_.state().EffektVorhoeren) n_.effectRack.fxOff();
    player_.setRestartCounter(0);
    // A playing song goes through AllStop, which also stops drums, effects and recording;
    // otherwise only the stage and the engine stop.
    if (state_.playing())
        player_.AllStop(core::stop_word::Normal);
    else
        stopEngine();
    prepareTrackZero();

    const PreviewSelection sel = hooks_.selection();
    const int32_t n = sel.sample;
    auto& song = n_.song;
    auto& lib = song.library;
    // Row 0 and rows past the name table play nothing; every early return also takes the hourglass
    // down.
    if (n < 1 || static_cast<size_t>(n) >= lib.Name.size()) {
        ui.hourglass(false);
        return;
    }
    const song::SampleRange& drumRange = song.SampleBereiche[2];
    // Rows inside SampleBereiche[2] are grooves and play through the drum machine's preview row; a
    // groove with no stored row gets an empty StepRow.
    if (n >= drumRange.Von && n <= drumRange.Bis) {
        drums_.DrumStop();
        const size_t g = static_cast<size_t>(n - song::kDrumFrom);
        const StepRow cells = g < song.GrooveZellen.size() ? song.GrooveZellen[g] : StepRow{};
        drums_.matrix().setSteps(kPreviewRow, cells);
        e.RDrum(core::engine_drum::DrumPan, 0, 0);
        drums_.DrumPlay("doppel");
        ui.hourglass(false);
        return;
    }
    // Mutes the drum machine so it is not heard under the sample.
    e.REffekt(core::engine_effect::DrumMute, 1);
    e.RWaveParam(60, kTrackZeroGain);
    // The length from the library's bars, so a row the list does not draw plays all the same.
    const double tb = player_.state().TaktBytes;
    // Trims are in ticks, at 128 to a bar. For Takte 2, TaktBytes 100000 and startTrim 32: length
    // = 200000 - 25000 = 175000, and skip = 25000.
    const int32_t length = kit::roundedOrZero(lib.Takte[static_cast<size_t>(n)] * tb - (sel.startTrim + sel.endTrim) * tb / 128);
    const int32_t skip = kit::roundedOrZero(sel.startTrim * tb / 128);
    const std::string& path = lib.Pfad[static_cast<size_t>(n)];
    // A row in state 99 whose path no longer exists gets a message instead of a play.
    if (lib.zustand(n) == 99 && !sys::fileExists(path)) {
        n_.desk.message(n_.desk.numberedText(core::slotNumber(core::TextSlot::MissingOwnFileBefore)) + " " +
                            lib.Name[static_cast<size_t>(n)] + " - " + lib.Name2[static_cast<size_t>(n)] +
                            " (" + path + ") " +
                            n_.desk.numberedText(core::slotNumber(core::TextSlot::MissingOwnFileAfter)),
                        48, n_.desk.numberedText(core::slotNumber(core::TextSlot::MissingOwnFileTitle)));
    } else {
        // Track 0 at time 0 with volume 0: PlaySample turns that into gain (0 + 16384) / 64 = 256.
        player_.PlaySample(n, 0, 0, length, skip, 0);
    }
    e.ASetFader(0, 0);
    ui.pauses(20);
    e.AStart(kPreviewLimit);
    ui.pauses(20);
    ui.hourglass(false);
}

// Removes the last disk listen's copy, if one is still held.
Previews::~Previews() {
    if (!listenCopy_.empty()) sys::deleteFile(listenCopy_);
}

void Previews::PlayWaveSample(const std::string& pfad) {
    auto& e = n_.engine;
    drums_.DrumStop();
    stopEngine();
    prepareTrackZero();
    e.REffekt(core::engine_effect::DrumMute, 1);
    // The engine plays the library's wave form: any other sound file (another rate, an MP3)
    // is heard through a copy in that form, a new one per listen; the last listen's copy goes.
    const std::optional<std::string> copy = sys::createTempFile("listen", ".wav");
    // When listenableFile yields anything other than the copy, the copy is not needed and is
    // deleted at once.
    const std::optional<std::string> heard = copy ? song::listenableFile(pfad, *copy) : std::nullopt;
    if (copy && heard != copy) sys::deleteFile(*copy);
    // With nothing playable, the previous listen's copy and the library stay as they were.
    if (!heard) {
        log("disk listen: " + pfad + " gives no sound");
        return;
    }
    // The previous copy goes only once a new play is certain. listenCopy_ holds the new copy only
    // when the copy is what plays, so the user's own file is never deleted.
    if (!listenCopy_.empty()) sys::deleteFile(listenCopy_);
    listenCopy_ = heard == copy ? *copy : std::string();
    // Library row 0 carries the disk listen: its state cell goes to APlay with the name.
    n_.song.library.setLibraryState(0, 99);
    std::vector<char> name(heard->begin(), heard->end());
    // The name buffer is null-terminated and at least 260 bytes, as PlaySample hands it.
    name.resize(std::max<size_t>(name.size() + 1, 260), '\0');
    // The final 256 matches the gain PlaySample gives a volume of 0.
    e.APlay(0, 0, 0, 0, 0, song::stateCell(n_.song, 0), name.data(), 0, 0, 0, 0, 256);
    e.ASetFader(0, 0);
    n_.ui.pauses(20);
    e.AStart(kPreviewLimit);
}

void Previews::StretchPlay(std::string_view mode) {
    auto& ui = n_.ui;
    auto& e = n_.engine;
    ui.hourglass(true);
    // "metro" only starts the metronome. "null" sends a stretch word of 0 and, like "neu", reloads
    // the sample; other modes replay the sample already loaded.
    if (mode != "metro") {
        n_.effectRack.Effektstop();
        e.REffekt(core::engine_effect::StretchRegler, mode == "null" ? 0 : state_.stretch.stretchWord());
        // The request turns the loop element on before its state goes to LoopMode below; the
        // request itself stays set.
        if (stretchLoopRequest) ui.setElementNow(core::elementNumber(core::Element::StretchLoop), 1);
        e.REffekt(core::engine_effect::LoopMode,
                  ui.elementState(core::elementNumber(core::Element::StretchLoop)));
        e.REffekt(core::engine_effect::StretchMode, 1);
        if (stretchLoaded && mode != "neu" && mode != "null") {
            e.RWaveLaden("", 123, 0, 0, 0);
        } else {
            hooks_.loadStretchSample();
            stretchLoaded = true;
        }
        stretchPlaying = true;
    }
    // The metronome follows its element in every mode.
    if (ui.elementState(core::elementNumber(core::Element::StretchMetronome)) == 1) {
        drums_.LadeMetro();
        e.REffekt(core::engine_effect::MetroStart, state_.stretch.ZielBPM);
    }
    ui.hourglass(false);
}

void Previews::MausWavePlay(int32_t MausNum) {
    // Only clicks 1 to 4 exist. Voice 7 is closed first so a new click cuts off the last one.
    if (MausNum < 1 || MausNum > 4) return;
    auto& e = n_.engine;
    n_.ui.hourglass(true);
    e.DPlayFileClose(7);
    const std::string& click = drums_.tempNames().clickPreview;
    if (click.empty()) {
        log("MausWavePlay: no click file");
    } else {
        const std::string source = drums_.programFolder() + "AUDIO\\Mouse0" + std::to_string(MausNum) + ".zul";
        e.RWavToTemp(source, click, 0, 0, 0, 0, 0);
        e.DPlayFile(click, 0, 7);
        static constexpr int32_t kWait[4] = {100, 200, 80, 80};
        // Each click waits its own time: click 2 waits 200, clicks 3 and 4 wait 80.
        n_.ui.pauses(kWait[MausNum - 1]);
    }
    n_.ui.hourglass(false);
}

// StartPos is not used, and the result is always 0.
int32_t Previews::SprecherWavePlay(const std::string& WaveFile, int32_t) {
    auto& e = n_.engine;
    n_.ui.hourglass(true);
    // Stops the previous spoken word and deletes its temp before the target name is reused.
    SprecherWaveStop();
    const std::string stem = spokenWordStem(WaveFile);
    const std::string& target = drums_.tempNames().spokenPreview;
    if (stem.empty() || target.empty()) {
        log("SprecherWavePlay: nothing to play for \"" + WaveFile + "\"");
    } else {
        // Recorded before playing, so SprecherWaveStop can delete the file even if playing fails.
        spokenFile_ = target;
        e.RWavToTemp(drums_.programFolder() + "AUDIO\\" + stem + ".zul", target, 0, 0, 0, 0, 0);
        e.DPlayFile(target, 0, 6);
    }
    n_.ui.hourglass(false);
    return 0;
}

// Closes voice 6 first, then deletes its temp. spokenFile_ is cleared only when the file was there
// to delete.
void Previews::SprecherWaveStop() {
    n_.engine.DPlayFileClose(6);
    if (!spokenFile_.empty() && sys::fileExists(spokenFile_)) {
        (void)sys::deleteFile(spokenFile_);
        spokenFile_.clear();
    }
}

// True only while voice 6 reports 1.
bool Previews::SprecherWaveCheck() { return n_.engine.DPlayFileCheck(6) == 1; }

}  // namespace yx::playback
