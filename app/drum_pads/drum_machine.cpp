// The drum machine's start, preload and stop, and the pad voice and drum-bus settings the
// engine gets. The engine's own drum-bus effects stay off: pad effects come from the pad
// rendering.
#include "app/core/bound_hooks.h"
#include "app/core/command_words.h"
#include "app/drum_pads/drums.h"
#include "app/playback/song_player.h"
#include "platform/kit/text.h"

namespace yx::drum_pads {

using namespace playback;

namespace E = drum_elements;

// Stores the song, stores, state, neighbours, hooks and player accessor, then passes the three
// hooks and the accessor to core::requireAll by name, so that a missing callback is caught here
// rather than on the first hit or recording end.
Drums::Drums(song::SongContext& song, ParameterStores& stores, PlaybackState& state, DrumNeighbours n,
             DrumHooks hooks, std::function<SongPlayer&()> player)
    : song_(song), stores_(stores), state_(state), n_(n), hooks_(std::move(hooks)), player_(std::move(player)) {
    core::requireAll("DrumHooks", {{"languageText", hooks_.languageText},
                                   {"onPadHit", hooks_.onPadHit},
                                   {"onRecordingEnd", hooks_.onRecordingEnd}});
    core::requireAll("Drums", {{"player", player_}});
}

// Both read through the player accessor on each call, so they give the transport's current start
// and loop bar, not a value from construction time.
int32_t Drums::rotTakt() const { return player_().state().RotTakt; }
int32_t Drums::loopLinks() const { return player_().state().LoopLinks; }

// Voices 10 to 25 are the 16 pad voices: pad p plays on voice p + 9 (see strikePad), so pad 1 is
// voice 10 and pad 16 is voice 25.
void Drums::closePadVoices() {
    for (int32_t v = 10; v <= 25; ++v) n_.engine.DPlayFileClose(v);
}

// A pad is rendered again when it is marked changed or when Gerendert is anything but -1; the pad
// commands set Gerendert to 0 after an effect or reverse switch, and that lands here on the next
// start.
void Drums::renderStale() {
    for (int pad = 1; pad <= 16; ++pad) {
        const song::Pad& p = song_.PadTabelle[size_t(pad)];
        if (p.Geaendert != 0 || p.Gerendert != -1) CalcDrum(pad);
    }
}

// The engine gets the matrix's address and the player's loop table as raw pointers under the words
// "Adrum" and "Ldrum"; const_cast drops the const of the atomic table. Every start path calls this
// after stopping and rendering, before the bar words.
void Drums::handOver() {
    n_.engine.RpDrum("Adrum", matrix_.address(), 0);
    void* loops = const_cast<std::atomic<int32_t>*>(player_().state().LoopTabelle.data());
    n_.engine.RpDrum("Ldrum", loops, 0);
}

void Drums::DrumPlay(std::string_view mode) {
    auto& e = n_.engine;
    const auto& ed = song_.ed();
    // In these editions the drums are muted and stopped, the matrix is still handed over with
    // start and loop bars 0, and running_ and preview_ are left as they were.
    if (ed.Vimsa() || ed.Special()) {
        e.REffekt(core::engine_effect::DrumMute, 1);
        e.RDrum(core::engine_drum::DrumPlayStop, 0, 0);
        handOver();
        e.RDrum(core::engine_drum::AnfangsTakt, 0, 0);
        e.RDrum(core::engine_drum::LoopLinks, 0, 0);
        return;
    }
    // The "doppel" preview differs from a normal start: it uses centre pan 128 and volume 16383,
    // sends DrumDoppel instead of DrumPlayStart, and sets preview_ rather than running_.
    const bool preview = kit::equalText(mode, "doppel");
    SetDrumRegler();
    if (running_ || preview_) e.RDrum(core::engine_drum::DrumPlayStop, 0, 0);
    closePadVoices();
    renderStale();
    handOver();
    e.RDrum(core::engine_drum::AnfangsTakt, rotTakt(), 0);
    e.RDrum(core::engine_drum::LoopLinks, loopLinks(), 0);
    const size_t ds = size_t(drumTrack());
    // The pan falls back to 128 when the drum track has no entry in Header.Pan; the matrix page
    // and a preview also force 128.
    const int32_t trackPan = ds < song_.Header.Pan.size() ? song_.Header.Pan[ds] : 128;
    e.RDrum(core::engine_drum::DrumPan, n_.ui.pageActive(core::PageBit::Matrix) || preview ? 128 : trackPan, 0);
    // A pending loop request is spent once: it switches the loop element on before its state is
    // read, so the Loop word sent next is 1.
    if (loopRequest_) {
        loopRequest_ = false;
        n_.ui.setElementNow(core::elementNumber(core::Element::MatrixLoopPlay), 1);
    }
    e.RDrum(core::engine_drum::Loop, n_.ui.elementState(core::elementNumber(core::Element::MatrixLoopPlay)),
            0);
    e.RDrum(core::engine_drum::StartTakt, rotTakt(), 0);
    if (!preview) {
        e.RDrum(core::engine_drum::DVolume, song_.Drums.DrumVolume, 0);
        e.RDrum(core::engine_drum::DrumPlayStart, 0, 0);
        if (n_.ui.elementState(core::elementNumber(core::Element::Metronome)) == 1)
            e.RDrum(core::engine_drum::MetroStart, 0, 0);
        running_ = true;
        preview_ = false;
    } else {
        e.RDrum(core::engine_drum::DVolume, 16383, 0);
        e.RDrum(core::engine_drum::DrumDoppel, 0, 0);
        preview_ = true;
        running_ = false;
    }
}

// Unlike DrumPlay, this forces Loop to 0 and sends no pan or start word, ending with DrumPreload.
// Because it sets running_, the next DrumPlay stops the engine first.
void Drums::DrumPreload() {
    const auto& ed = song_.ed();
    if (ed.Vimsa() || ed.Special()) return;
    auto& e = n_.engine;
    // The pad voices and the drum bus as the song has them: until the mixer's drum slider is
    // bound nothing else hands the engine the song's drum volume before a song starts.
    SetDrumRegler();
    e.RDrum(core::engine_drum::DrumPlayStop, 0, 0);
    closePadVoices();
    renderStale();
    handOver();
    e.RDrum(core::engine_drum::Loop, 0, 0);
    e.RDrum(core::engine_drum::AnfangsTakt, rotTakt(), 0);
    e.RDrum(core::engine_drum::LoopLinks, loopLinks(), 0);
    e.RDrum(core::engine_drum::DrumPreload, 0, 0);
    running_ = true;
}

// running_ is cleared in every edition, even where the engine gets no word. A LitStep of -1 means
// no step LED is lit.
void Drums::DrumStop() {
    const auto& ed = song_.ed();
    if (!ed.Vimsa() && !ed.Special()) {
        if (running_ || preview_) {
            n_.engine.RDrum(core::engine_drum::DrumPlayStop, 0, 0);
            preview_ = false;
        }
        if (n_.ui.pageActive(core::PageBit::Matrix) && LitStep >= 0) {
            n_.ui.setElementNow(core::elementNumber(core::Element::StepLedBase) + LitStep, 0);
            n_.widgets.MatrixDrawRotToGruen(LitStep + 1);  // columns count from 1
            LitStep = -1;
        }
    }
    running_ = false;
}

// The recording's end merges the recorded pad hits. The drum recording plugs in right after
// the player that calls this is made; no recording can have run before.
void Drums::DrumRec() {
    hooks_.onRecordingEnd();
}

// The pad words carry the pad index pad - 1, from 0 to 15. A Pan from -2 to 2 is sent as 0, the
// both-speakers word. For example, Pan 1 is sent as 0 and Pan 3 as 3.
void Drums::SetDrumRegler() {
    if (song_.ed().Special()) return;
    auto& e = n_.engine;
    for (int pad = 1; pad <= 16; ++pad) {
        const song::Pad& p = song_.PadTabelle[size_t(pad)];
        const int32_t speaker = p.Pan >= -2 && p.Pan <= 2 ? 0 : p.Pan;
        e.RDrum(core::engine_drum::LautSprecher, speaker, pad - 1);
        e.RDrum(core::engine_drum::DrumPitch, p.Pitch, pad - 1);
        e.RDrum(core::engine_drum::Reverse, p.Reverse, pad - 1);
        e.RDrum(core::engine_drum::DrumVolume, p.Volume, pad - 1);
    }
    // These words go out by name and always carry 0, so a FilterLed, EchoLed or DistortionLed sent
    // by the switch commands is reset to 0 by the next call.
    for (const char* w : {"DCutOff", "DResonance", "DEchoTime", "DFeedback", "DDistortion", "DFilterLed", "DEchoLed",
                          "DDistortionLed"})
        e.RDrum(w, 0, 0);
    // DVolume comes last. A preview in DrumPlay then overrides it with 16383.
    e.RDrum(core::engine_drum::DVolume, song_.Drums.DrumVolume, 0);
}

}  // namespace yx::drum_pads
