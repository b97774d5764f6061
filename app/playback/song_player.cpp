/*
 * Sequences the song into the engine and feeds its output to the stage or an export file. PlayInit
 * stops everything, places the red bar and resets the schedule, queues the first events with
 * PlayUpdate and starts the engine. Called repeatedly after that, PlayUpdate schedules each
 * track's placements inside a window ahead of the play position. GeplantBis holds the last tick
 * scheduled per track, and APos moves the render bound. At a pass end, closePass writes pass
 * bounds into FadenTabelle and into LoopTabelle, which the engine reads by address.
 * PlayBufferUpdate starts the feed and writes export parts. BufferFinished, registered with the
 * stage, hands on rendered parts of a four-part ring. PlotFaden turns stage time into song bytes
 * and ends the song.
 */
#include "app/playback/song_player.h"

#include <algorithm>
#include <cstring>

#include "app/core/command_words.h"
#include "app/core/edition.h"
#include "app/song/archives.h"
#include "app/song/library_table.h"
#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"
#include "platform/sys/clock.h"
#include "platform/sys/log.h"

namespace yx::playback {
namespace {

// The engine reads the table's entries as plain 32-bit words.
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t), "the engine reads LoopTabelle as 32-bit words");

// A value that fromDouble refuses becomes a zero Currency.
Currency cur(double v) {
    Currency c;
    if (!Currency::fromDouble(v, c)) return Currency();
    return c;
}
double dbl(Currency c) { return c.toDouble(); }

constexpr int32_t kTakeHeaderBytes = 44;  // a take's WAV header


}  // namespace

// Holds one GeplantBis entry per track 0..SpurenMax; -1 means nothing is scheduled. The ring part
// size depends on the edition.
SongPlayer::SongPlayer(song::SongContext& song, PlaybackState& zustand, PlayerNeighbours n, CursorNeighbours cursor)
    : song_(song), z_(zustand), n_(n), cursor_(cursor) {
    GeplantBis.assign(static_cast<size_t>(song_.ed().SpurenMax) + 1, -1);
    TaktBytes = song_.ed().TaktBytes;
    TaktHundertstel = TaktBytes / 100;
    RingTeilBytes.store(song_.ed().Kolbo() ? kRingTeilBytesKolbo : kRingTeilBytes, std::memory_order_relaxed);
    bufferFinished_ = n_.endstufe.onBufferFinished([this] { BufferFinished(); });
}

SongPlayer::~SongPlayer() {
    // Disconnects first, so the stage stops calling BufferFinished before the player goes.
    bufferFinished_.reset();
    // The engine thread reads the loop table at the address it was handed: withdraw it, so an
    // engine that outlives the player (a start-up that ended before AEnd) reads no freed memory.
    n_.engine.RpDrum("Ldrum", nullptr, 0);
}

void SongPlayer::takeBarLength() {
    TaktBytes = song_.ed().TaktBytes;
    TaktHundertstel = TaktBytes / 100;
}

// The engine keeps this address until the destructor withdraws it, so LoopTabelle must not move
// meanwhile.
void SongPlayer::handLoopTable() { n_.engine.RpDrum("Ldrum", LoopTabelle.data(), 0); }

// ---------------------------------------------------------------- helpers

bool SongPlayer::trackSolo(int32_t t) const {
    // A track outside the solo table counts as not solo.
    const auto& solo = song_.Header.Solo;
    return t >= 0 && static_cast<size_t>(t) < solo.size() && solo[static_cast<size_t>(t)] == 1;
}

// Length in ticks from the library's bar count, never from the drawn width.
double SongPlayer::lengthTicks(const song::Platzierung& p) const { return song_.lengthTicks(p.SampleNr); }

// For 256 ticks, TaktBytes 100000 and Links 32: 200000 - 25000 = 175000 bytes.
double SongPlayer::trimmedBytes(const song::Platzierung& p) const {
    return lengthTicks(p) * TaktBytes / 128.0 - static_cast<double>(p.Links + p.Rechts) * TaktBytes / 128.0;
}

int32_t SongPlayer::startIndex(int32_t t) const {
    // Begins three placements before the one found for the track's scheduled tick, and never below
    // 0, so placements around that tick are checked again.
    return std::max(0, song_.PlatzierungAbZeit(t, GeplantBis[static_cast<size_t>(t)]) - 3);
}

int32_t SongPlayer::songEnd() const {
    // The latest untrimmed end of any track's last placement; an empty song gives 0.
    int32_t endTick = 0;
    for (int32_t t = 0; t <= lastTrack(); ++t) {
        const song::Spur& s = song_.Spuren[static_cast<size_t>(t)];
        if (s.Anzahl <= 0) continue;
        const song::Platzierung& p = s.Slots[static_cast<size_t>(s.Anzahl - 1)];
        endTick = std::max(endTick, p.Pos + song_.lengthTicks(p.SampleNr));
    }
    return endTick;
}

void SongPlayer::sendOutputRate() {
    // The feed asks for it at every pass whose play time moved; it goes out only when the rate
    // is new to the stage since the feed was set up. The stage takes the rate in Hz: a pitch
    // in permille of an octave would come only near it, and the song would play at another
    // tempo than the one shown (131.9 for 128).
    const int32_t rate = core::outputRateOf(PitchWert);
    // PlayBufferUpdate sets sentRate_ to kNoRateSent when the feed starts, which forces the first
    // send.
    if (rate == sentRate_) return;
    sentRate_ = rate;
    n_.endstufe.SetPlaybackRate(rate);
}

int32_t SongPlayer::stopAndExportCore() {
    FeedAktiv = false;
    // Clears the first three loop entries. In an export the stage stays up, and the status of
    // AStop is returned.
    for (int i = 0; i <= 2; ++i) loopEntry(i, 0);
    // The stage stops before the engine clears its ring: no part is copied while it is cleared.
    if (!ExportAktiv) n_.endstufe.PlaybackStop();
    const int32_t status = n_.engine.AStop();
    n_.engine.ADSoff();
    n_.engine.ASetFader(0, 0);
    z_.Spielt = PlayState::Stopped;
    // The play buttons go passive with the song.
    n_.ui.setElementNow(core::elementNumber(core::Element::PlayButton), 0);
    n_.ui.setElementNow(core::elementNumber(core::Element::LoopButton), 0);
    return status;
}

// ---------------------------------------------------------------- transport

void SongPlayer::PlayInit(std::string_view mode) {
    auto& e = n_.engine;
    auto& ui = n_.ui;
    const auto& ed = song_.ed();
    e.REffekt(core::engine_effect::RecMode, kit::equalText(mode, core::play_word::RecMode) ? 1 : 0);
    e.REffekt(core::engine_effect::DrumMute, ui.elementState(core::elementNumber(core::Element::DrumMute)));
    if (n_.visualiser.active()) n_.visualiser.SetSongInfo(AnimatorDatei);
    if (AnimatorAufnahme) n_.visualiserRecording.AnimatorAufnahmeStart();
    ZeitWechselZaehler = 0;

    bool somethingThere = false;
    // Without a loop, any track with placements counts. With a loop, the last placement's trimmed
    // end must pass the loop start: with LoopLinks 5 (tick 512), a placement at 256 that is 128
    // long ends at 384 and counts as nothing.
    for (int32_t t = 0; t <= lastTrack() && !somethingThere; ++t) {
        const song::Spur& s = song_.Spuren[static_cast<size_t>(t)];
        if (s.Anzahl <= 0) continue;
        if (!loopMode()) {
            somethingThere = true;
        } else {
            const song::Platzierung& p = s.Slots[static_cast<size_t>(s.Anzahl - 1)];
            somethingThere = !(LoopLinks * 128.0 - 128 >= p.Pos + lengthTicks(p) - p.Links - p.Rechts);
        }
    }
    // With nothing to play and no recording, StopUndExport gets NothingToPlay and playback never
    // starts.
    if (!somethingThere && !AufnahmeAktiv) {
        n_.songPage.StopUndExport(core::stop_word::NothingToPlay);
        ui.hourglass(false);
        return;
    }

    ZeitAnzeigeSek = -1;
    // The stage stops before the engine clears its ring: no part is copied while it is cleared.
    n_.endstufe.PlaybackStop();
    e.AStop();
    e.ADSoff();
    EngineStatus = 0;
    n_.effectRack.Effektstop();
    // Running drums restart from PlotFaden once play reaches 32 bytes, through DrumNeustart.
    if (DrumRunning) {
        DrumNeustart = true;
        n_.drums.DrumStop();
        DrumRunning = false;
    }
    SpielPosition = Currency();

    const auto& header = song_.Header;
    for (int32_t t = 0; t <= lastTrack(); ++t) {
        const size_t i = static_cast<size_t>(t);
        // A track missing from the tables gets pan 128 and volume 0.
        e.AMitte(t, i < header.Pan.size() ? header.Pan[i] : 128);
        e.RWaveParam(60 + t, i < header.Lautstaerke.size() ? header.Lautstaerke[i] : 0);
    }
    const size_t ds = static_cast<size_t>(ed.DrumSpur);
    e.RDrum(core::engine_drum::DrumPan, ds < header.Pan.size() ? header.Pan[ds] : 128, 0);
    // PlaySample scales gains by this snapshot for the whole run.
    SongPegelStart = SongPegel;
    e.RWaveParam(50, 0);
    e.ASetPitch(PitchWert);
    n_.endstufe.SetPlaybackRate(core::outputRateOf(PitchWert));

    auto& arr = n_.songPage;
    const int32_t endTick = songEnd();
    // A red bar at or past the song's end restarts from bar 0. For an end at 1024 ticks, bar 8
    // gives 1024, so it restarts.
    if (static_cast<int64_t>(RotTakt) * 128 >= endTick && !AufnahmeAktiv) {
        arr.setLeftBar(0);
        RotTakt = 0;
        arr.arrangerNew();
    }
    const int32_t leftCh = arr.leftBar();
    if (RotTakt < leftCh || RotTakt > leftCh + arr.visibleBarCount() - 1) {
        // Scrolls so an off-screen red bar sits eight bars from the left edge.
        arr.setLeftBar(RotTakt < 9 ? 0 : RotTakt - 8);
        arr.arrangerNew();
    }
    if (loopMode() && (RotTakt >= LoopRechts || RotTakt + 1 < LoopLinks)) {
        // Loop bars count from 1 and RotTakt from 0, so a red bar outside the loop moves to its
        // first bar.
        RotTakt = LoopLinks - 1;
        const int32_t l = arr.leftBar();
        if (RotTakt < l || RotTakt > l + arr.visibleBarCount() - 1) arr.setLeftBar(std::max(0, RotTakt - 6));
        arr.arrangerNew();
    }

    // For RotTakt 6, LoopLinks 5 and TaktBytes 100000: BytesVersatz = 600000 and StartBytes =
    // 200000, the start's offset inside the loop.
    BytesVersatz = cur(static_cast<double>(RotTakt) * TaktBytes);
    StartBytes = cur(static_cast<double>(RotTakt) * TaktBytes -
                     (loopMode() ? static_cast<double>(LoopLinks - 1) * TaktBytes : 0.0));
    // Every track counts as scheduled up to the tick before the red bar.
    std::fill(GeplantBis.begin(), GeplantBis.end(), RotTakt * 128 - 1);
    StartGrenze = 0;
    DurchlaufTicks = Currency();
    FadenIndex = 0;
    LoopIndex = 1;
    // With LoopIndex at 1, closePass fills entry 1 first; entry 0 stays 0 as the first pass's
    // start.
    for (int i = 0; i < kTableLength; ++i) loopEntry(i, 0);
    FadenTabelle.fill(0);
    // A drum take (track 16) skips the drum preload.
    if (!(AufnahmeSpur == 16 && AufnahmeAktiv)) n_.drums.DrumPreload();
    if (ui.pageActive(core::PageBit::Main))
        ui.setElementNow(core::elementNumber(core::Element::MatrixLoopPlay), 0);
    if (ui.pageActive(core::PageBit::Matrix) &&
        ui.elementState(core::elementNumber(core::Element::MatrixLoopPlay)) == 1)
        ui.setElementNow(core::elementNumber(core::Element::MatrixLoopPlay), 0);

    // Phase 1 queues events without closing a pass, and two normal passes follow. A NeustartMarke
    // of 1, left by RotPlayRestart, skips the "0:00" text; any mark under 1000 is then cleared.
    PlayUpdate(1);
    if (z_.NeustartMarke < 1) ui.Textanzeige("Status", "0:00");
    if (z_.NeustartMarke < 1000) z_.NeustartMarke = 0;
    PlayUpdate(0);
    PlayUpdate(0);
    e.ASetFader(0, 0);
    e.AStart(StartGrenze);
    RenderGrenze = 0;
    // PlotFaden takes the hourglass down once play passes 32 bytes.
    MausNachStart = true;
    z_.Spielt = PlayState::Playing;
}

void SongPlayer::AllStop(std::string_view mode) {
    auto& e = n_.engine;
    auto& ui = n_.ui;
    if (VocoderActive) n_.toolHosts.StopVocoderPlay();
    ui.log("StopStart");
    if (EffektPlayerLaeuft) {
        n_.effectStudio.PlaybackStop();
        EffektPlayerLaeuft = false;
        ui.pauses(2);
    }
    ui.log("endstufe");
    // The stage stops before the engine's AStop, as in stopAndExportCore.
    n_.endstufe.PlaybackStop();
    ui.log("boost");
    ui.log("PlayStop");
    n_.drums.DrumStop();
    DrumRunning = false;
    ui.pauses(0);
    e.AStop();
    ui.pauses(0);
    e.RWaveParam(50, 0);
    ui.pauses(0);
    if (n_.toolHosts.scratchActive()) n_.toolHosts.PlayAnzeige(false);
    BytesVersatz = Currency();
    if (EffektVorhoeren) n_.effectRack.fxOff();
    HyperPlayerLaeuft = false;
    e.REffekt(core::engine_effect::SetPlayTime, 0);
    ui.log("reffekt");
    // A mark of 1000, set by RotPlayRestart, survives the stop.
    if (z_.NeustartMarke < 1000) z_.NeustartMarke = 0;
    e.RWaveParam(50, 0);
    ui.ZeigeVU(core::VuPicture::OutputLeft, 0);
    ui.ZeigeVU(core::VuPicture::OutputRight, 0);
    n_.songPage.StopUndExport(mode);
    n_.drums.DrumStop();
    n_.effectRack.Effektstop();
    e.REffekt(core::engine_effect::SetPlayTime, 0);
    if (AnimatorAufnahme) n_.visualiserRecording.AnimatorAufnahmeStop();
    // A recording is finished here, after the song's own stop.
    if (AufnahmeAktiv) recordingEnd(mode);
    if (ui.pageActive(core::PageBit::TimeStretch))
        ui.setElementNow(core::elementNumber(core::Element::StretchLoop), 0);
    if (ui.pageActive(core::PageBit::Effect)) {
        ui.setElementNow(core::elementNumber(core::Element::EffectLoop), 0);
        ui.setElementNow(core::elementNumber(core::Element::EffectPlay), 0);
    }
    if (ui.pageActive(core::PageBit::Matrix))
        ui.setElementNow(core::elementNumber(core::Element::MatrixLoopPlay), 0);
    e.REffekt(core::engine_effect::SetPlayTime, 0);
    z_.RecMeldung = false;
    ui.log("StopEnde");
}

void SongPlayer::recordingEnd(std::string_view mode) {
    auto& ui = n_.ui;
    auto& s = n_.songPage;
    ui.hourglass(true);
    const int32_t status = n_.engine.ARecStop();
    // Shows the message once per recording: RecMeldung is reset only at the end of AllStop. Drum
    // takes on track 16 never show it.
    if ((status & 0x10) != 0 && !z_.RecMeldung && AufnahmeSpur != 16) {
        // The engine sets the bit for a full recording memory, keeping what fitted, and for a
        // take it could not write at all: then the take's file holds not even a header.
        const bool lost = s.DateiLaenge(AufnahmeDatei) < kTakeHeaderBytes;
        if (lost)
            ui.MeldungsBox(core::TextSlot::TakeNotSaved, core::kExclamationOk, core::TextSlot::TakeNotSavedTitle);
        else
            ui.MeldungsBox(core::TextSlot::RecordingEnded, core::kExclamationOk,
                           core::TextSlot::RecordingEndedTitle);
        z_.RecMeldung = true;
    }
    ui.setElementNow(core::elementNumber(core::Element::RecordButton), 0);
    if (AufnahmeSpur != 16) {
        // Only takes of 8001 bytes or more are imported. Files named with "recsav" go into group 6
        // or 12 instead of 10.
        if (s.DateiLaenge(AufnahmeDatei) >= 8001) {
            int16_t gruppe = 10;
            if (kit::inStr(AufnahmeDatei, "recsav", kit::Compare::Text) > 0)
                gruppe = song_.ed().Special() ? 6 : 12;
            const int32_t nr = s.SampleImportieren(AufnahmeDatei, AufnahmeName, AufnahmeName2, gruppe);
            if (nr > 0) {
                // On the track armed, wherever the rows were scrolled meanwhile.
                s.PlatzierungEinfuegen(takeTrack, AufnahmeTakt * 128, nr);
                s.rebuildSampleList();
                s.arrangerNew();
            }
        }
    } else {
        n_.drums.DrumRec();
    }
    AufnahmeAktiv = false;
    s.arrangerNew();
    n_.engine.REffekt(core::engine_effect::RecMode, 0);
    s.StopUndExport(mode);
    n_.drums.DrumStop();
    n_.effectRack.Effektstop();
    ui.hourglass(false);
}

// Only stores the take; recording starts elsewhere.
void SongPlayer::armRecording(const RecordingTake& take) {
    AufnahmeAktiv = true;
    AufnahmeSpur = take.track;
    takeTrack = take.takeTrack;
    AufnahmeTakt = take.bar;
    AufnahmeDatei = take.file;
    AufnahmeName = take.name;
    AufnahmeName2 = take.name2;
}

void SongPlayer::SetRot(int32_t num) {
    // A negative bar becomes 0. A changed bar restarts a running play and redraws the old and new
    // red bars.
    if (num < 0) num = 0;
    if (num != RotTakt) {
        const int32_t alt = RotTakt;
        RotTakt = num;
        RotPlayRestart();
        n_.songPage.redBarShown(alt, RotTakt);
    }
    // On the matrix page with loop play on, the drums start if idle.
    if (n_.ui.pageActive(core::PageBit::Matrix) && !DrumRunning &&
        n_.ui.elementState(core::elementNumber(core::Element::MatrixLoopPlay)) == 1) {
        n_.drums.DrumPlay();
        DrumRunning = true;
    }
}

void SongPlayer::RotPlayRestart() {
    // Does nothing when stopped or when the red bar is already the play bar. An export only stops.
    if (z_.Spielt == PlayState::Stopped || RotTakt == SpielTakt) return;
    if (ExportAktiv) {
        AllStop(core::stop_word::Normal);
        return;
    }
    // AllStop keeps a mark of 1000. The mark then becomes 1 and the buttons go to state 2, and
    // PlayInit reads the 1 to skip the "0:00" text.
    z_.NeustartMarke = 1000;
    AllStop(core::stop_word::Normal);
    z_.NeustartMarke = 1;
    n_.ui.setElementNow(core::elementNumber(core::Element::PlayButton), 2);
    if (LoopSchalter) n_.ui.setElementNow(core::elementNumber(core::Element::LoopButton), 2);
}

void SongPlayer::TaktAufNull() {
    n_.songPage.setLeftBar(0);
    const int32_t alt = RotTakt;
    RotTakt = 0;
    RotPlayRestart();
    n_.songPage.redBarShown(alt, 0);
    n_.songPage.arrangerNew();
}

void SongPlayer::SofortAus(std::string_view mode) {
    n_.widgets.ReglerClose();
    n_.widgets.SEClose();
    // QuickSliderOnly only closes the windows; any other word also ends a running recording.
    if (!kit::equalText(mode, core::stop_word::QuickSliderOnly) && AufnahmeAktiv) AllStop(core::stop_word::Normal);
}

// ---------------------------------------------------------------- sequencer

bool SongPlayer::passDone() const {
    // Without a loop, a track is done once its scheduled tick reaches its last placement's start.
    const double rightCh = LoopRechts * 128.0;
    for (int32_t t = 0; t <= lastTrack(); ++t) {
        const song::Spur& s = song_.Spuren[static_cast<size_t>(t)];
        if (s.Anzahl <= 0) continue;
        const int32_t gb = GeplantBis[static_cast<size_t>(t)];
        if (!loopMode()) {
            if (gb < s.Slots[static_cast<size_t>(s.Anzahl - 1)].Pos) return false;
            continue;
        }
        for (int32_t i = startIndex(t); i < s.Anzahl; ++i) {
            const song::Platzierung& p = s.Slots[static_cast<size_t>(i)];
            const bool lastOne = i == s.Anzahl - 1;
            const double coverage = lastOne ? p.Pos + lengthTicks(p) - p.Links - p.Rechts - 1
                                            : s.Slots[static_cast<size_t>(i + 1)].Pos;
            // With a loop, a placement is done in two cases. It may start after the scheduled tick
            // and at or past the loop end. Or it has started, and either it is scheduled to its
            // coverage (the next start or its trimmed end) or its coverage reaches the loop end.
            // An empty song is done.
            const bool done = (p.Pos > gb && p.Pos >= rightCh) || (p.Pos <= gb && (gb >= coverage || coverage >= rightCh));
            if (!done) return false;
        }
    }
    return true;
}

void SongPlayer::closePass() {
    double len = 0;
    if (loopMode()) {
        // Pass length in ticks: the loop end, or else the latest trimmed end of any track.
        len = LoopRechts * 128.0;
    } else {
        for (int32_t t = 0; t <= lastTrack(); ++t) {
            const song::Spur& s = song_.Spuren[static_cast<size_t>(t)];
            if (s.Anzahl <= 0) continue;
            const song::Platzierung& p = s.Slots[static_cast<size_t>(s.Anzahl - 1)];
            len = std::max(len, p.Pos + lengthTicks(p) - p.Links - p.Rechts);
        }
    }
    const double tb = TaktBytes;
    DurchlaufTicks += cur(len);
    if (loopMode()) BytesVersatz += cur((LoopLinks - 1) * tb);
    const double passEnd = dbl(DurchlaufTicks) * tb / 128 - dbl(BytesVersatz);
    const size_t li = static_cast<size_t>(LoopIndex);
    // Without a loop, a song ending at 1024 ticks with TaktBytes 100000 and red bar 0 gives
    // passEnd 800000. FadenTabelle[1] = 800000 + StartBytes, which PlotFaden compares with played
    // + StartBytes.
    FadenTabelle[li] = kit::roundedOrZero(passEnd + dbl(StartBytes));
    if (loopMode()) {
        const int32_t w = kit::roundedOrZero(passEnd + (LoopLinks - 1) * tb);
        loopEntry(LoopIndex, w);
        // RenderGrenze never moves back.
        RenderGrenze = std::max(RenderGrenze, w);
    } else {
        loopEntry(LoopIndex, kit::roundedOrZero(passEnd));
    }
    if (loopMode()) {
        // Indexes wrap at 100. Every track is rescheduled from the tick before the loop start,
        // (LoopLinks - 1) × 128 - 1.
        LoopIndex = static_cast<int16_t>((LoopIndex + 1) % 100);
        std::fill(GeplantBis.begin(), GeplantBis.end(), LoopLinks * 128 - 129);
    } else if (LoopSchalter) {
        LoopIndex = static_cast<int16_t>((LoopIndex + 1) % 100);
        std::fill(GeplantBis.begin(), GeplantBis.end(), -1);
    } else {
        // The song ends: the start bound goes 4000 bars ahead and the pass ticks reset.
        StartGrenze = kit::roundedOrZero(4000 * tb);
        n_.engine.APos(StartGrenze);
        DurchlaufTicks = Currency();
    }
}

void SongPlayer::PlayUpdate(int startphase) {
    auto& e = n_.engine;
    // Phase 2 does nothing while stopped. While playing, PlotFaden can stop the song, which is
    // checked again below.
    if (startphase == 2 && z_.Spielt == PlayState::Stopped) return;
    if (z_.Spielt == PlayState::Playing) {
        if (n_.toolHosts.scratchActive()) n_.toolHosts.ScratchMainLoop();
        EngineStatus = e.RTimer();
        if (startphase == 2)
            e.DPlayUpdate();
        else
            PlotFaden();
        if (z_.Spielt == PlayState::Stopped) return;
    }
    const auto& ed = song_.ed();
    SoloAktiv = false;
    for (int32_t t = 0; t <= lastTrack(); ++t) SoloAktiv = SoloAktiv || trackSolo(t);
    // The drum channel's solo is the drum track's own flag.
    e.REffekt(core::engine_effect::DrumMute, (SoloAktiv && !trackSolo(ed.DrumSpur))
                              ? 1
                              : n_.ui.elementState(core::elementNumber(core::Element::DrumMute)));

    // Phase 1, PlayInit's first call, never closes a pass.
    if (passDone() && startphase != 1) closePass();

    const double tb = TaktBytes;
    // Schedules up to 640 ticks, five bars, past the current position: at position and offset 0
    // the window ends at tick 640.
    const double mainWindow = 640 + (dbl(SpielPosition) + dbl(BytesVersatz)) * 128 / tb;
    const double pass = dbl(DurchlaufTicks);
    const double versatz = dbl(BytesVersatz);
    // In a loop, the end is this pass's loop end in engine bytes; otherwise it is 4000 bars ahead.
    EndeBytes = loopMode() ? cur(pass * tb / 128 + LoopRechts * tb - versatz) : cur(4000 * tb);
    const double endTick = dbl(EndeBytes);
    double earliestEnd = 3000 * tb;

    for (int32_t t = 0; t <= lastTrack(); ++t) {
        const song::Spur& s = song_.Spuren[static_cast<size_t>(t)];
        if (s.Anzahl <= 0) continue;
        int32_t& gb = GeplantBis[static_cast<size_t>(t)];
        for (int32_t i = startIndex(t); i < s.Anzahl; ++i) {
            const song::Platzierung& p = s.Slots[static_cast<size_t>(i)];
            const bool lastOne = i == s.Anzahl - 1;
            const int32_t next = lastOne ? 0 : s.Slots[static_cast<size_t>(i + 1)].Pos;
            if (p.Pos + pass > mainWindow) break;
            const double lt = lengthTicks(p);
            const double trimEnd = p.Pos + lt - p.Links - p.Rechts - 1;
            // Skips a placement already scheduled to the next start or to its trimmed end.
            if (gb >= p.Pos && ((!lastOne && gb >= next - 1) || gb >= trimEnd)) continue;
            const int32_t trimmed = kit::roundedOrZero(trimmedBytes(p));
            int32_t d = lastOne ? trimmed : kit::roundedOrZero((next - p.Pos) * tb / 128);
            // Plays up to the next placement or the trimmed length, whichever is shorter; the last
            // placement plays its trimmed length.
            if (!lastOne && trimmed < d) d = trimmed;
            // Bytes already scheduled when it resumes mid-placement: GeplantBis 63 at Pos 0 with
            // TaktBytes 128000 gives 64000.
            const int32_t a = gb >= p.Pos ? kit::roundedOrZero((static_cast<double>(gb) - p.Pos + 1) * tb / 128) : 0;
            const Currency sPos = cur(p.Pos * tb / 128 + a + pass * tb / 128 - versatz);
            Currency nLen = Currency(d - a);
            // An event never runs past EndeBytes.
            if (sPos + nLen > EndeBytes) nLen = cur(endTick - dbl(sPos));
            // The skip into the sample adds the left trim to what was already played.
            const int32_t k = a + kit::roundedOrZero(p.Links * tb / 128);
            // Drum track placements advance GeplantBis but make no sample event.
            if (t != ed.DrumSpur && nLen > Currency()) {
                PlaySampleMute(p.SampleNr, t, kit::roundedOrZero(dbl(sPos)), kit::roundedOrZero(dbl(nLen)), k, p.Volume);
            }
            gb = lastOne ? kit::saturatingCast<int32_t>(trimEnd) : next - 1;
            const double sn = dbl(sPos + nLen);
            if (sn > 0 && sn < earliestEnd) earliestEnd = sn;
        }
    }

    // The window's end in engine bytes, on a multiple of 128, pulled back to the earliest event
    // end; the render bound only grows.
    int32_t g = kit::roundedOrZero((mainWindow * tb / 128 - versatz) / 128) * 128;
    if (earliestEnd < g) g = kit::roundedOrZero(earliestEnd);
    RenderGrenze = std::max(RenderGrenze, g);
    e.APos(RenderGrenze);
}

void SongPlayer::PlaySampleMute(int32_t sample, int32_t track, int32_t zeitpos, int32_t dauer, int32_t sprung,
                               int32_t vol) {
    // Solo comes first, then the Special edition's two speaker buttons for tracks 0..15, then the
    // mute table.
    if (SoloAktiv && !trackSolo(track)) return;
    const auto& ed = song_.ed();
    if (ed.Special() && track <= 15) {
        // Tracks 0..15 have two speaker buttons; the track is silent when both are off.
        if (n_.ui.elementState(core::leftSpeakerOf(track)) == 0 &&
            n_.ui.elementState(core::rightSpeakerOf(track)) == 0)
            return;
    } else {
        const auto& mute = song_.Header.Mute;
        if (track >= 0 && static_cast<size_t>(track) < mute.size() && mute[static_cast<size_t>(track)] == 1) return;
    }
    PlaySample(sample, track, zeitpos, dauer, sprung, vol);
}

void SongPlayer::PlaySample(int32_t sample, int32_t track, int32_t zeitpos, int32_t dauer, int32_t sprung,
                           int32_t vol) {
    // Empty rows, grooves and rows whose archive is not open make no event.
    const auto place = song::ArchiveForRow(song_, sample, song::ArchivePurpose::Playback);
    if (!place) return;
    auto& bib = song_.library;
    const size_t n = static_cast<size_t>(sample);
    // vol 0 gives 256 and vol 16384 gives 512. A SongPegelStart of 500 halves that, so 256 becomes
    // 128.
    int32_t gain = kit::roundedOrZero((vol + 16384) / 64.0);
    if (SongPegelStart < 1000) gain = kit::roundedOrZero(gain * static_cast<double>(SongPegelStart) / 1000);
    // The engine may read the name buffer back; hand it a terminated copy of 260 bytes or more.
    std::string& pfad = bib.Pfad[n];
    std::vector<char> name(std::max<size_t>(260, pfad.size() + 1), '\0');
    std::memcpy(name.data(), pfad.data(), pfad.size());
    n_.engine.APlay(sample, place->handle, 0, place->byteSize, place->offset, song::stateCell(song_, sample), name.data(),
                    track, zeitpos, dauer, sprung, gain);
    // Reads the name back up to its first null, so a name the engine changed is kept in the
    // library.
    pfad.assign(name.data(), strnlen(name.data(), name.size()));
}

// ---------------------------------------------------------------- output feed

void SongPlayer::PlayBufferUpdate() {
    auto& e = n_.engine;
    auto& st = n_.endstufe;
    const bool kolbo = song_.ed().Kolbo();
    e.RTimer();
    e.RTimer();
    // Play status 1 starts the feed: counters reset, the stage restarts with the current rate, and
    // the cursor is placed.
    if (e.REffekt(core::engine_effect::GetPlayStatus, 0) == 1) {
        ZeitWechselZaehler = 0;
        FeedAktiv = true;
        e.REffekt(core::engine_effect::SetPlayTime, 0);
        ExportBytes = 0;
        AusgabeZeit = 0;
        RingTeilZaehler.store(0, std::memory_order_release);
        PartAsks.store(0, std::memory_order_relaxed);
        RingTeilBytes.store(kolbo ? kRingTeilBytesKolbo : kRingTeilBytes, std::memory_order_release);
        if (!ExportAktiv) st.SetPlaybackBufferlen(kolbo ? 58800 : 56700);
        e.REffekt(core::engine_effect::PlaySimmulation, 0);
        if (!ExportAktiv) {
            st.PlaybackStop();
            sentRate_ = kNoRateSent;
            sendOutputRate();
            st.PlaybackStart();
            n_.ui.pauses(35);
            sendOutputRate();
            PlotFaden();
        }
    }
    const intptr_t engineTime = e.REffekt(core::engine_effect::GetPlayTime, 0);
    // Until the feed starts, the engine's play time is held at 0.
    if (!FeedAktiv) {
        e.REffekt(core::engine_effect::SetPlayTime, 0);
        return;
    }
    const int32_t teil = RingTeilBytes.load(std::memory_order_relaxed);
    if (ExportAktiv) {
        // No pause while exporting: the engine renders on this thread, and a pass renders the
        // next parts whole and writes them, so the export runs as fast as the machine allows
        // and the pass's other work (the window, the cursor, the meters) is done once every
        // few parts rather than once a slice of one track. The engine's own clearing keeps it
        // from rendering over a part not yet written; the bound ends a pass whose part cannot
        // be completed yet (the next pass's sequencer step hands on what it waits for).
        for (int part = 0; part < kExportPartsPerPass; ++part) {
            intptr_t done = e.REffekt(core::engine_effect::GetPlayFertig, 0);
            // Renders, for at most kExportRendersPerPass steps, until the engine's rendered count
            // covers the next part; a negative count ends the wait.
            for (int i = 0; done >= 0 && done < static_cast<intptr_t>(ExportBytes) + teil && i < kExportRendersPerPass;
                 ++i) {
                e.RTimer();
                const intptr_t before = done;
                done = e.REffekt(core::engine_effect::GetPlayFertig, 0);
                // A step that moved nothing on waits for the engine thread (a window to refill,
                // a sample to open): the processor goes to it rather than to this loop.
                if (done == before) n_.ui.pauses(0);
            }
            // A negative count is read as the engine's play time.
            if (done < 0) done = engineTime;
            if (done < static_cast<intptr_t>(ExportBytes) + teil) break;
            const PartCounterWriter writer(partWriters_);
            const int32_t k = RingTeilZaehler.fetch_add(1, std::memory_order_acq_rel);
            // The ring has four parts: counter 5 is part 1, at ring + teil.
            const intptr_t adresse = e.REffekt(core::engine_effect::GetPlayBuffer, 0) + static_cast<intptr_t>(k % 4) * teil;
            if (static_cast<int64_t>(ExportBytes) + teil < ExportLaenge) {
                // Takes half the part's bytes; the remainder of the last part is written only if
                // it is over 64 bytes.
                st.ExportFileNext(adresse, kit::roundedOrZero(teil / 2.0));
            } else if (ExportLaenge - ExportBytes > 64) {
                st.ExportFileNext(adresse, kit::roundedOrZero((ExportLaenge - ExportBytes) / 2.0));
            }
            if (ExportBytes > 400000) e.REffekt(core::engine_effect::SetPlayTime, ExportBytes - 40000);
            ExportBytes += teil;
            // Past the song's length a pass moves on one part, for the cursor to find the end.
            if (ExportBytes >= ExportLaenge) break;
        }
    }
    AusgabeZeit = st.GetPlayTime();
    if (AusgabeZeit != AusgabeZeitVorher) {
        AusgabeZeitVorher = AusgabeZeit;
        // The first three changes of stage time show as 0 here and in PlotFaden.
        ++ZeitWechselZaehler;
        sendOutputRate();
    }
    AusgabeZeit = st.GetPlayTime();
    if (ZeitWechselZaehler < 3) {
        AusgabeZeit = 0;
        sendOutputRate();
    }
    if (!ExportAktiv) e.REffekt(core::engine_effect::SetPlayTime, AusgabeZeit);
    if (n_.visualiser.active())
        n_.visualiser.SetPlayTime(kit::roundedOrZero(AusgabeZeit / 176.4) + kit::roundedOrZero(dbl(BytesVersatz) / 176.4));
    st.AktualizePeeks();
    n_.ui.ZeigeVU(core::VuPicture::OutputLeft, st.GetPeekLeft() / 1000.0);
    n_.ui.ZeigeVU(core::VuPicture::OutputRight, st.GetPeekRight() / 1000.0);
}

void SongPlayer::BufferFinished() {
    const intptr_t ring = n_.engine.REffekt(core::engine_effect::GetPlayBuffer, 0);
    const int32_t teil = RingTeilBytes.load(std::memory_order_acquire);
    const PartCounterWriter writer(partWriters_);
    const int32_t k = RingTeilZaehler.load(std::memory_order_acquire);
    // A part is handed on only once the engine has rendered all of it: its rendered
    // position is published after the part's last write, so the copy never meets the
    // mixer, and a part is never played partly silent. Until then the answer waits: the
    // stage asks again at its next pass and its device plays declared silence, and the song
    // goes on where it stopped. Only a part that stays unrendered for two seconds and a
    // hundred asks (the engine held back by something else) is given up: silence goes out in
    // its place, since the engine may be writing that part of the ring while it would be
    // copied, and the song goes on.
    const intptr_t done = n_.engine.REffekt(core::engine_effect::GetPlayFertig, 0);
    // Part k needs done ≥ (k + 1) × teil: with teil 10000, part 3 needs 40000. A negative count
    // counts as rendered.
    const bool rendered = done < 0 || done >= (static_cast<intptr_t>(k) + 1) * teil;
    if (!rendered) {
        const int32_t asks = PartAsks.fetch_add(1, std::memory_order_relaxed);
        const int64_t now = sys::nowMs();
        if (asks == 0) {
            PartFirstAskMs.store(now, std::memory_order_relaxed);
            Underruns.fetch_add(1, std::memory_order_relaxed);
            if (sys::debugLogEnabled()) sys::debugLog("feed: ring part " + std::to_string(k) + " asked for before rendered");
        }
        if (asks < kPartAskPatience || now - PartFirstAskMs.load(std::memory_order_relaxed) < kPartPatienceMs) return;
        if (sys::debugLogEnabled()) sys::debugLog("feed: ring part " + std::to_string(k) + " given up: silence instead");
    }
    PartAsks.store(0, std::memory_order_relaxed);
    if (rendered)
        n_.endstufe.AddPlaybackBuffer(ring + static_cast<intptr_t>(k % 4) * teil);
    else
        n_.endstufe.AddPlaybackNull();
    // The counter advances whether the part or silence went out, so the next ask is for the next
    // part.
    RingTeilZaehler.fetch_add(1, std::memory_order_acq_rel);
}

// ---------------------------------------------------------------- cursor position core

void SongPlayer::PlotFaden() {
    const int32_t t0 = n_.engine.AGetTime(0);
    SpielPosition = Currency(t0);
    // An engine time past 2^30 requests a restart and stops.
    if (t0 > 1073741824) {
        NeustartAnfrage = true;
        BytesVersatz = Currency();
        AllStop(core::stop_word::Normal);
        return;
    }
    int32_t pos = n_.endstufe.GetPlayTime();
    if (ExportAktiv)
        pos = ExportBytes;
    else if (ZeitWechselZaehler < 3)
        pos = 0;
    SpielPosition = Currency(pos);
    if (pos >= 250 && n_.toolHosts.scratchActive()) n_.toolHosts.PlayAnzeige(true);
    // Under 32 played bytes, nothing follows: no drum restart, no hourglass change, no cursor.
    if (pos < 32) return;
    if (DrumNeustart) {
        DrumNeustart = false;
        n_.drums.DrumPlay();
        DrumRunning = true;
    }
    if (MausNachStart) {
        n_.ui.hourglass(false);
        MausNachStart = false;
    }
    const double start = dbl(StartBytes);
    int64_t d = static_cast<int64_t>(pos) + kit::roundedOrZero(start);
    while (true) {
        const int c = (FadenIndex + 1) % 100;
        // Recording, or looping with a loop start, never advances a pass here. The walk stops at
        // an entry no greater than the current one, which is an entry not yet written.
        if (AufnahmeAktiv || d < FadenTabelle[static_cast<size_t>(c)] || (LoopSchalter && LoopLinks != 0) ||
            FadenTabelle[static_cast<size_t>(FadenIndex)] >= FadenTabelle[static_cast<size_t>(c)])
            break;
        FadenIndex = static_cast<int16_t>(c);
        // A repeat without a loop start moves to the next pass; without a repeat, crossing the
        // pass end is the song's end.
        if (LoopSchalter) continue;
        // Song end.
        z_.Spielt = PlayState::Stopped;
        SongEndeErreicht = true;
        // The play bar is the byte position over TaktBytes, rounded, and the red bar follows it.
        SpielTakt = kit::roundedOrZero(static_cast<double>(d) / TaktBytes);
        if (RotTakt != SpielTakt) {
            SetRot(SpielTakt);
            RotTakt = SpielTakt;
        }
        AllStop(core::stop_word::Normal);
        return;
    }
    d = songByteAt(pos, FadenIndex);
    SongPositionBytes = static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
    cursorSteps(SongPositionBytes);
}

int64_t SongPlayer::songByteAt(int64_t played, int16_t pass) const {
    const int64_t d = played + kit::roundedOrZero(dbl(StartBytes));
    if (loopMode()) {
        const int64_t len = static_cast<int64_t>(LoopRechts - LoopLinks + 1) * TaktBytes;
        // In a loop: position modulo loop length, plus the loop start. With LoopLinks 5,
        // LoopRechts 8 and TaktBytes 100000, d 900000 gives 100000 + 400000 = 500000.
        return (len > 0 ? d % len : 0) + static_cast<int64_t>(LoopLinks - 1) * TaktBytes;
    }
    // Otherwise it subtracts the pass's start from FadenTabelle.
    return d - FadenTabelle[static_cast<size_t>(pass) % FadenTabelle.size()];
}

int16_t SongPlayer::passAt(int64_t played) const {
    const int64_t d = played + kit::roundedOrZero(dbl(StartBytes));
    int16_t i = FadenIndex;
    // The same walk as PlotFaden, limited to 100 steps and with no stop.
    for (int steps = 0; steps < 100; ++steps) {
        const int c = (i + 1) % 100;
        const int32_t here = FadenTabelle[static_cast<size_t>(i)], next = FadenTabelle[static_cast<size_t>(c)];
        if (d < next || here >= next) break;
        i = static_cast<int16_t>(c);
    }
    return i;
}

int64_t SongPlayer::passLength(int16_t pass) const {
    const size_t i = static_cast<size_t>(pass) % 100, c = (i + 1) % 100;
    // 0 when the next entry is not greater, as for a pass not yet closed.
    return FadenTabelle[c] > FadenTabelle[i] ? int64_t(FadenTabelle[c]) - FadenTabelle[i] : 0;
}

}  // namespace yx::playback
