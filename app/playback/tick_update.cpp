/*
 * Runs the playback timer. TimerUpdate is called repeatedly. Each call blinks the active group
 * button, steps the Hyper hand-over and moves the step LEDs. At most once every 20 ms it also runs
 * a full pass: it restarts playback when asked, loads the metronome, draws the volume bars,
 * restores the pointer, polls conversion, and handles the store error, pad rendering, edge
 * scrolling and tooltips. PassZaehler, HyperZustand, HyperAufnahme and SampleAblageFehler are read
 * as requests and reset once handled. All other work goes through TickHooks, which must all be set
 * at construction, and through the TickNeighbours.
 */
#include "app/playback/tick_update.h"

#include "app/core/bound_hooks.h"
#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/core/message_box.h"
#include "app/core/text_slots.h"
#include "app/playback/drum_ports.h"
#include "app/playback/song_player.h"
#include "platform/kit/numbers.h"
#include "platform/sys/files.h"

namespace yx::playback {

namespace {

// keyState below zero means the key is held down. Holding both keys minimises the window on the
// next full pass.
constexpr int kVkRightWindows = 0x5C, kVkM = 'M';
// PassZaehler returns to 0 once it passes this value, so the every-2nd, 12th and 100th pass
// schedules below begin again from 0.
constexpr int32_t kWrapAfter = 65525;

}  // namespace

// An empty name, a missing file or a file under 200 bytes logs why and returns false without
// calling save. A 150-byte file, for example, logs 'take "hyper" not filed: only 150 bytes in'
// followed by the path. Otherwise save gets the mode and the call returns true.
bool fileToolTake(std::string_view mode, const std::string& file,
                  const std::function<void(std::string_view mode)>& save,
                  const std::function<void(std::string_view line)>& log) {
    const auto size = file.empty() ? std::nullopt : sys::fileSizeOf(file);
    if (!size || *size < 200) {
        log("take \"" + std::string(mode) + "\" not filed: " +
            (size ? "only " + std::to_string(*size) + " bytes in " : std::string("no file ")) + file);
        return false;
    }
    save(mode);
    return true;
}

// Pairs each hook with its name for core::requireAll, so any report of an unset hook can name it.
void requireAll(const TickHooks& h) {
    core::requireAll("TickHooks", {{"groupActivatedAt", h.groupActivatedAt},
                                   {"draggedGroupButton", h.draggedGroupButton},
                                   {"activateGroup", h.activateGroup},
                                   {"selectSample", h.selectSample},
                                   {"SampleVorhoeren", h.SampleVorhoeren},
                                   {"PlaybackVolume", h.PlaybackVolume},
                                   {"StarteHyperPlayer", h.StarteHyperPlayer},
                                   {"WerkzeugBefehl", h.WerkzeugBefehl},
                                   {"TimeEffektSave", h.TimeEffektSave},
                                   {"hyperTakeFile", h.hyperTakeFile},
                                   {"playPreviousEffect", h.playPreviousEffect},
                                   {"listScrollStep", h.listScrollStep},
                                   {"arrangerScrollStep", h.arrangerScrollStep},
                                   {"scrollRepeatArmed", h.scrollRepeatArmed},
                                   {"scrollRepeatPass", h.scrollRepeatPass},
                                   {"VolBars", h.VolBars},
                                   {"KonvertAbfrage", h.KonvertAbfrage},
                                   {"dragging", h.dragging},
                                   {"followMouse", h.followMouse},
                                   {"TaktZurueck", h.TaktZurueck},
                                   {"TaktVor", h.TaktVor},
                                   {"HilfeTextZeigen", h.HilfeTextZeigen},
                                   {"HilfeTextVerstecken", h.HilfeTextVerstecken},
                                   {"editViewDelay", h.editViewDelay},
                                   {"openEditView", h.openEditView},
                                   {"ASetCur", h.ASetCur}});
}

TickUpdate::TickUpdate(DrumMachinePort& drums, SongPlayer& player, PlaybackState& state, TickNeighbours n,
                       TickHooks hooks)
    : drums_(drums), player_(player), state_(state), n_(n), hooks_(std::move(hooks)) {
    // Checks hooks_ rather than hooks, because the parameter has already been moved from.
    requireAll(hooks_);
}

void TickUpdate::TimerUpdate() {
    const int64_t now = n_.desk.nowMs();
    blink(now);
    hyperHandOver();
    stepLeds();
    // The three steps above run on every call. The rest waits until 20 ms have passed since the
    // last full pass. A call at 1015 ms after a pass at 1000 ms only pauses the UI while playing;
    // a call at 1020 ms runs in full.
    if (now - lastFullPass_ < 20) {
        if (state_.playing()) n_.ui.pauses(0);
        return;
    }
    if (n_.desk.keyState(kVkRightWindows) < 0 && n_.desk.keyState(kVkM) < 0) n_.desk.minimise();
    lastFullPass_ = now;
    // The count goes up before use, so the first full pass sees 1.
    if (++PassZaehler > kWrapAfter) PassZaehler = 0;
    restart(now);
    // On passes 99, 199 and so on, the metronome is loaded if it is not ready yet.
    if (PassZaehler % 100 == 99 && !drums_.metronomeReady()) drums_.LadeMetro();
    if (PassZaehler % 2 == 0) {
        hooks_.VolBars();
        // stopPointerAt_ is a one-shot deadline. Once it is reached, the cursor is set and the
        // deadline is cleared, and the mouse is set to its own position.
        if (stopPointerAt_ > 0 && now >= stopPointerAt_) {
            hooks_.ASetCur(1);
            stopPointerAt_ = 0;
            n_.desk.setMousePosition(n_.desk.mousePosition());
        }
    }
    hooks_.KonvertAbfrage();
    arrangerDuties(now);
}

// Gives -1 when not blinking; otherwise the milliseconds until the next phase change. The button
// is lit for phases 0 to 600 of each 1200 ms cycle, so phase 200 gives 401 and phase 900 gives
// 300. Adding 1200 before the second modulo keeps the phase non-negative if now is earlier than
// the activation time.
int64_t TickUpdate::blinkDueInMs() const {
    if (!blinking_) return -1;
    const int64_t phase = (((n_.desk.nowMs() - hooks_.groupActivatedAt()) % 1200) + 1200) % 1200;
    return phase < 601 ? 601 - phase : 1200 - phase;
}

void TickUpdate::blink(int64_t now) {
    auto& ui = n_.ui;
    blinking_ = false;
    const bool padPage = ui.pageActive(core::PageBit::Pads);
    if (!padPage && !ui.pageActive(core::PageBit::SoundGroups) && !ui.pageActive(core::PageBit::TimeStretch)) return;
    // A dragged group button is lit steadily and does not count as blinking. Otherwise the
    // highest-numbered element with a state above 0 in the page's range is chosen.
    int32_t candidate = hooks_.draggedGroupButton();
    const bool dragged = candidate != 0;
    if (!dragged) {
        const int32_t from = padPage ? 417 : 71, to = padPage ? 422 : 83;
        for (int32_t onr = from; onr <= to; ++onr)
            if (ui.elementState(onr) > 0) candidate = onr;
    }
    // With no candidate, the group is activated. blinkLit_ is left as it was.
    if (candidate == 0) {
        hooks_.activateGroup();
        return;
    }
    const int64_t since = now - hooks_.groupActivatedAt();
    blinking_ = !dragged;
    // Lit in the first 601 ms of each cycle: 1900 ms after activation gives 700, which is dark.
    const int phase = (dragged || ((since % 1200) + 1200) % 1200 < 601) ? 1 : 0;
    if (phase == blinkPhase_ && candidate == blinkCandidate_) return;  // only a change redraws
    blinkPhase_ = phase;
    blinkCandidate_ = candidate;
    if (phase == 1) {
        // Turns off a different button that was lit earlier before lighting the candidate, so only
        // one stays lit.
        if (blinkLit_ != 0 && blinkLit_ != candidate) n_.desk.drawLook(blinkLit_, false);
        n_.desk.drawLook(candidate, true);
        blinkLit_ = candidate;
    } else {
        // When going dark, both the button lit earlier and the candidate, if it differs, are drawn
        // off.
        if (blinkLit_ != 0) n_.desk.drawLook(blinkLit_, false);
        if (blinkLit_ != candidate) n_.desk.drawLook(candidate, false);
        blinkLit_ = 0;
    }
}

void TickUpdate::hyperHandOver() {
    const auto& ed = n_.song.ed();
    // Acts only in the Vimsa and Rilo4 editions and only while a hand-over is pending. This runs
    // on every call, not only on full passes.
    if ((!ed.Vimsa() && !ed.Rilo4()) || HyperZustand == 0) return;
    // A positive value is a sample to select and preview after stopping, and -2 starts the Hyper
    // player. Any other negative value sets the volume to 0 and drops by 2 per call until it falls
    // below -10: -1 passes through -3, -5, -7 and -9 and finishes on the fifth call at -11.
    if (HyperZustand >= 1) {
        player_.AllStop(core::stop_word::Normal);
        hooks_.selectSample(HyperZustand);
        hooks_.SampleVorhoeren();
        HyperZustand = 0;
    } else if (HyperZustand == -2) {
        player_.AllStop(core::stop_word::Normal);
        hooks_.StarteHyperPlayer();
        HyperZustand = 0;
    } else {
        hooks_.PlaybackVolume(0);
        HyperZustand -= 2;
        if (HyperZustand >= -10) return;
        player_.AllStop(core::stop_word::Normal);  // also ends the Hyper player's run
        if (HyperAufnahme) {
            hooks_.WerkzeugBefehl(core::tool_word::HyperOff);
            const std::string take = hooks_.hyperTakeFile();
            // The take's file is removed before the recording starts and written whole at its
            // end or not at all: without a file the take was lost, and the user hears why.
            if (!take.empty() && !sys::fileExists(take))
                n_.ui.MeldungsBox(core::TextSlot::TakeNotSaved, core::kExclamationOk,
                                  core::TextSlot::TakeNotSavedTitle);
            // This runs even after the box. With no file it only logs, so TimeEffektSave is called
            // only for a file of 200 bytes or more.
            fileToolTake("hyper", take, hooks_.TimeEffektSave, [this](std::string_view line) { log(line); });
            HyperAufnahme = false;
        }
        HyperZustand = 0;
    }
}

void TickUpdate::stepLeds() {
    // The plain flags first: an idle pass asks the surface nothing here.
    if (!(state_.playing() || drums_.running()) || !n_.ui.pageActive(core::PageBit::Matrix)) return;
    // Time 3 is read first, and time 0 is used when it reads 0.
    double t = n_.engine.AGetTime(3);
    if (t == 0) t = n_.engine.AGetTime(0);
    int32_t step = 0;
    if (n_.song.ed().Kolbo()) {
        // 3t/500 gives 6 at t = 1000. On odd steps with the drum loop set to 1, the step is taken
        // from 206 earlier. Other editions use 7t/750, which gives 7 at t = 750.
        step = kit::roundedOrZero(3 * t / 500) % 16;
        if (step % 2 != 0 && n_.song.Drums.Loop == 1) step = kit::roundedOrZero((3 * t - 206) / 500) % 16;
    } else {
        step = kit::roundedOrZero(7 * t / 750) % 16;
    }
    // A negative time would give a negative remainder, so it is wrapped back into 0 to 15.
    if (step < 0) step += 16;
    const int32_t old = drums_.litStep();
    if (step == old) return;
    // A lit step below 0 means none is lit yet. The matrix highlight counts steps from 1, hence
    // old + 1 and step + 1.
    if (old >= 0) {
        n_.desk.drawLook(core::elementNumber(core::Element::StepLedBase) + old, false);
        n_.desk.matrixHighlight(old + 1, false);
    }
    n_.desk.drawLook(core::elementNumber(core::Element::StepLedBase) + step, true);
    n_.desk.matrixHighlight(step + 1, true);
    drums_.setLitStep(step);
}

void TickUpdate::restart(int64_t now) {
    auto& ui = n_.ui;
    const TransportState& st = player_.state();
    if (state_.playing() || st.NeustartAnfrage) {
        // While playing or asked to restart, the mouse is set to its own position every 20 s.
        if (now - lastNudge_ >= 20000) {
            n_.desk.setMousePosition(n_.desk.mousePosition());
            lastNudge_ = now;
        }
        // takeRestartRequest consumes the request. The effect preview and the drum machine are
        // read before AllStop, so the state from before the stop decides what starts again after
        // it.
        if (player_.takeRestartRequest()) {
            if (st.LoopLinks == 0) {
                const bool effectPreview =
                    st.EffektVorhoeren &&
                    ui.elementState(core::elementNumber(core::Element::EffectLoop)) == 1;
                const bool drumMachine = drums_.running();
                player_.AllStop(core::stop_word::Normal);
                if (effectPreview) hooks_.playPreviousEffect();
                if (drumMachine) drums_.DrumPlay("normal");
            }
            ui.setElementNow(core::elementNumber(core::Element::LoopButton), 1);
            ui.setElementNow(core::elementNumber(core::Element::PlayButton), 1);
            ui.hourglass(true);
            player_.PlayInit(core::play_word::Normal);
        }
    } else if (int16_t* delay = hooks_.editViewDelay(); delay && *delay > 0) {
        // The release that selected a placement asked for the edit view; it opens 11 passes later.
        if (++*delay > 11) {
            *delay = 0;
            hooks_.openEditView();
        }
    }
    // A non-zero restart counter rises by one each full pass. When it exceeds 36 and no scroll
    // repeat is armed, playback restarts and the counter returns to 0, so a counter left at 1
    // restarts 36 passes later.
    if (player_.restartCounter() > 0) {
        player_.setRestartCounter(int16_t(player_.restartCounter() + 1));
        if (player_.restartCounter() > 36 && !hooks_.scrollRepeatArmed()) {
            ui.hourglass(true);
            player_.PlayInit(core::play_word::Normal);
            player_.setRestartCounter(0);
        }
    }
}

void TickUpdate::arrangerDuties(int64_t now) {
    auto& ui = n_.ui;
    // A list or arranger moving to its scroll target takes this pass.
    if (hooks_.listScrollStep()) return;
    if (hooks_.arrangerScrollStep()) return;
    hooks_.scrollRepeatPass();
    // Only the value 2 is handled: the transport stops, the hourglass clears, the message shows
    // only on the main page, and the flag returns to 0.
    if (SampleAblageFehler == 2) {
        player_.AllStop(core::stop_word::Normal);
        ui.hourglass(false);
        if (ui.pageActive(core::PageBit::Main))
            n_.desk.message(n_.desk.numberedText(core::slotNumber(core::TextSlot::SampleStoreFailed)), 0,
                            n_.desk.numberedText(core::slotNumber(core::TextSlot::DrumWarningTitle)));
        SampleAblageFehler = 0;
    }
    // Pads that wait for their sound are rendered while no song plays: rendering stops the
    // transport, and in the editions whose songs start no drum machine (which renders them at
    // the start) a song started within the first seconds would stop by itself.
    if (PassZaehler % 12 == 0 && !state_.playing()) drums_.AllDrumSet();

    const bool dragging = hooks_.dragging();
    const WindowPoint m = n_.desk.mousePosition();
    // Edge scroll while dragging: 700 ms in a zone, then every 120 ms.
    int zone = 0;
    if (dragging) {
        const ArrangerGeometry g = n_.desk.arranger();
        // Zones lie within 1.8 rows of the track top. With originX 100 and barWidth 40, the left
        // zone is x below 120 and the right zone is x from 920 to 1000.
        if (m.y - g.trackTop < 1.8 * g.rowHeight) {
            if (m.x < g.originX + g.barWidth / 2.0) zone = -1;
            else if (m.x >= g.originX + 20.5 * g.barWidth && m.x <= g.originX + 22.5 * g.barWidth) zone = 1;
        }
    }
    // Entering, leaving or switching a zone restarts the 700 ms wait. Bars move only on the main
    // page, though the timing runs on any page.
    if (zone != edgeZone_) {
        edgeZone_ = zone;
        nextEdgeScroll_ = now + 700;
    } else if (zone != 0 && now >= nextEdgeScroll_) {
        nextEdgeScroll_ = now + 120;
        if (ui.pageActive(core::PageBit::Main)) {
            (zone < 0 ? hooks_.TaktZurueck : hooks_.TaktVor)();
        }
    }
    if (dragging) hooks_.followMouse(m);
    // The tooltip after 600 ms of rest; a move hides it.
    if (!(m == restPoint_)) {
        restPoint_ = m;
        restSince_ = now;
        if (tooltipShown_) {
            tooltipShown_ = false;
            hooks_.HilfeTextVerstecken();
        }
    } else if (!tooltipShown_ && now - restSince_ > 600 && !n_.desk.leftButtonDown() && !dragging) {
        tooltipShown_ = true;
        hooks_.HilfeTextZeigen(m);
    }
}

}  // namespace yx::playback
